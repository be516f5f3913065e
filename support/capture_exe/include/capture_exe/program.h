// The case program: MIPS I code that sets CU2, then for each case writes its
// registers through one stub per register (MTC2, CTC2), issues its command
// through one routine per distinct command word (COP2), reads all 64 back
// (MFC2, CFC2) into a record in RAM with interrupts off, and prints the case
// through the BIOS's putchar; its cases are data. A list too large for the
// console's RAM is cut into parts, one program each.
//
// The code keeps the R3000's rules: the instruction after a load, MFC0, MFC2
// or CFC2 does not name the loaded register; no coprocessor instruction or
// load sits in a branch delay slot; the two instructions after an MTC2 or
// CTC2 are no COP2 command, and the two after a command no MFC2 or CFC2.
#ifndef PSX_GTE_CAPTURE_EXE_PROGRAM_H
#define PSX_GTE_CAPTURE_EXE_PROGRAM_H

#include "capture_exe/case_list.h"
#include "capture_exe/printed_log.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace psx::capture_exe {

// Cases [first, first + count) of a list.
struct Part {
    size_t first = 0, count = 0;
};

// The list in parts that each fit below RAM_LIMIT with their records, in
// order (one part when it all fits). Throws std::length_error for a case that
// alone does not fit.
std::vector<Part> plan_parts(const CaseList &list);

struct Routine {
    uint32_t address;
    std::string name;
};

struct Program {
    int part = 1, parts = 1;
    size_t first = 0, count = 0, total = 0; // its cases in the list
    std::vector<uint8_t> exe;               // the file: header and image
    uint32_t entry = 0;
    uint32_t code_end = 0;  // code from LOAD_ADDRESS to here, then data
    uint32_t image_end = 0; // the end of what the file loads
    uint32_t records = 0;   // `count` records, then the count and their CRC-32
    uint32_t ram_end = 0;   // the end of all it uses besides the stack
    uint32_t hang = 0;      // the loop it ends in
    std::vector<Routine> routines; // in address order: code, then data and RAM areas
    std::vector<std::string> templates; // what it prints: header, each case's, footer
};

// Part `number` of `parts`; `progress`, when given, is called with each case's index in the list as it is placed.
Program build_program(const CaseList &list, const Part &part, int number, int parts,
                      const std::function<void(size_t)> &progress = {});

// The log the program prints given its records, one per case in order (as
// read from a RAM dump): the same text the console shows.
std::string printed_log(const Program &program, const CaseList &list, const std::vector<Record> &records);

// How many bytes it prints (read-backs and checksums have a fixed width).
size_t printed_bytes(const Program &program, const CaseList &list);

} // namespace psx::capture_exe

#endif
