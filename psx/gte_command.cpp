// The command frame: decode the word, dispatch, store FLAG with its summary.
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

// One entry per opcode and sf/lm pair, from the opcode table.
constexpr std::array<command_fn, DISPATCH_SIZE> build_dispatch_table() {
    std::array<command_fn, DISPATCH_SIZE> t{};
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op) {
        if (command_table[op].mnemonic == nullptr)
            continue;
        for (uint32_t sf = 0; sf < 2; ++sf)
            for (uint32_t lm = 0; lm < 2; ++lm)
                t[op | lm << 6 | sf << 7] = command_table[op].run[sf * 2 + lm];
    }
    return t;
}

constexpr std::array<command_fn, DISPATCH_SIZE> dispatch_table = build_dispatch_table();

} // namespace
} // namespace psx::gte

using namespace psx::gte;

extern "C" void psx_gte_command(psx_gte_state *s, uint32_t command) {
    // FLAG is cleared first (a vertex hook sees 0) and holds this command's bits after.
    s->ctrl[FLAG] = 0;
    const command_fn run = dispatch_table[dispatch_index(command)];
    if (run != nullptr) // an unrecognised opcode only clears FLAG
        s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(run(*s, command)));
}

extern "C" uint32_t psx_gte_command_cycles(uint32_t command) { return command_table[cmd_opcode(command)].cycles; }
