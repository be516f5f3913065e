// A program's map, NAME.exe.map: its code, data and RAM ranges and each
// routine's address, one a line, for a debugger's breakpoints and for tools
// that disassemble the code alone.
//
//   code 0x80010000 0x80011a2c      the code, then the data up to the image's end
//   data 0x80011a2c 0x8009e3f4
//   ram 0x8009e800 0x800c1234       not in the file: variables, CRC table, records
//   0x80010000 start                a routine or area, in address order
#ifndef PSX_GTE_CAPTURE_EXE_MAP_FILE_H
#define PSX_GTE_CAPTURE_EXE_MAP_FILE_H

#include "capture_exe/program.h"

#include <string>

namespace psx::capture_exe {

std::string map_text(const Program &program, const std::string &exe_name);

// The code range of a map's text; false when it has no "code" line.
bool map_code_range(const std::string &map, uint32_t &begin, uint32_t &end);

// The address of the routine or area named `name` in a map's text; false when it has none.
bool map_address(const std::string &map, const std::string &name, uint32_t &address);

} // namespace psx::capture_exe

#endif
