// The command frame: decode the word, clear FLAG, dispatch, summarise FLAG.
#include "psx/gte_commands.h"

#include <array>

namespace psx::gte {
namespace {

struct Command {
    const char *mnemonic;
    command_fn run; // null: opcode not recognised
};

constexpr std::array<Command, OPCODE_COUNT> build_command_table() {
    std::array<Command, OPCODE_COUNT> t{};
    t[0x01] = {"RTPS", cmd_rtps};
    t[0x06] = {"NCLIP", cmd_nclip};
    t[0x0C] = {"OP", cmd_op};
    t[0x10] = {"DPCS", cmd_dpcs};
    t[0x11] = {"INTPL", cmd_intpl};
    t[0x12] = {"MVMVA", cmd_mvmva};
    t[0x13] = {"NCDS", cmd_ncds};
    t[0x14] = {"CDP", cmd_cdp};
    t[0x16] = {"NCDT", cmd_ncdt};
    t[0x1B] = {"NCCS", cmd_nccs};
    t[0x1C] = {"CC", cmd_cc};
    t[0x1E] = {"NCS", cmd_ncs};
    t[0x20] = {"NCT", cmd_nct};
    t[0x28] = {"SQR", cmd_sqr};
    t[0x29] = {"DCPL", cmd_dcpl};
    t[0x2A] = {"DPCT", cmd_dpct};
    t[0x2D] = {"AVSZ3", cmd_avsz3};
    t[0x2E] = {"AVSZ4", cmd_avsz4};
    t[0x30] = {"RTPT", cmd_rtpt};
    t[0x3D] = {"GPF", cmd_gpf};
    t[0x3E] = {"GPL", cmd_gpl};
    t[0x3F] = {"NCCT", cmd_ncct};
    return t;
}

constexpr std::array<Command, OPCODE_COUNT> command_table = build_command_table();

constexpr int recognised_count() {
    int n = 0;
    for (const Command &c : command_table)
        n += c.mnemonic != nullptr ? 1 : 0;
    return n;
}
static_assert(recognised_count() == 22, "the GTE has 22 commands");

} // namespace
} // namespace psx::gte

using namespace psx::gte;

extern "C" void psx_gte_command(psx_gte_state *s, uint32_t command) {
    s->ctrl[FLAG] = 0;
    const command_fn run = command_table[cmd_opcode(command)].run;
    if (run == nullptr)
        return; // unrecognised: FLAG stays 0, nothing else changes
    run(*s, command, cmd_shift(command), cmd_lm(command));
    s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(flag_of(*s)));
}
