// Vectors for HDL testbenches without DPI, read with $readmemh: one case a
// line, one 4,128-bit word of 1,032 hex digits, most significant first:
//
//   bits 4127-2080  the 64 values written after a reset, in SUITE_V2_WRITE_ORDER
//                   (value i at bits 4127-32i down to 4096-32i)
//   bits 2079-2048  the command word
//   bits 2047-0     the 64 registers read after the command, r[0] first
//                   (r[i] at bits 2047-32i down to 2016-32i; data 0-31, control 32-63)
//
// A file opens with `//` lines: the first names the layout and the write order.
#ifndef PSX_GTE_SUPPORT_MEMH_H
#define PSX_GTE_SUPPORT_MEMH_H

#include "support/suite.h"

#include <cstdint>
#include <string>

namespace psx::gte_support {

inline constexpr int MEMH_VALUE_BITS = 32;
inline constexpr int MEMH_BITS = (2 * CAPTURE_REGISTERS + 1) * MEMH_VALUE_BITS; // 4,128
inline constexpr int MEMH_DIGITS = MEMH_BITS / 4;                               // 1,032
// The lowest bit of each field; entry i of a 64-value field lies 32 * (63 - i) above it.
inline constexpr int MEMH_READ_LSB = 0;
inline constexpr int MEMH_COMMAND_LSB = CAPTURE_REGISTERS * MEMH_VALUE_BITS;
inline constexpr int MEMH_WRITTEN_LSB = MEMH_COMMAND_LSB + MEMH_VALUE_BITS;
static_assert(MEMH_BITS == 4128 && MEMH_WRITTEN_LSB + CAPTURE_REGISTERS * MEMH_VALUE_BITS == MEMH_BITS);

// The file's first line: the layout, and the write order by register number.
std::string memh_layout_line();

// One case's line (with its newline): `initial` by register number, written in
// SUITE_V2_WRITE_ORDER; `reads` the 64 registers after `word`.
std::string memh_line(const Registers &initial, uint32_t word, const Registers &reads);

// The line of a case run by this module: `initial` written in the write order
// after a reset, then `word`.
std::string memh_case(const Registers &initial, uint32_t word);

} // namespace psx::gte_support

#endif
