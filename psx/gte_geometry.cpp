// NCLIP, OP, SQR, AVSZ3 and AVSZ4: the commands built on the accumulators alone.
#include "psx/private/gte_arith.h"
#include "psx/private/gte_entries.h"

namespace psx::gte {
namespace {

// OTZ = zsf * sum / 0x1000, clamped from the full-width product: the hardware
// clamps before MAC0's 32-bit wrap, so a product past 2^31 still gives 0xFFFF.
PSX_GTE_INLINE uint32_t average_depth(psx_gte_state &s, int32_t zsf, int64_t sum) {
    const int64_t v = int64_t{zsf} * sum;
    uint32_t flag = mac0_flags(v);
    s.data[MAC0] = wrap32(v);
    s.data[OTZ] = static_cast<int32_t>(clamp_bit(v >> FRACTION_BITS, DEPTH_MIN, DEPTH_MAX, FLAG_SZ_OTZ_SAT, flag));
    return flag;
}

} // namespace

struct Nclip {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        const int64_t x0 = load_low16s(s.data[SXY0]), y0 = load_high16s(s.data[SXY0]);
        const int64_t x1 = load_low16s(s.data[SXY1]), y1 = load_high16s(s.data[SXY1]);
        const int64_t x2 = load_low16s(s.data[SXY2]), y2 = load_high16s(s.data[SXY2]);
        const int64_t v = x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1;
        s.data[MAC0] = wrap32(v);
        return mac0_flags(v);
    }
};

struct Op {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        const int64_t ir1 = load_low16s(s.data[IR1]), ir2 = load_low16s(s.data[IR2]), ir3 = load_low16s(s.data[IR3]);
        const int64_t d1 = load_low16s(s.ctrl[RT11RT12]), d2 = load_low16s(s.ctrl[RT22RT23]), d3 = load_low16s(s.ctrl[RT33]);
        // The differences fit 32 bits, so the 44-bit test never fires.
        uint32_t flag = 0;
        MacIr out;
        mac_ir(out, 1, d2 * ir3 - d3 * ir2, Shift, Lm, flag);
        mac_ir(out, 2, d3 * ir1 - d1 * ir3, Shift, Lm, flag);
        mac_ir(out, 3, d1 * ir2 - d2 * ir1, Shift, Lm, flag);
        store(s, out);
        return flag;
    }
};

struct Sqr {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        uint32_t flag = 0;
        const MacIr in = ir_of(s);
        // The squares stay within 0..2^30: no 44-bit test, and only IR's
        // upper bound can clamp: one test for the three, selects past it.
        MacIr out;
        out.mac[0] = out.ir[0] = wrap32((int64_t{in.ir[0]} * in.ir[0]) >> Shift);
        out.mac[1] = out.ir[1] = wrap32((int64_t{in.ir[1]} * in.ir[1]) >> Shift);
        out.mac[2] = out.ir[2] = wrap32((int64_t{in.ir[2]} * in.ir[2]) >> Shift);
        if ((out.mac[0] | out.mac[1] | out.mac[2]) > IR_MAX) [[unlikely]] {
            out.ir[0] = ir_at_most_max(1, out.mac[0], flag);
            out.ir[1] = ir_at_most_max(2, out.mac[1], flag);
            out.ir[2] = ir_at_most_max(3, out.mac[2], flag);
        }
        store(s, out);
        return flag;
    }
};

struct Avsz3 {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        return average_depth(s, load_low16s(s.ctrl[ZSF3]),
                             int64_t{low16u(s.data[SZ1])} + low16u(s.data[SZ2]) + low16u(s.data[SZ3]));
    }
};

struct Avsz4 {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        return average_depth(s, load_low16s(s.ctrl[ZSF4]),
                             int64_t{low16u(s.data[SZ0])} + low16u(s.data[SZ1]) + low16u(s.data[SZ2]) +
                                 low16u(s.data[SZ3]));
    }
};

template struct Entries<Nclip>;
template struct Entries<Op>;
template struct Entries<Sqr>;
template struct Entries<Avsz3>;
template struct Entries<Avsz4>;

} // namespace psx::gte
