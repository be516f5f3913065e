// The command frame: decode the word, dispatch, store FLAG with its summary.
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

// An unrecognised opcode leaves the record as it is (FLAG is already clear).
void unrecognised(psx_gte_state &, uint32_t) {}

// One entry per opcode and sf/lm pair, from the opcode table.
constexpr std::array<command_fn, DISPATCH_SIZE> build_dispatch_table() {
    std::array<command_fn, DISPATCH_SIZE> t{};
    t.fill(&unrecognised);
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
    // FLAG is cleared first (a vertex hook sees 0); the command stores its bits at the end.
    s->ctrl[FLAG] = 0;
    dispatch_table[dispatch_index(command)](*s, command);
}

extern "C" uint32_t psx_gte_command_cycles(uint32_t command) { return command_table[cmd_opcode(command)].cycles; }
