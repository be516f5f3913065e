// The UNR reciprocal divider: the hardware's Newton-Raphson approximation of
// n * 0x10000 / d, seeded from a 257-entry byte table.
#ifndef PSX_GTE_UNR_H
#define PSX_GTE_UNR_H

#include <array>
#include <bit>
#include <cstdint>

namespace psx::gte {

inline constexpr uint32_t UNR_SATURATED = 0x1FFFF; // quotient of 2.0 or more, or d = 0
inline constexpr int UNR_TABLE_SIZE = 257;

// Seed entry i: v = 0x40000 / (0x100 + i) rounded to 9 bits, less 0x101; the
// last entry (v = 0x100) is 0, not the 0xFF that 8 bits of v - 0x101 would give.
constexpr std::array<uint8_t, UNR_TABLE_SIZE> build_unr_table() {
    std::array<uint8_t, UNR_TABLE_SIZE> table{};
    for (uint32_t i = 0; i < UNR_TABLE_SIZE; ++i) {
        const uint32_t v = ((0x40000u / (0x100u + i)) + 1) >> 1;
        table[i] = v == 0x100 ? 0 : static_cast<uint8_t>(v - 0x101);
    }
    return table;
}

// Built at compile time: no first-use step, nothing for two threads to race on.
inline constexpr std::array<uint8_t, UNR_TABLE_SIZE> unr_table = build_unr_table();

static_assert(unr_table[0] == 0xFF && unr_table[1] == 0xFD && unr_table[2] == 0xFB &&
              unr_table[3] == 0xF9);
static_assert(unr_table[64] == 0x99 && unr_table[128] == 0x54 && unr_table[192] == 0x24);
static_assert(unr_table[253] == 0x01 && unr_table[254] == 0 && unr_table[255] == 0 &&
              unr_table[256] == 0);

// The core of the division for 1 <= d <= 0xFFFF and n < 2 * d; the caller
// makes the overflow test. Returns the quotient with 16 fraction bits, at most
// 0x1FFFF (dividends just below 2 * d can overshoot to 0x20000; no flag).
constexpr uint32_t unr_core(uint32_t n, uint32_t d) {
    const int z = std::countl_zero(static_cast<uint16_t>(d));     // normalise to 16 bits
    const uint32_t dn = d << z;                                   // 0x8000..0xFFFF
    const uint32_t k = (dn - 0x7FC0u) >> 7;                       // seed index 0..256
    const uint64_t u = unr_table[k] + 0x101u;                     // 0x101..0x200
    const uint64_t t = (0x2000080u - dn * u) >> 8;                // 0xFF01..0x100BC
    const uint64_t r = static_cast<uint32_t>((t * u + 0x80u) >> 8); // ~2^32 / dn
    const uint64_t q = (r * (static_cast<uint64_t>(n) << z) + 0x8000u) >> 16;
    return q > UNR_SATURATED ? UNR_SATURATED : static_cast<uint32_t>(q);
}

static_assert(unr_core(1000, 1000) == 0x10000 && unr_core(1999, 1000) == 0x1FFBF);
static_assert(unr_core(1, 3) == 0x5555 && unr_core(2, 3) == 0xAAAB);
static_assert(unr_core(58243, 29122) == UNR_SATURATED);

} // namespace psx::gte

#endif // PSX_GTE_UNR_H
