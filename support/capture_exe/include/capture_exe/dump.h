// The records of a RAM dump taken after the program ran, for setups that
// dump memory instead of showing the terminal: the console's RAM from
// 0x80000000 (at least up to the end of the records), or the records alone
// from the address the program prints first. After its `count` records of
// RECORD_BYTES lie their count and the CRC-32 of their bytes, both written
// once the last case is printed.
#ifndef PSX_GTE_CAPTURE_EXE_DUMP_H
#define PSX_GTE_CAPTURE_EXE_DUMP_H

#include "capture_exe/program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psx::capture_exe {

struct DumpRecords {
    size_t program = 0; // which of the programs given ran
    std::vector<Record> records;
};

// The program of `programs` (a list's parts) whose records the dump holds,
// checked: their count, CRC-32 and indices. False with why in `error`: the
// dump is damaged, was taken before the program ended, or holds none of them.
bool read_dump(const std::vector<uint8_t> &dump, const std::vector<Program> &programs, DumpRecords &out, std::string &error);

} // namespace psx::capture_exe

#endif
