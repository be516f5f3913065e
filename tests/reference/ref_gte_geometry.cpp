// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// NCLIP, OP, SQR, AVSZ3 and AVSZ4: the commands built on the accumulators alone.
#include "ref_gte_arith.h"
#include "ref_gte_commands.h"

namespace gte_reference {
namespace {

// MAC0 takes the low 32 bits of v; a v outside 32 bits raises its flag.
void set_mac0(psx_gte_state &s, int64_t v) {
    if (v > MAC32_MAX)
        set_flag(s, FLAG_MAC0_POS);
    else if (v < MAC32_MIN)
        set_flag(s, FLAG_MAC0_NEG);
    s.data[MAC0] = wrap32(v);
}

// OTZ = zsf * sum / 0x1000, clamped from the full-width product: the hardware
// clamps before MAC0's 32-bit wrap, so a product past 2^31 still gives 0xFFFF.
void average_depth(psx_gte_state &s, int32_t zsf, int64_t sum) {
    const int64_t v = int64_t{zsf} * sum;
    set_mac0(s, v);
    uint32_t flag = 0;
    s.data[OTZ] = static_cast<int32_t>(clamp_flagged(v >> FRACTION_BITS, 0, DEPTH_MAX, FLAG_SZ_OTZ_SAT, flag));
    set_flag(s, flag);
}

} // namespace

void cmd_nclip(psx_gte_state &s, uint32_t, int, int) {
    const int64_t x0 = low16s(s.data[SXY0]), y0 = high16s(s.data[SXY0]);
    const int64_t x1 = low16s(s.data[SXY1]), y1 = high16s(s.data[SXY1]);
    const int64_t x2 = low16s(s.data[SXY2]), y2 = high16s(s.data[SXY2]);
    set_mac0(s, x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1);
}

void cmd_op(psx_gte_state &s, uint32_t, int shift, int lm) {
    const int64_t ir1 = low16s(s.data[IR1]), ir2 = low16s(s.data[IR2]), ir3 = low16s(s.data[IR3]);
    const int64_t d1 = low16s(s.ctrl[RT11RT12]), d2 = low16s(s.ctrl[RT22RT23]), d3 = low16s(s.ctrl[RT33]);
    // The differences fit 32 bits, so the 44-bit test of set_mac_ir never fires.
    set_mac_ir(s, 1, d2 * ir3 - d3 * ir2, shift, lm);
    set_mac_ir(s, 2, d3 * ir1 - d1 * ir3, shift, lm);
    set_mac_ir(s, 3, d1 * ir2 - d2 * ir1, shift, lm);
}

void cmd_sqr(psx_gte_state &s, uint32_t, int shift, int lm) {
    for (int n = 1; n <= 3; ++n) {
        const int64_t ir = low16s(s.data[IR0 + n]);
        set_mac_ir(s, n, ir * ir, shift, lm);
    }
}

void cmd_avsz3(psx_gte_state &s, uint32_t, int, int) {
    average_depth(s, low16s(s.ctrl[ZSF3]),
                  int64_t{low16u(s.data[SZ1])} + low16u(s.data[SZ2]) + low16u(s.data[SZ3]));
}

void cmd_avsz4(psx_gte_state &s, uint32_t, int, int) {
    average_depth(s, low16s(s.ctrl[ZSF4]),
                  int64_t{low16u(s.data[SZ0])} + low16u(s.data[SZ1]) + low16u(s.data[SZ2]) +
                      low16u(s.data[SZ3]));
}

} // namespace gte_reference
