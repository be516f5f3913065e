// Register groups and FLAG bit names, as findings are told apart and shown.
#ifndef PSX_GTE_CHECK_REGISTERS_H
#define PSX_GTE_CHECK_REGISTERS_H

#include <cstdint>
#include <string>

namespace psx::gte_check {

// Registers that one fault usually shows in together (a vector, a FIFO, a
// matrix, IR1-IR3 with their IRGB/ORGB views), one bit each in a group set.
// r is a capture-format number: data 0-31, control 32-63.
int register_group(int r);
const char *group_name(int group);
inline constexpr int FLAG_GROUP = 25; // control register 31 on its own

// The groups of the registers in a mask (bit r for register r).
uint64_t groups_of(uint64_t registers);

// FLAG's set bits by name, "IR1_SAT MAC0_NEG ERROR" (bits 0-11, always 0,
// as "bits 0-11"); "" for none.
std::string flag_bit_names(uint32_t bits);

} // namespace psx::gte_check

#endif
