// The fourteen lighting and colour commands, each a fixed chain of steps.
#include "psx/private/gte_arith.h"
#include "psx/private/gte_entries.h"

namespace psx::gte {
namespace {

// The light matrix LLM times vertex v into MAC1-MAC3 and IR1-IR3. The sums
// stay below 2^32, so their 44-bit test never fires. With lm, a normal facing
// away from a light clamps its IR at 0, as it does for about half of them in
// a lit scene, in no order: a select.
PSX_GTE_INLINE MacIr light_step1(const psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    const int64_t x = load_low16s(s.data[VXY0 + 2 * v]);
    const int64_t y = load_high16s(s.data[VXY0 + 2 * v]);
    const int64_t z = load_low16s(s.data[VZ0 + 2 * v]);
    const MatrixView llm{&s.ctrl[L11L12]};
    MacIr out;
    out.mac[0] = wrap32((llm(0) * x + llm(1) * y + llm(2) * z) >> shift);
    out.mac[1] = wrap32((llm(3) * x + llm(4) * y + llm(5) * z) >> shift);
    out.mac[2] = wrap32((llm(6) * x + llm(7) * y + llm(8) * z) >> shift);
    clamp_ir_lit<Clamp::select>(out, lm, flag);
    return out;
}

// The background colour plus the light colour matrix LCM times IR1-IR3; all
// three rows use IR1-IR3 as they were before row 1 rewrote IR1. After step 1
// the IRs, the light colours and the background are not negative and lm's
// clamp is rare (a branch); CC and CDP start from whatever IRs the record
// holds, where it is as common as in step 1.
template <Clamp C = Clamp::branch>
PSX_GTE_INLINE MacIr light_step2(const psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    MacIr out;
    matrix_macs(out, MatrixView{&s.ctrl[LR1LR2]}, &s.ctrl[RBK], in.ir[0], in.ir[1], in.ir[2], shift, flag);
    clamp_ir_lit<C>(out, lm, flag);
    return out;
}

// A colour word's three bytes, each times 0x10000, as interpolated expects them (not pushed).
PSX_GTE_INLINE MacIr depth_cue_color(const psx_gte_state &s, int32_t color, int shift, int lm, uint32_t &flag) {
    return interpolated(s, int64_t{color_byte(color, 1)} << 16, int64_t{color_byte(color, 2)} << 16,
                       int64_t{color_byte(color, 3)} << 16, shift, lm, flag);
}

// The three normal-colour chains: light vertex v, then finish with the
// depth-cued colour (NCD), the colour product (NCC) or the light colour (NC).
enum class Finish { depth, product, light };

template <Finish F>
PSX_GTE_INLINE MacIr finish(const psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    if constexpr (F == Finish::depth)
        return color_depth(s, in, shift, lm, flag);
    else if constexpr (F == Finish::product)
        return color_product(s, in, shift, lm, flag);
    else
        return in;
}

// One vertex's chain: its MAC1-MAC3 and IR1-IR3.
template <Finish F>
PSX_GTE_INLINE MacIr normal_color_chain(const psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    return finish<F>(s, light_step2(s, light_step1(s, v, shift, lm, flag), shift, lm, flag), shift, lm, flag);
}

// The same, and its colour, not pushed.
template <Finish F>
PSX_GTE_INLINE MacIr normal_color_vertex(const psx_gte_state &s, int v, int shift, int lm, uint32_t &flag,
                                         int32_t &color) {
    const MacIr out = normal_color_chain<F>(s, v, shift, lm, flag);
    color = static_cast<int32_t>(color_entry(s, out, flag));
    return out;
}

// The three-vertex forms run the whole chain for V0, then V1, then V2, and
// push the three colours; the record keeps V2's MAC1-MAC3 and IR1-IR3. The
// chains are written out one after the other: as a loop, the compiler hoists
// the matrix entries out of it, spills them and reloads them in every pass.
template <Finish F>
PSX_GTE_INLINE MacIr normal_color_triple(psx_gte_state &s, int shift, int lm, uint32_t &flag) {
    int32_t colors[3];
    normal_color_vertex<F>(s, 0, shift, lm, flag, colors[0]);
    normal_color_vertex<F>(s, 1, shift, lm, flag, colors[1]);
    const MacIr out = normal_color_vertex<F>(s, 2, shift, lm, flag, colors[2]);
    s.data[RGB0] = colors[0];
    s.data[RGB1] = colors[1];
    s.data[RGB2] = colors[2];
    return out;
}

} // namespace

// How a colour command's chain ends: it has pushed its colours itself, or
// run pushes MAC1-MAC3 as a colour, clamped as Clamp says.
enum class Push { done, branch, select };

// A colour command is a chain of steps (steps<Shift, Lm>(s, flag)) that
// yields the MAC1-MAC3 and IR1-IR3 it leaves; run stores them and then, for a
// chain that ends in one colour, pushes it: stored first, the IRs need no
// register while the colour is clamped.
template <class Chain, Push P = Push::done>
struct ColorCommand {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE uint32_t run(psx_gte_state &s, uint32_t) {
        uint32_t flag = 0;
        const MacIr out = Chain::template steps<Shift, Lm>(s, flag);
        store(s, out);
        if constexpr (P == Push::branch)
            push_color<Clamp::branch>(s, out, flag);
        else if constexpr (P == Push::select)
            push_color<Clamp::select>(s, out, flag);
        return flag;
    }
};

struct Dpcs : ColorCommand<Dpcs, Push::branch> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return depth_cue_color(s, s.data[RGBC], Shift, Lm, flag);
    }
};

