/*
 * Packs an image into an executable file and reads such a file's header back, both through the
 * same little-endian word helpers and field offsets. The size field is derived from the image, so
 * a caller's value there is overwritten. Reading checks the magic, then the size, then the RAM
 * range, and the first mismatch sets `error`.
 */
#include "capture_exe/exe_format.h"

#include <cstring>

namespace psx::capture_exe {
namespace {

constexpr char MAGIC[] = "PS-X EXE";

void put32(std::vector<uint8_t> &b, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t> &b, uint32_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | b[at + static_cast<uint32_t>(i)];
    return v;
}

} // namespace

std::vector<uint8_t> exe_file(ExeHeader header, const std::vector<uint8_t> &image) {
    // Rounds up to whole blocks: 1 byte gives 2048, 2048 stays 2048, 2049 gives 4096 and an empty
    // image 0.
    header.size = (static_cast<uint32_t>(image.size()) + HEADER_BYTES - 1) / HEADER_BYTES * HEADER_BYTES;
    std::vector<uint8_t> file(HEADER_BYTES + header.size, 0);
    std::memcpy(file.data(), MAGIC, sizeof MAGIC - 1);
    put32(file, EXE_PC, header.pc);
    put32(file, EXE_GP, header.gp);
    put32(file, EXE_LOAD, header.load);
    put32(file, EXE_SIZE, header.size);
    put32(file, EXE_STACK, header.stack);
    put32(file, EXE_STACK_SIZE, header.stack_size);
    std::memcpy(file.data() + HEADER_BYTES, image.data(), image.size());
    return file;
}

bool read_exe_header(const std::vector<uint8_t> &file, ExeHeader &out, std::string &error) {
    if (file.size() < HEADER_BYTES || std::memcmp(file.data(), MAGIC, sizeof MAGIC - 1) != 0) {
        error = "not a console executable (no \"PS-X EXE\" header)";
        return false;
    }
    // Filled before the two checks below, so `out` holds the header's values even when one of them
    // returns false.
    out = {get32(file, EXE_PC), get32(file, EXE_GP), get32(file, EXE_LOAD), get32(file, EXE_SIZE),
           get32(file, EXE_STACK), get32(file, EXE_STACK_SIZE)};
    if (out.size % HEADER_BYTES != 0 || file.size() != HEADER_BYTES + static_cast<size_t>(out.size)) {
        error = "its header's size is not the bytes after the header, a multiple of 2048";
        return false;
    }
    // The lower bound is tested first so the subtraction cannot wrap, and the sum is 64-bit so a
    // huge size cannot wrap back under the limit.
    if (out.load < RAM_BASE || out.load - RAM_BASE + static_cast<uint64_t>(out.size) > RAM_BYTES) {
        error = "its image does not fit the console's RAM";
        return false;
    }
    return true;
}

} // namespace psx::capture_exe
