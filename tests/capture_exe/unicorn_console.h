// A console executable run under unicorn (Debian's libunicorn) with this
// model as coprocessor 2: the CPU is unicorn's MIPS32; every COP2-family
// instruction (COP2, LWC2, SWC2) and every move to or from coprocessor 0's
// Status is carried out here from a code hook, which then moves the PC on
// (unicorn raises Reserved Instruction for the first, and its MIPS32 CP0
// keeps no CU2 bit and would send kuseg's 0xA0 through a TLB the console
// lacks); the BIOS's putchar is served at 0xA0 and 0x800000A0. Unicorn has
// no load delay: a load-delay fault goes unseen here.
#ifndef PSX_GTE_TESTS_UNICORN_CONSOLE_H
#define PSX_GTE_TESTS_UNICORN_CONSOLE_H

#include <cstdint>
#include <string>
#include <vector>

namespace psx::capture_exe::test {

struct ConsoleOptions {
    // A coprocessor with a fault: reads of this register (0-63, -1 none) come back with `fault_clear` cleared.
    int fault_register = -1;
    uint32_t fault_clear = 0x80000000u;
    double timeout_seconds = 600;
};

struct ConsoleRun {
    std::string printed;      // what went through putchar
    std::vector<uint8_t> ram; // the 2 MiB from 0x80000000 when it stopped
    std::string error;        // why it stopped before its final loop; "" when it got there
    uint64_t moves = 0, commands = 0, characters = 0;
    double seconds = 0;
};

// Runs `exe` until the PC reaches `until` (the program's final loop). The
// instructions of coprocessors 0 and 2 must lie in [cop_begin, cop_end): only
// they are hooked, so that the rest runs at unicorn's speed; one elsewhere
// stops the run with unicorn's exception.
ConsoleRun run_console(const std::vector<uint8_t> &exe, uint32_t cop_begin, uint32_t cop_end, uint32_t until,
                       const ConsoleOptions &options = {});

// The range of words with a coprocessor-0 or -2 opcode in a code range of an executable: what to hook.
bool coprocessor_range(const std::vector<uint8_t> &exe, uint32_t code_begin, uint32_t code_end, uint32_t &begin,
                       uint32_t &end);

} // namespace psx::capture_exe::test

#endif
