// The command frame: decode the word and dispatch to the entry that runs it.
#include "psx/private/gte_commands.h"

namespace psx::gte {
namespace {

// An unrecognised opcode only clears FLAG.
void unrecognised(psx_gte_state *s, uint32_t) { s->ctrl[FLAG] = 0; }

// One entry per opcode and sf/lm pair, from the opcode table; with `hooked`,
// the forms of RTPS and RTPT that take their hooks with the call (null for
// every other command, which calls none).
template <class Fn, class Pick>
constexpr std::array<Fn, DISPATCH_SIZE> build_dispatch_table(Fn none, Pick pick) {
    std::array<Fn, DISPATCH_SIZE> t{};
    for (uint32_t op = 0; op < OPCODE_COUNT; ++op)
        for (uint32_t sf = 0; sf < 2; ++sf)
            for (uint32_t lm = 0; lm < 2; ++lm) {
                const Command &c = command_table[op];
                t[dispatch_index(op | lm << PSX_GTE_LM_SHIFT | sf << PSX_GTE_SF_SHIFT)] =
                    c.cycles != 0 ? pick(c)[sf * 2 + lm] : none;
            }
    return t;
}

constexpr std::array<command_fn, DISPATCH_SIZE> dispatch_table =
    build_dispatch_table<command_fn>(&unrecognised, [](const Command &c) { return c.run; });
constexpr std::array<hooked_command_fn, DISPATCH_SIZE> hooked_dispatch_table =
    build_dispatch_table<hooked_command_fn>(nullptr, [](const Command &c) { return c.hooked; });

} // namespace
} // namespace psx::gte

using namespace psx::gte;

// Each entry stores FLAG itself (RTPS and RTPT clear it before calling a hook).
extern "C" void psx_gte_command(psx_gte_state *s, uint32_t command) { dispatch_table[dispatch_index(command)](s, command); }

extern "C" void psx_gte_command_with_hooks(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    const uint32_t i = dispatch_index(command);
    if (const hooked_command_fn hooked = hooked_dispatch_table[i]) [[unlikely]]
        hooked(s, command, hooks);
    else
        dispatch_table[i](s, command);
}

extern "C" psx_gte_command_fn psx_gte_command_entry(uint32_t command) { return dispatch_table[dispatch_index(command)]; }

extern "C" uint32_t psx_gte_command_cycles(uint32_t command) { return command_table[cmd_opcode(command)].cycles; }
