// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// The arithmetic core: 44-bit accumulators with their MAC/IR storage and
// flags, and the colour FIFO with the interpolation toward the far colour.
#ifndef REF_GTE_ARITH_H
#define REF_GTE_ARITH_H

#include "ref_gte_internal.h"

#include <initializer_list>

namespace gte_reference {

// Tests `value` (as passed, unshifted) against the 44-bit bounds, truncates
// it to 44 bits, shifts it right arithmetically by `shift`, stores the low 32
// bits in MACn and clamps that into IRn (lower bound 0 with lm). n is 1..3.
inline void set_mac_ir(psx_gte_state &s, int n, int64_t value, int shift, int lm) {
    uint32_t flag = 0;
    if (value > ACC_MAX)
        flag |= FLAG_MAC_POS[n];
    else if (value < ACC_MIN)
        flag |= FLAG_MAC_NEG[n];
    const int32_t mac = wrap32(wrap44(value) >> shift);
    s.data[MAC0 + n] = mac;
    s.data[IR0 + n] = static_cast<int32_t>(clamp_flagged(mac, ir_lower(lm), IR_MAX, FLAG_IR_SAT[n], flag));
    set_flag(s, flag);
}

// One matrix row times a vector plus a base (already scaled by 0x1000): each
// partial sum, in the order m1*x, m2*y, m3*z, is tested against the 44-bit
// bounds of row n and truncated, so a row can raise both its POS and NEG flag.
// Returns the 44-bit sum.
inline int64_t row_dot(psx_gte_state &s, int n, int64_t base, int32_t m1, int32_t m2, int32_t m3,
                       int32_t x, int32_t y, int32_t z) {
    uint32_t flag = 0;
    int64_t acc = wrap44(base);
    for (const int64_t term : {int64_t{m1} * x, int64_t{m2} * y, int64_t{m3} * z}) {
        acc += term;
        if (acc > ACC_MAX)
            flag |= FLAG_MAC_POS[n];
        if (acc < ACC_MIN)
            flag |= FLAG_MAC_NEG[n];
        acc = wrap44(acc);
    }
    set_flag(s, flag);
    return acc;
}

// A colour channel is MACn / 16 clamped to 0..255.
inline constexpr int COLOR_SHIFT = 4;
inline constexpr int32_t COLOR_MAX = 0xFF;
inline constexpr uint32_t COLOR_CODE_MASK = 0xFF000000u; // RGBC's code byte travels along

// Unsigned colour byte n (1 = red, 2 = green, 3 = blue) of a colour word.
constexpr int32_t color_byte(int32_t word, int n) {
    return static_cast<int32_t>((static_cast<uint32_t>(word) >> (8 * (n - 1))) & 0xFFu);
}

// Pushes MAC1-MAC3 as a colour with RGBC's code byte into the FIFO RGB0-RGB2.
inline void push_color(psx_gte_state &s) {
    uint32_t flag = 0;
    uint32_t entry = static_cast<uint32_t>(s.data[RGBC]) & COLOR_CODE_MASK;
    for (int n = 1; n <= 3; ++n) {
        const int64_t c = clamp_flagged(s.data[MAC0 + n] >> COLOR_SHIFT, 0, COLOR_MAX, FLAG_COLOR_SAT[n], flag);
        entry |= static_cast<uint32_t>(c) << (8 * (n - 1));
    }
    s.data[RGB0] = s.data[RGB1];
    s.data[RGB1] = s.data[RGB2];
    s.data[RGB2] = static_cast<int32_t>(entry);
    set_flag(s, flag);
}

// Moves P1-P3 toward the far colour by IR0 / 0x1000 and pushes the result.
// The first pass (FC - P) always clamps with the lower bound -0x8000.
inline void interpolate(psx_gte_state &s, int64_t p1, int64_t p2, int64_t p3, int shift, int lm) {
    const int64_t p[4] = {0, p1, p2, p3};
    for (int n = 1; n <= 3; ++n)
        set_mac_ir(s, n, (int64_t{s.ctrl[RFC + n - 1]} << FRACTION_BITS) - p[n], shift, 0);
    const int64_t ir0 = low16s(s.data[IR0]);
    for (int n = 1; n <= 3; ++n)
        set_mac_ir(s, n, p[n] + ir0 * low16s(s.data[IR0 + n]), shift, lm);
    push_color(s);
}

// RGBC's colour byte n times IRn, on the scale that interpolate expects.
inline int64_t color_times_ir(const psx_gte_state &s, int n) {
    return int64_t{color_byte(s.data[RGBC], n)} * low16s(s.data[IR0 + n]) * 16;
}

// Colour with depth cue: RGBC x IR1-IR3, interpolated toward the far colour.
inline void color_step_cd(psx_gte_state &s, int shift, int lm) {
    interpolate(s, color_times_ir(s, 1), color_times_ir(s, 2), color_times_ir(s, 3), shift, lm);
}

// Colour without depth cue: RGBC x IR1-IR3 into MAC1-MAC3 and IR1-IR3, pushed.
// The products stay below 2^28, so no 44-bit test and no MAC flag.
inline void color_step_cc(psx_gte_state &s, int shift, int lm) {
    uint32_t flag = 0;
    for (int n = 1; n <= 3; ++n) {
        const int64_t x = color_times_ir(s, n) >> shift;
        s.data[MAC0 + n] = static_cast<int32_t>(x);
        s.data[IR0 + n] = static_cast<int32_t>(clamp_flagged(x, ir_lower(lm), IR_MAX, FLAG_IR_SAT[n], flag));
    }
    set_flag(s, flag);
    push_color(s);
}

} // namespace gte_reference

#endif // REF_GTE_ARITH_H
