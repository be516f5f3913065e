// Register records as the generators make them: game-like ones (a scene as a
// game leaves the coprocessor, and the same lit brightly and unevenly) and
// bound-targeted ones (results at the clamp bounds). Each draws from the
// generator it is given, so a seed gives the same records on every host.
#ifndef PSX_GTE_SUPPORT_RECORDS_H
#define PSX_GTE_SUPPORT_RECORDS_H

#include "support/edge_random.h"

#include "psx/gte.h"

#include <cstdint>

namespace psx::gte_support {

// A register word of two signed 16-bit halves.
constexpr uint32_t pack(int32_t lo, int32_t hi) {
    return static_cast<uint32_t>(hi) << 16 | (static_cast<uint32_t>(lo) & 0xFFFF);
}

// A register word of two halves drawn from lo..hi, the high half first. (Draw
// each value in a statement of its own: the order in which a call's arguments
// are worked out is the compiler's choice.)
uint32_t drawn_halves(EdgeRandom &rng, int32_t lo, int32_t hi);

// A record as a game leaves it: rotations and lights in 4.12 fixed point,
// vertices and normals of modest size, depths in range, colours in bytes.
psx_gte_state game_record(EdgeRandom &rng);

// A game-like scene lit brightly and unevenly: normals, the light matrix, the
// light colours, the background colour, the far colour and the vertex colour
// drawn afresh for every record, so that IR and colour clamps fire on a
// sizeable share of channels and which ones do cannot be foreseen; IR0-IR3 and
// MAC1-MAC3 over the ranges such lighting leaves in them.
psx_gte_state varied_record(EdgeRandom &rng);

// A record whose results land at clamp bounds: identity-like matrices, so that
// a result is a translation plus a vector, with the two chosen to meet a bound
// of IR (16 bits), the colours (0..255 after the shift by 4), SZ3, IR0, SX2/SY2,
// MAC0 (32 bits) or the 44-bit accumulator; and H beside 2 * SZ3, where the
// divider overflows.
psx_gte_state bound_record(EdgeRandom &rng);

} // namespace psx::gte_support

#endif
