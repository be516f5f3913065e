/*
 * Computes a CRC-32 a byte at a time from a table built at compile time.
 */
#include "support/crc32.h"

#include <array>

namespace psx::gte_support {
namespace {

// The remainder of each byte, computed when compiling.
constexpr std::array<uint32_t, 256> TABLE = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();
static_assert(TABLE[1] == 0x77073096 && TABLE[255] == 0x2D02EF8D, "the table of the reflected polynomial 0xEDB88320");

} // namespace

uint32_t crc32_update(uint32_t crc, std::string_view bytes) {
    // Inverting on entry undoes the inversion on return, so data may come in pieces: start from 0
    // and pass each result to the next call.
    crc = ~crc;
    for (const char b : bytes)
        crc = TABLE[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace psx::gte_support
