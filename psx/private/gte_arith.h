// The arithmetic core: 44-bit accumulators with their MAC/IR storage and
// flags, and the colour FIFO with the interpolation toward the far colour.
//
// Commands keep their FLAG bits in a local word (`flag`) that these helpers
// OR into, and store FLAG once at the end; the helpers are inlined into each
// command, where the component number, shift and lm are constants. Steps over
// the three components are written out, one line a component, not loops:
// GCC -O2 keeps a three-pass loop as a loop, with its values and flag tables
// in memory, where -O3 unrolls it; written out, every build gets the -O3 code.
#ifndef PSX_GTE_ARITH_H
#define PSX_GTE_ARITH_H

#include "psx/private/gte_internal.h"

#include <algorithm>

namespace psx::gte {

// MACn overflow flags of a value tested against the 44-bit bounds.
PSX_GTE_INLINE uint32_t acc_flags(int n, int64_t v) {
    if (in_range(v, ACC_MIN, ACC_MAX)) [[likely]]
        return 0;
    return v > ACC_MAX ? FLAG_MAC_POS[n] : FLAG_MAC_NEG[n];
}

// MAC0 flags of a value outside 32 bits (MAC0 keeps its low 32 bits).
PSX_GTE_INLINE uint32_t mac0_flags(int64_t v) {
    if (in_range(v, MAC32_MIN, MAC32_MAX)) [[likely]]
        return 0;
    return v > MAC32_MAX ? FLAG_MAC0_POS : FLAG_MAC0_NEG;
}

// MACn as the hardware stores a 44-bit accumulator scaled by `shift`.
PSX_GTE_INLINE int32_t scaled_mac(int64_t acc44, int shift) { return wrap32(wrap44(acc44) >> shift); }

// IRn from MACn: -0x8000..0x7FFF, or 0..0x7FFF with lm.
PSX_GTE_INLINE int32_t clamp_ir(int n, int32_t mac, int lm, uint32_t &flag) {
    return static_cast<int32_t>(clamp_bit(mac, ir_lower(lm), IR_MAX, FLAG_IR_SAT[n], flag));
}

// MAC1-MAC3 and IR1-IR3 as a step leaves them. A command carries them in
// registers from step to step and stores the last step's once.
struct MacIr {
    int32_t mac[3], ir[3];
};

PSX_GTE_INLINE void store(psx_gte_state &s, const MacIr &v) {
    s.data[MAC1] = v.mac[0];
    s.data[MAC2] = v.mac[1];
    s.data[MAC3] = v.mac[2];
    s.data[IR1] = v.ir[0];
    s.data[IR2] = v.ir[1];
    s.data[IR3] = v.ir[2];
}

// IR1-IR3 from MAC1-MAC3, each clamped as clamp_ir does.
PSX_GTE_INLINE void clamp_irs(MacIr &v, int lm, uint32_t &flag) {
    v.ir[0] = clamp_ir(1, v.mac[0], lm, flag);
    v.ir[1] = clamp_ir(2, v.mac[1], lm, flag);
    v.ir[2] = clamp_ir(3, v.mac[2], lm, flag);
}

// The same behind one test of the three: where an IR clamp is rare, one
// branch in place of three, and no flag state for the compiler to thread
// from one to the next.
PSX_GTE_INLINE void clamp_irs_at_once(MacIr &v, int lm, uint32_t &flag) {
    const uint32_t lo = static_cast<uint32_t>(ir_lower(lm));
    const uint32_t span = static_cast<uint32_t>(IR_MAX) - lo;
    if (((static_cast<uint32_t>(v.mac[0]) - lo) | (static_cast<uint32_t>(v.mac[1]) - lo) |
         (static_cast<uint32_t>(v.mac[2]) - lo)) <= span) [[likely]] {
        v.ir[0] = v.mac[0];
        v.ir[1] = v.mac[1];
        v.ir[2] = v.mac[2];
        return;
    }
    clamp_irs(v, lm, flag);
}

// Whether three sums all lie within the 44-bit bounds, in one test.
PSX_GTE_INLINE bool accs_in_range(int64_t v1, int64_t v2, int64_t v3) {
    constexpr uint64_t offset = uint64_t{1} << (ACC_BITS - 1);
    return ((static_cast<uint64_t>(v1) + offset) | (static_cast<uint64_t>(v2) + offset) |
            (static_cast<uint64_t>(v3) + offset)) >> ACC_BITS == 0;
}

// MACn clamped at 0, its IRn flag from the sign, in bit operations: as
// std::max GCC shares the sign test with the flag's and branches on it.
static_assert(ir_lower(1) == 0, "with lm the sign alone tells a clamp at the lower bound");
PSX_GTE_INLINE int32_t ir_at_least_zero(int n, int32_t mac, uint32_t &flag) {
    const uint32_t negative = static_cast<uint32_t>(mac >> 31); // all ones below 0
    flag |= negative & FLAG_IR_SAT[n];
    return static_cast<int32_t>(static_cast<uint32_t>(mac) & ~negative);
}

// MACn, never negative, clamped at IR_MAX; its IRn flag from the sign of the difference.
PSX_GTE_INLINE int32_t ir_at_most_max(int n, int32_t mac, uint32_t &flag) {
    flag |= sign_to(IR_MAX - mac, FLAG_IR_SAT[n]);
    return std::min(mac, IR_MAX);
}

// How a step compiles the clamps that real scenes fire on a large share of
// channels, a share that changes from one vertex to the next: as a branch,
// free while the branch predictor foresees it and costly when it does not, or
// as selects, a few instructions more every time and never mispredicted. Each
// command chooses where its inputs make a clamp common; docs/performance.md
// has the measurements behind the choices.
enum class Clamp { branch, select };

// IR1-IR3 from MAC1-MAC3 for a step whose MACs are often negative with lm set
// (a normal facing away from a light): with Clamp::select, the bound 0 is a
// select and its flags come from the sign bits, and the upper bound, which
// lighting seldom reaches, is one branch for the three. Without lm both
// bounds are rare, and clamp_ir's branches serve.
template <Clamp C>
PSX_GTE_INLINE void clamp_ir_lit(MacIr &v, int lm, uint32_t &flag) {
    if (C == Clamp::branch || lm == 0) {
        clamp_irs(v, lm, flag);
        return;
    }
    v.ir[0] = ir_at_least_zero(1, v.mac[0], flag);
    v.ir[1] = ir_at_least_zero(2, v.mac[1], flag);
    v.ir[2] = ir_at_least_zero(3, v.mac[2], flag);
    if ((v.ir[0] | v.ir[1] | v.ir[2]) > IR_MAX) [[unlikely]] {
        v.ir[0] = clamp_bit(v.ir[0], 0, IR_MAX, FLAG_IR1_SAT, flag);
        v.ir[1] = clamp_bit(v.ir[1], 0, IR_MAX, FLAG_IR2_SAT, flag);
        v.ir[2] = clamp_bit(v.ir[2], 0, IR_MAX, FLAG_IR3_SAT, flag);
    }
}

// IR1-IR3 as the record holds them, for the steps that start from them.
PSX_GTE_INLINE MacIr ir_of(const psx_gte_state &s) {
    return MacIr{{0, 0, 0}, {load_low16s(s.data[IR1]), load_low16s(s.data[IR2]), load_low16s(s.data[IR3])}};
}

// Tests `value` (as passed, unshifted) against the 44-bit bounds, truncates
// it to 44 bits, shifts it right arithmetically by `shift`, keeps the low 32
// bits as MACn and clamps that into IRn (lower bound 0 with lm). n is 1..3.
PSX_GTE_INLINE void mac_ir(MacIr &out, int n, int64_t value, int shift, int lm, uint32_t &flag) {
    flag |= acc_flags(n, value);
    const int32_t mac = scaled_mac(value, shift);
    out.mac[n - 1] = mac;
    out.ir[n - 1] = clamp_ir(n, mac, lm, flag);
}

// MACn and IRn from a row sum already within 44 bits: its MAC flags came from
// the partial sums, so only the IR clamp is left to test.
PSX_GTE_INLINE void row_mac_ir(MacIr &out, int n, int64_t acc44, int shift, int lm, uint32_t &flag) {
    const int32_t mac = wrap32(acc44 >> shift);
    out.mac[n - 1] = mac;
    out.ir[n - 1] = clamp_ir(n, mac, lm, flag);
}

// A base (a 32-bit component times 0x1000) plus three 16x16-bit products
// cannot leave 44 bits while the base stays this far inside them.
inline constexpr int64_t ROW_SAFE_BASE = ACC_MAX - 3 * (int64_t{1} << 30);

// Whether a base lies that far inside: then no partial sum of its row can leave 44 bits.
PSX_GTE_INLINE bool row_base_safe(int64_t base) { return in_range(base, -ROW_SAFE_BASE, ROW_SAFE_BASE); }

// A like test on the component c of a base c * 0x1000 (a translation,
// background or far colour as its register holds it): c within
// -2^30..2^30 - 1, the sign of c + 2^30 in 32 bits. components_safe tests three
// at once, in one sign bit.
inline constexpr uint32_t COMPONENT_SAFE = uint32_t{1} << 30;
static_assert((int64_t{COMPONENT_SAFE} << FRACTION_BITS) <= ROW_SAFE_BASE);
PSX_GTE_INLINE uint32_t component_offset(int32_t c) { return static_cast<uint32_t>(c) + COMPONENT_SAFE; }
PSX_GTE_INLINE bool component_safe(int32_t c) { return component_offset(c) < 2 * COMPONENT_SAFE; }
PSX_GTE_INLINE bool components_safe(const int32_t *c) {
    return (component_offset(c[0]) | component_offset(c[1]) | component_offset(c[2])) < 2 * COMPONENT_SAFE;
}

// A partial sum of row n: tested against the 44-bit bounds, then truncated to them.
PSX_GTE_INLINE int64_t add_checked(int n, int64_t acc, int64_t term, uint32_t &flag) {
    acc += term;
    flag |= acc_flags(n, acc);
    return wrap44(acc);
}

// One matrix row times a vector plus a base (already scaled by 0x1000): each
// partial sum, in the order m1*x, m2*y, m3*z, is tested against the 44-bit
// bounds of row n and truncated, so a row can raise both its POS and NEG flag.
// Returns the 44-bit sum. `safe` says the caller found the base safe (as
// row_base_safe or component_safe); then, or with Checked false, when the
// caller has proved it for the whole command, the tests are skipped.
template <bool Checked = true>
PSX_GTE_INLINE int64_t row_sum(int n, int64_t base, bool safe, int32_t m1, int32_t m2, int32_t m3, int32_t x,
                               int32_t y, int32_t z, uint32_t &flag) {
    const int64_t a = int64_t{m1} * x, b = int64_t{m2} * y, c = int64_t{m3} * z;
    if (!Checked || safe) [[likely]]
        return base + a + b + c; // no partial sum can reach the bounds
    return add_checked(n, add_checked(n, add_checked(n, wrap44(base), a, flag), b, flag), c, flag);
}

// A 3x3 matrix of signed 16-bit entries, row by row, as the registers hold
// it: five words from `w`, two entries a word, low half first. Entries are
// read where they are used, which keeps them out of spilled temporaries.
struct MatrixView {
    const int32_t *w;
    PSX_GTE_INLINE int32_t operator()(int k) const {
        return k % 2 == 0 ? load_low16s(w[k / 2]) : load_high16s(w[k / 2]);
    }
};

// Row r (0..2) of a matrix times (x, y, z) plus component * 0x1000, as row_sum computes it.
template <bool Checked = true>
PSX_GTE_INLINE int64_t matrix_row(int r, MatrixView m, int32_t component, int32_t x, int32_t y, int32_t z,
                                  uint32_t &flag) {
    return row_sum<Checked>(r + 1, int64_t{component} << FRACTION_BITS, component_safe(component), m(3 * r),
                            m(3 * r + 1), m(3 * r + 2), x, y, z, flag);
}

// MAC1-MAC3 of a matrix times (x, y, z) plus the components t[0..2] times
// 0x1000, each row as matrix_row computes it, scaled by `shift`. Returns row
// 3's 44-bit sum (RTPS takes its depth from it).
template <bool Checked = true>
PSX_GTE_INLINE int64_t matrix_macs(MacIr &out, MatrixView m, const int32_t *t, int32_t x, int32_t y, int32_t z,
                                   int shift, uint32_t &flag) {
    out.mac[0] = wrap32(matrix_row<Checked>(0, m, t[0], x, y, z, flag) >> shift);
    out.mac[1] = wrap32(matrix_row<Checked>(1, m, t[1], x, y, z, flag) >> shift);
    const int64_t row3 = matrix_row<Checked>(2, m, t[2], x, y, z, flag);
    out.mac[2] = wrap32(row3 >> shift);
    return row3;
}

// A colour channel is MACn / 16 clamped to 0..255.
inline constexpr int COLOR_SHIFT = 4;
inline constexpr uint32_t COLOR_CODE_MASK = 0xFF000000u; // RGBC's code byte travels along

// Unsigned colour byte n (1 = red, 2 = green, 3 = blue) of a colour word.
constexpr int32_t color_byte(int32_t word, int n) {
    return static_cast<int32_t>((static_cast<uint32_t>(word) >> (8 * (n - 1))) & 0xFFu);
}

// Colour byte n from MACn, in place in the colour word. Clamp::select
// computes both bounds in bit operations.
static_assert(COLOR_MIN == 0, "Clamp::select tells a channel below its lower bound by its sign");
template <Clamp C>
PSX_GTE_INLINE uint32_t color_channel(int n, int32_t mac, uint32_t &flag) {
    const int32_t shifted = mac >> COLOR_SHIFT;
    uint32_t c;
    if constexpr (C == Clamp::select) {
        // Below 0 or above 255 shows in the sign of the value or of 255 minus it.
        flag |= sign_to(shifted | (COLOR_MAX - shifted), FLAG_COLOR_SAT[n]);
        c = static_cast<uint32_t>(std::min(std::max(shifted, COLOR_MIN), COLOR_MAX));
    } else {
        c = static_cast<uint32_t>(clamp_bit(shifted, COLOR_MIN, COLOR_MAX, FLAG_COLOR_SAT[n], flag));
    }
    return c << (8 * (n - 1));
}

// MAC1-MAC3 as a colour: each MACn / 16 clamped to 0..255, with RGBC's code byte.
template <Clamp C = Clamp::branch>
PSX_GTE_INLINE uint32_t color_entry(const psx_gte_state &s, const MacIr &v, uint32_t &flag) {
    return (static_cast<uint32_t>(s.data[RGBC]) & COLOR_CODE_MASK) | color_channel<C>(1, v.mac[0], flag) |
           color_channel<C>(2, v.mac[1], flag) | color_channel<C>(3, v.mac[2], flag);
}

// Pushes a colour into the FIFO RGB0-RGB2.
PSX_GTE_INLINE void push(psx_gte_state &s, uint32_t entry) {
    s.data[RGB0] = s.data[RGB1];
    s.data[RGB1] = s.data[RGB2];
    s.data[RGB2] = static_cast<int32_t>(entry);
}

// Pushes MAC1-MAC3 as a colour into the FIFO.
template <Clamp C = Clamp::branch>
PSX_GTE_INLINE void push_color(psx_gte_state &s, const MacIr &v, uint32_t &flag) {
    push(s, color_entry<C>(s, v, flag));
}

// Moves P1-P3 toward the far colour by IR0 / 0x1000 (the caller pushes the
// result). The first pass (FC - P) always clamps with the lower bound -0x8000.
// Every P is at most 2^27 in size (a colour byte times an IR and 16, a colour
// byte times 0x10000, or an IR times 0x1000): FC - P then stays inside 44 bits
// while FC is a safe component, and P + IR0 * IR, at most 2^27 + 2^30, needs
// no 44-bit test at all.
inline constexpr int64_t INTERPOLATED_MAX = int64_t{1} << 27;
static_assert(INTERPOLATED_MAX + (int64_t{1} << 30) <= MAC32_MAX);
static_assert((int64_t{COMPONENT_SAFE} << FRACTION_BITS) + INTERPOLATED_MAX <= ACC_MAX);
// Component n of it.
PSX_GTE_INLINE void interpolated_row(const psx_gte_state &s, MacIr &out, int n, int64_t p, int64_t ir0, int shift,
                                     int lm, uint32_t &flag) {
    const int32_t fc = s.ctrl[RFC + n - 1];
    const int64_t diff = (int64_t{fc} << FRACTION_BITS) - p;
    int32_t mac = wrap32(diff >> shift);
    if (!component_safe(fc)) [[unlikely]] {
        flag |= acc_flags(n, diff);
        mac = scaled_mac(diff, shift);
    }
    const int32_t ir = clamp_ir(n, mac, 0, flag);
    row_mac_ir(out, n, p + ir0 * ir, shift, lm, flag);
}
PSX_GTE_INLINE MacIr interpolated(const psx_gte_state &s, int64_t p1, int64_t p2, int64_t p3, int shift, int lm,
                                  uint32_t &flag) {
    const int64_t ir0 = load_low16s(s.data[IR0]);
    MacIr out;
    interpolated_row(s, out, 1, p1, ir0, shift, lm, flag);
    interpolated_row(s, out, 2, p2, ir0, shift, lm, flag);
    interpolated_row(s, out, 3, p3, ir0, shift, lm, flag);
    return out;
}

// The same, pushed.
template <Clamp C = Clamp::branch>
PSX_GTE_INLINE MacIr interpolate(psx_gte_state &s, int64_t p1, int64_t p2, int64_t p3, int shift, int lm,
                                 uint32_t &flag) {
    const MacIr out = interpolated(s, p1, p2, p3, shift, lm, flag);
    push_color<C>(s, out, flag);
    return out;
}

// RGBC's colour byte n times IRn, on the scale that interpolate expects.
PSX_GTE_INLINE int64_t color_times_ir(const psx_gte_state &s, const MacIr &in, int n) {
    return int64_t{color_byte(s.data[RGBC], n)} * in.ir[n - 1] * 16;
}

// Colour with depth cue: RGBC x IR1-IR3, interpolated toward the far colour (not pushed).
PSX_GTE_INLINE MacIr color_depth(const psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    return interpolated(s, color_times_ir(s, in, 1), color_times_ir(s, in, 2), color_times_ir(s, in, 3), shift, lm,
                        flag);
}

// Colour without depth cue: RGBC x IR1-IR3 into MAC1-MAC3 and IR1-IR3 (not
// pushed). The products stay below 2^28, so no 44-bit test and no MAC flag.
PSX_GTE_INLINE MacIr color_product(const psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    MacIr out;
    row_mac_ir(out, 1, color_times_ir(s, in, 1), shift, lm, flag);
    row_mac_ir(out, 2, color_times_ir(s, in, 2), shift, lm, flag);
    row_mac_ir(out, 3, color_times_ir(s, in, 3), shift, lm, flag);
    return out;
}

// Both, pushed.
template <Clamp C = Clamp::branch>
PSX_GTE_INLINE MacIr color_step_cd(psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    const MacIr out = color_depth(s, in, shift, lm, flag);
    push_color<C>(s, out, flag);
    return out;
}
PSX_GTE_INLINE MacIr color_step_cc(psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    const MacIr out = color_product(s, in, shift, lm, flag);
    push_color(s, out, flag);
    return out;
}

// The same steps as whole operations on a record, FLAG included.
inline void set_mac_ir(psx_gte_state &s, int n, int64_t value, int shift, int lm) {
    uint32_t flag = 0;
    MacIr v{{s.data[MAC1], s.data[MAC2], s.data[MAC3]}, {s.data[IR1], s.data[IR2], s.data[IR3]}};
    mac_ir(v, n, value, shift, lm, flag);
    store(s, v);
    set_flag(s, flag);
}
inline int64_t row_dot(psx_gte_state &s, int n, int64_t base, int32_t m1, int32_t m2, int32_t m3, int32_t x,
                       int32_t y, int32_t z) {
    uint32_t flag = 0;
    const int64_t r = row_sum(n, base, row_base_safe(base), m1, m2, m3, x, y, z, flag);
    set_flag(s, flag);
    return r;
}
inline void push_color(psx_gte_state &s) {
    uint32_t flag = 0;
    push_color(s, MacIr{{s.data[MAC1], s.data[MAC2], s.data[MAC3]}, {}}, flag);
    set_flag(s, flag);
}
inline void interpolate(psx_gte_state &s, int64_t p1, int64_t p2, int64_t p3, int shift, int lm) {
    uint32_t flag = 0;
    store(s, interpolate(s, p1, p2, p3, shift, lm, flag));
    set_flag(s, flag);
}
inline void color_step_cc(psx_gte_state &s, int shift, int lm) {
    uint32_t flag = 0;
    store(s, color_step_cc(s, ir_of(s), shift, lm, flag));
    set_flag(s, flag);
}

} // namespace psx::gte

#endif // PSX_GTE_ARITH_H