// RGB0 is read afresh for each pass, so the passes take the three entries in turn.
struct Dpct : ColorCommand<Dpct> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        MacIr out;
        for (int pass = 0; pass < 3; ++pass) {
            out = depth_cue_color(s, s.data[RGB0], Shift, Lm, flag);
            push_color(s, out, flag);
        }
        return out;
    }
};

// INTPL, DCPL, GPF and GPL scale colours by factors in the record, and their
// results leave 0..255 on a large share of channels in any scene: their
// colours are selects, which cost them 10-25 % on game-like records, where a
// branch predictor learns the benchmark's sixteen records, and make them 1.4
// to 1.9 times as fast on varied ones.
struct Intpl : ColorCommand<Intpl, Push::select> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return interpolated(s, int64_t{load_low16s(s.data[IR1])} << FRACTION_BITS,
                                          int64_t{load_low16s(s.data[IR2])} << FRACTION_BITS,
                                          int64_t{load_low16s(s.data[IR3])} << FRACTION_BITS, Shift, Lm, flag);
    }
};

struct Dcpl : ColorCommand<Dcpl, Push::select> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return color_depth(s, ir_of(s), Shift, Lm, flag);
    }
};

// The normal-colour commands: one vertex (V0) or three, finished as F says.
template <Finish F>
struct NormalColorSingle : ColorCommand<NormalColorSingle<F>, Push::branch> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return normal_color_chain<F>(s, 0, Shift, Lm, flag);
    }
};
template <Finish F>
struct NormalColorTriple : ColorCommand<NormalColorTriple<F>> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return normal_color_triple<F>(s, Shift, Lm, flag);
    }
};
struct Ncds : NormalColorSingle<Finish::depth> {};
struct Nccs : NormalColorSingle<Finish::product> {};
struct Ncs : NormalColorSingle<Finish::light> {};
struct Ncdt : NormalColorTriple<Finish::depth> {};
struct Ncct : NormalColorTriple<Finish::product> {};
struct Nct : NormalColorTriple<Finish::light> {};

// CC and CDP start from whatever IR1-IR3 hold, and their step 2 is a select:
// free for CDP on game-like records and 1.4 times as fast on varied ones. CC,
// a short chain, is selects in its colour too: 0.6 times as fast on game-like
// records and 1.5 times on varied ones, where both clamps fire on a third of
// its channels in no order, which lifts its slowest case (varied, 15 times the
// console) above 20.
struct Cdp : ColorCommand<Cdp, Push::branch> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return color_depth(s, light_step2<Clamp::select>(s, ir_of(s), Shift, Lm, flag), Shift, Lm, flag);
    }
};

struct Cc : ColorCommand<Cc, Push::select> {
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        return color_product(s, light_step2<Clamp::select>(s, ir_of(s), Shift, Lm, flag), Shift, Lm, flag);
    }
};

// GPF and GPL: IR0 times IR1-IR3, pushed; GPL first widens MACn and scales it
// up by the shift, and adds the product to it. GPF's products stay within
// 2^30 and need no 44-bit test; GPL's three sums are tested at once, and so
// are the three IR clamps of either: one branch each, where one per channel
// left the compiler threading the FLAG bits from branch to branch.
template <bool AddsMac, Push P>
struct GeneralPurpose : ColorCommand<GeneralPurpose<AddsMac, P>, P> {
    template <int Shift>
    static PSX_GTE_INLINE int64_t sum(const psx_gte_state &s, int n, int64_t ir0, int32_t ir) {
        if constexpr (AddsMac)
            return (int64_t{s.data[MAC1 + n - 1]} << Shift) + ir0 * ir;
        else
            return ir0 * ir;
    }
    template <int Shift, int Lm>
    static PSX_GTE_INLINE MacIr steps(psx_gte_state &s, uint32_t &flag) {
        const int64_t ir0 = load_low16s(s.data[IR0]);
        const MacIr in = ir_of(s);
        const int64_t v1 = sum<Shift>(s, 1, ir0, in.ir[0]), v2 = sum<Shift>(s, 2, ir0, in.ir[1]),
                      v3 = sum<Shift>(s, 3, ir0, in.ir[2]);
        MacIr out{{wrap32(v1 >> Shift), wrap32(v2 >> Shift), wrap32(v3 >> Shift)}, {}};
        if (AddsMac && !accs_in_range(v1, v2, v3)) [[unlikely]] {
            flag |= acc_flags(1, v1) | acc_flags(2, v2) | acc_flags(3, v3);
            out.mac[0] = scaled_mac(v1, Shift);
            out.mac[1] = scaled_mac(v2, Shift);
            out.mac[2] = scaled_mac(v3, Shift);
        }
        clamp_irs_at_once(out, Lm, flag);
        return out;
    }
};
struct Gpf : GeneralPurpose<false, Push::select> {};
struct Gpl : GeneralPurpose<true, Push::select> {};

template struct Entries<Dpcs>;
template struct Entries<Dpct>;
template struct Entries<Intpl>;
template struct Entries<Dcpl>;
template struct Entries<Ncds>;
template struct Entries<Nccs>;
template struct Entries<Ncs>;
template struct Entries<Ncdt>;
template struct Entries<Ncct>;
template struct Entries<Nct>;
template struct Entries<Cdp>;
template struct Entries<Cc>;
template struct Entries<Gpf>;
template struct Entries<Gpl>;

} // namespace psx::gte
