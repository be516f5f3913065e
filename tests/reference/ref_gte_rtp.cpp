// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// RTPS and RTPT: rotation, translation and perspective projection of vertices.
#include "ref_gte_arith.h"
#include "ref_gte_commands.h"
#include "ref_gte_unr.h"

psx_gte_vertex_hook_fn ref_gte_vertex_hook = nullptr;

namespace gte_reference {
namespace {

// The precise hook and its host context; set together, read once per vertex.
psx_gte_precise_vertex_hook_fn precise_hook = nullptr;
void *precise_user = nullptr;

// Screen sums carry 16 fraction bits (OFX/OFY are 16.16 fixed point).
inline constexpr int SCREEN_FRACTION_BITS = 16;

// MAC0 flags for a screen or depth-cue sum outside 32 bits.
uint32_t mac0_flags(int64_t v) {
    return v > MAC32_MAX ? FLAG_MAC0_POS : (v < MAC32_MIN ? FLAG_MAC0_NEG : 0);
}

// One vertex n (0..2); the depth cue (IR0) runs for the last vertex only.
void rtps(psx_gte_state &s, int n, int shift, int lm, int depth_cue) {
    const int32_t vx = low16s(s.data[VXY0 + 2 * n]);
    const int32_t vy = high16s(s.data[VXY0 + 2 * n]);
    const int32_t vz = low16s(s.data[VZ0 + 2 * n]);

    uint32_t flag = 0;
    int64_t raw3 = 0;
    for (int i = 1; i <= 3; ++i) {
        const int k = 3 * (i - 1);
        const int32_t m1 = matrix_entry(s, RT11RT12, k), m2 = matrix_entry(s, RT11RT12, k + 1),
                      m3 = matrix_entry(s, RT11RT12, k + 2);
        const int64_t raw = row_dot(s, i, int64_t{s.ctrl[TRX + i - 1]} << FRACTION_BITS, m1, m2, m3, vx, vy, vz);
        const int32_t mac = wrap32(raw >> shift);
        s.data[MAC0 + i] = mac;
        // IR1/IR2 flag their clamp; IR3's flag follows the depth instead (below).
        uint32_t ir_flag = 0;
        s.data[IR0 + i] = static_cast<int32_t>(clamp_flagged(mac, ir_lower(lm), IR_MAX, FLAG_IR_SAT[i], ir_flag));
        if (i < 3)
            flag |= ir_flag;
        else
            raw3 = raw;
    }

    // The depth is always taken with 12 fraction bits, whatever sf says.
    const int64_t z = raw3 >> FRACTION_BITS;
    if (z < IR_MIN || z > IR_MAX)
        flag |= FLAG_IR3_SAT;

    s.data[SZ0] = s.data[SZ1];
    s.data[SZ1] = s.data[SZ2];
    s.data[SZ2] = s.data[SZ3];
    const int64_t sz3 = clamp_flagged(z, 0, DEPTH_MAX, FLAG_SZ_OTZ_SAT, flag);
    s.data[SZ3] = static_cast<int32_t>(sz3);

    const uint32_t h = low16u(s.ctrl[H]); // unsigned for the division
    uint32_t q;
    if (h < 2 * static_cast<uint32_t>(sz3)) {
        q = unr_core(h, static_cast<uint32_t>(sz3));
    } else {
        q = UNR_SATURATED;
        flag |= FLAG_DIV_OVERFLOW;
    }

    // Screen point from the unwrapped sums: SX2/SY2 never see MAC0's wrap.
    const int64_t x = int64_t{low16s(s.data[IR1])} * q + s.ctrl[OFX];
    const int64_t y = int64_t{low16s(s.data[IR2])} * q + s.ctrl[OFY];
    flag |= mac0_flags(x) | mac0_flags(y);
    s.data[MAC0] = wrap32(y);
    const int32_t sx2 = static_cast<int32_t>(clamp_flagged(x >> SCREEN_FRACTION_BITS, SXY_MIN, SXY_MAX, FLAG_SX2_SAT, flag));
    const int32_t sy2 = static_cast<int32_t>(clamp_flagged(y >> SCREEN_FRACTION_BITS, SXY_MIN, SXY_MAX, FLAG_SY2_SAT, flag));
    s.data[SXY0] = s.data[SXY1];
    s.data[SXY1] = s.data[SXY2];
    s.data[SXY2] = static_cast<int32_t>((static_cast<uint32_t>(sy2) << 16) | (static_cast<uint32_t>(sx2) & 0xFFFFu));
    set_flag(s, flag);

    if (const psx_gte_vertex_hook_fn hook = ref_gte_vertex_hook)
        hook(vx, vy, vz, sx2, sy2);
    if (const psx_gte_precise_vertex_hook_fn precise = precise_hook) {
        const psx_gte_precise_vertex v{n, vx, vy, vz, x, y, z, q, sx2, sy2, static_cast<uint32_t>(sz3)};
        precise(&v, precise_user);
    }

    if (depth_cue != 0) {
        // IR0 clamps the full-width sum, as the hardware does; MAC0 wraps it.
        const int64_t d = int64_t{low16s(s.ctrl[DQA])} * q + s.ctrl[DQB];
        uint32_t dq_flag = mac0_flags(d);
        s.data[MAC0] = wrap32(d);
        s.data[IR0] = static_cast<int32_t>(clamp_flagged(d >> FRACTION_BITS, 0, IR0_MAX, FLAG_IR0_SAT, dq_flag));
        set_flag(s, dq_flag);
    }
}

} // namespace

void cmd_rtps(psx_gte_state &s, uint32_t, int shift, int lm) { rtps(s, 0, shift, lm, 1); }

void cmd_rtpt(psx_gte_state &s, uint32_t, int shift, int lm) {
    rtps(s, 0, shift, lm, 0);
    rtps(s, 1, shift, lm, 0);
    rtps(s, 2, shift, lm, 1);
}

} // namespace gte_reference

void ref_gte_set_precise_vertex_hook(psx_gte_precise_vertex_hook_fn fn, void *user) {
    gte_reference::precise_hook = fn;
    gte_reference::precise_user = user;
}
