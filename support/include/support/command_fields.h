// The command word's fields (sf, lm, mx, v, cv) as the module's public list
// gives them, with their masks and shifts, for code that walks or rewrites
// every field of a word.
#ifndef PSX_GTE_SUPPORT_COMMAND_FIELDS_H
#define PSX_GTE_SUPPORT_COMMAND_FIELDS_H

#include "psx/gte.h"

#include <cstdint>

namespace psx::gte_support {

struct CommandField {
    const char *name; // "sf", "lm", "mx", "v", "cv"
    uint32_t mask;
    int shift;
    constexpr uint32_t of(uint32_t word) const { return (word & mask) >> shift; }
    constexpr uint32_t with(uint32_t word, uint32_t value) const { return (word & ~mask) | (value << shift & mask); }
    constexpr uint32_t largest() const { return mask >> shift; }
};

// In the order a disassembly shows them.
#define PSX_GTE_SUPPORT_FIELD_(name, NAME) CommandField{#name, PSX_GTE_##NAME##_MASK, PSX_GTE_##NAME##_SHIFT},
inline constexpr CommandField COMMAND_FIELDS[] = {PSX_GTE_COMMAND_FIELDS(PSX_GTE_SUPPORT_FIELD_)};
#undef PSX_GTE_SUPPORT_FIELD_

// Every field's bits: what any command may read besides its opcode.
constexpr uint32_t all_field_bits() {
    uint32_t bits = 0;
    for (const CommandField &f : COMMAND_FIELDS)
        bits |= f.mask;
    return bits;
}
inline constexpr uint32_t FIELD_BITS = all_field_bits();

// The bits of a word that no command reads.
inline constexpr uint32_t IGNORED_BITS = ~(PSX_GTE_OPCODE_MASK | FIELD_BITS);

// The fields the command of a word reads (none for an unrecognised opcode).
inline uint32_t fields_read(uint32_t word) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    return info.fields;
}

} // namespace psx::gte_support

#endif
