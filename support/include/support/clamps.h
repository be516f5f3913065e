// The clamps the commands store their results through, as the module gives
// them (psx_gte_command_clamps): the suite's reach targets and the evidence
// map's clamp rows are both built on these, so that they count one thing.
#ifndef PSX_GTE_SUPPORT_CLAMPS_H
#define PSX_GTE_SUPPORT_CLAMPS_H

#include "psx/gte.h"

#include <cstdint>
#include <vector>

namespace psx::gte_support {

// A clamp as the module gives it, with its place among all the commands'.
struct Clamp : psx_gte_clamp_info {
    int index = 0;
};

// At most this many distinct clamps: four sides each fit a 64-bit mask.
inline constexpr int MAX_CLAMPS = 16;

// Every clamp some command applies, once, in register order then bit order
// (index k at k); `unreachable` is 0 here, as it belongs to a command.
const std::vector<Clamp> &all_clamps();

// The clamps of the word's opcode, in the same order, with the sides that
// command cannot reach.
const std::vector<Clamp> &command_clamps(uint32_t word);

// The clamped result as register word `word` holds it (sign-extended when signed).
int32_t clamped_value(const psx_gte_clamp_info &c, uint32_t word);

// Which bounds a word's results are clamped to: low[1] and high[1] with lm
// set in a word that reads lm, else low[0] and high[0].
int bounds_of(uint32_t word);

// Whether lm moves the clamp's lower bound (IR1-IR3).
inline bool follows_lm(const psx_gte_clamp_info &c) { return c.low[0] != c.low[1]; }

} // namespace psx::gte_support

#endif
