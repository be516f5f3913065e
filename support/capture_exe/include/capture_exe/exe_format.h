// The console's executable format and the RAM around it: a 2048-byte header
// "PS-X EXE" (initial pc and gp, load address, the size of what follows,
// stack), then the image, loaded at its address by the BIOS or any loader.
#ifndef PSX_GTE_CAPTURE_EXE_EXE_FORMAT_H
#define PSX_GTE_CAPTURE_EXE_EXE_FORMAT_H

#include <cstdint>
#include <string>
#include <vector>

namespace psx::capture_exe {

inline constexpr uint32_t HEADER_BYTES = 2048;   // the header; the image's size is a multiple of it too
inline constexpr uint32_t RAM_BASE = 0x80000000; // 2 MiB of RAM, cached (kseg0)
inline constexpr uint32_t RAM_BYTES = 2u << 20;
inline constexpr uint32_t LOAD_ADDRESS = 0x80010000; // above the BIOS's 64 KiB
inline constexpr uint32_t STACK_TOP = 0x801FFF00;
// The program's image and its RAM end here: the rest, up to the stack, left to a loader that stays resident.
inline constexpr uint32_t RAM_LIMIT = 0x801E0000;

// The BIOS's functions: jump to 0xA0 with the function number in t1 and the return address in ra.
inline constexpr uint32_t BIOS_A_FUNCTIONS = 0xA0;
inline constexpr uint32_t BIOS_PUTCHAR = 0x3C; // A(3Ch): the character in a0

struct ExeHeader {
    uint32_t pc = 0, gp = 0, load = 0, size = 0, stack = 0, stack_size = 0;
};

// Offsets of the header's words.
enum ExeField : uint32_t {
    EXE_PC = 0x10, EXE_GP = 0x14, EXE_LOAD = 0x18, EXE_SIZE = 0x1C, EXE_STACK = 0x30, EXE_STACK_SIZE = 0x34,
};

// The file: the header, then `image` padded with zeros to a multiple of 2048 bytes (`size` is set from it).
std::vector<uint8_t> exe_file(ExeHeader header, const std::vector<uint8_t> &image);

// The header of a file; false with why in `error` when it is none.
bool read_exe_header(const std::vector<uint8_t> &file, ExeHeader &out, std::string &error);

} // namespace psx::capture_exe

#endif
