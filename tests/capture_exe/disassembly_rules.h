// The CPU's rules checked over binutils' disassembly of a program's code
// (mipsel-linux-gnu-objdump -D -z -b binary -m mips:3000 -M
// no-aliases,gpr-names=numeric), read from its text alone:
//   - every instruction is one the generator means to emit;
//   - the instruction after a load (LBU, LW, MFC0, MFC2, CFC2) does not name
//     the loaded register, and no load sits in a branch delay slot (so the
//     next instruction run is the next one in memory);
//   - no coprocessor instruction sits in a branch delay slot;
//   - the two instructions after an MTC2 or CTC2 are no COP2 command, and the
//     two after a command no MFC2 or CFC2 (neither sits in a delay slot, so
//     those two are the next in memory, whatever branch follows);
//   - coprocessor 0 is used for Status alone;
//   - each of the 32 data and 32 control registers has one write stub (MTC2,
//     CTC2) and one read stub (MFC2, CFC2), and each command word one COP2.
#ifndef PSX_GTE_TESTS_DISASSEMBLY_RULES_H
#define PSX_GTE_TESTS_DISASSEMBLY_RULES_H

#include <cstdint>
#include <string>
#include <vector>

namespace psx::capture_exe::test {

struct Instruction {
    uint32_t address = 0;
    std::string mnemonic, operands;
};

// The instructions of objdump's text, in order; a line that is not one is skipped.
std::vector<Instruction> parse_objdump(const std::string &text);

// Each rule broken, one line each ("0x80010004: ..."); none for code that keeps them.
std::vector<std::string> broken_rules(const std::vector<Instruction> &code);

} // namespace psx::capture_exe::test

#endif
