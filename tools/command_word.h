// The fields of a GTE command word, as the tools read and write them:
// opcode bits 0-5, lm bit 10, cv bits 13-14, v bits 15-16, mx bits 17-18,
// sf bit 19; every other bit is ignored by the hardware.
#ifndef PSX_GTE_TOOLS_COMMAND_WORD_H
#define PSX_GTE_TOOLS_COMMAND_WORD_H

#include <cstdint>

namespace psx_gte_tools {

struct CommandField {
    uint32_t mask;
    int shift;
    constexpr uint32_t of(uint32_t word) const { return (word & mask) >> shift; }
    constexpr uint32_t with(uint32_t word, uint32_t value) const { return (word & ~mask) | (value << shift & mask); }
};

inline constexpr CommandField OPCODE{0x3Fu, 0};
inline constexpr CommandField LM{1u << 10, 10};
inline constexpr CommandField CV{3u << 13, 13}; // MVMVA's translation
inline constexpr CommandField V{3u << 15, 15};  // MVMVA's vector
inline constexpr CommandField MX{3u << 17, 17}; // MVMVA's matrix
inline constexpr CommandField SF{1u << 19, 19};
inline constexpr CommandField FIELDS[] = {SF, LM, MX, V, CV}; // all but the opcode
inline constexpr uint32_t MVMVA_FIELDS = CV.mask | V.mask | MX.mask;
static_assert((OPCODE.mask | LM.mask | MVMVA_FIELDS | SF.mask) == 0xFE43Fu, "the fields do not overlap");

// The command word of a capture file's command line (tx is MVMVA's cv, vx its v).
constexpr uint32_t command_word(uint32_t op, uint32_t sf, uint32_t lm, uint32_t tx, uint32_t vx, uint32_t mx) {
    return OPCODE.with(SF.with(LM.with(CV.with(V.with(MX.with(0, mx), vx), tx), lm), sf), op);
}

} // namespace psx_gte_tools

#endif
