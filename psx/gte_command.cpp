// The command frame: decode the word and dispatch to the entry that runs it.
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

// An unrecognised opcode only clears FLAG.
void unrecognised(psx_gte_state *s, uint32_t) { s->ctrl[FLAG] = 0; }

// One entry per opcode and sf/lm pair, from the opcode table.
constexpr std::array<command_fn, DISPATCH_SIZE> build_dispatch_table() {
    std::array<command_fn, DISPATCH_SIZE> t{};
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op)
        for (uint32_t sf = 0; sf < 2; ++sf)
            for (uint32_t lm = 0; lm < 2; ++lm) {
                t[dispatch_index(op | lm << 10 | sf << 19)] =
                    command_table[op].mnemonic != nullptr ? command_table[op].run[sf * 2 + lm] : &unrecognised;
            }
    return t;
}

constexpr std::array<command_fn, DISPATCH_SIZE> dispatch_table = build_dispatch_table();

} // namespace
} // namespace psx::gte

using namespace psx::gte;

// Each entry stores FLAG itself (RTPS and RTPT clear it before calling a hook).
extern "C" void psx_gte_command(psx_gte_state *s, uint32_t command) { dispatch_table[dispatch_index(command)](s, command); }

extern "C" psx_gte_command_fn psx_gte_command_entry(uint32_t command) { return dispatch_table[dispatch_index(command)]; }

extern "C" uint32_t psx_gte_command_cycles(uint32_t command) { return command_table[cmd_opcode(command)].cycles; }
