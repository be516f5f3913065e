// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// The command frame: decode the word, clear FLAG, dispatch, summarise FLAG.
#include "ref_gte_commands.h"

using namespace gte_reference;

void ref_gte_command(psx_gte_state *s, uint32_t command) {
    s->ctrl[FLAG] = 0;
    const command_fn run = command_table[cmd_opcode(command)].run;
    if (run == nullptr)
        return; // unrecognised: FLAG stays 0, nothing else changes
    run(*s, command, cmd_shift(command), cmd_lm(command));
    s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(flag_of(*s)));
}

uint32_t ref_gte_command_cycles(uint32_t command) { return command_table[cmd_opcode(command)].cycles; }
