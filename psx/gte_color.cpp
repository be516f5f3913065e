// The fourteen lighting and colour commands, each a fixed chain of steps.
#include "psx/gte_arith.h"
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

// The light matrix LLM times vertex v into MAC1-MAC3 and IR1-IR3.
// The sums stay below 2^32, so their 44-bit test never fires.
PSX_GTE_INLINE MacIr light_step1(const psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    const int64_t x = load_low16s(s.data[VXY0 + 2 * v]);
    const int64_t y = load_high16s(s.data[VXY0 + 2 * v]);
    const int64_t z = load_low16s(s.data[VZ0 + 2 * v]);
    const MatrixView llm{&s.ctrl[L11L12]};
    MacIr out;
    for (int n = 1; n <= 3; ++n) {
        const int k = 3 * (n - 1);
        mac_ir(out, n, llm(k) * x + llm(k + 1) * y + llm(k + 2) * z, shift, lm, flag);
    }
    return out;
}

// The background colour plus the light colour matrix LCM times IR1-IR3; all
// three rows use IR1-IR3 as they were before row 1 rewrote IR1.
PSX_GTE_INLINE MacIr light_step2(const psx_gte_state &s, const MacIr &in, int shift, int lm, uint32_t &flag) {
    const MatrixView lcm{&s.ctrl[LR1LR2]};
    MacIr out;
    for (int n = 1; n <= 3; ++n) {
        const int64_t r = matrix_row(n - 1, lcm, s.ctrl[RBK + n - 1], in.ir[0], in.ir[1], in.ir[2], flag);
        row_mac_ir(out, n, r, shift, lm, flag);
    }
    return out;
}

// A colour word's three bytes, each times 0x10000, as interpolate expects them.
PSX_GTE_INLINE MacIr depth_cue_color(psx_gte_state &s, int32_t color, int shift, int lm, uint32_t &flag) {
    return interpolate(s, int64_t{color_byte(color, 1)} << 16, int64_t{color_byte(color, 2)} << 16,
                       int64_t{color_byte(color, 3)} << 16, shift, lm, flag);
}

// The three normal-colour chains, per vertex: light the vertex, then finish
// with the depth-cued colour (NCD), the colour product (NCC) or the light colour (NC).
PSX_GTE_INLINE MacIr normal_color_depth(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    return color_step_cd(s, light_step2(s, light_step1(s, v, shift, lm, flag), shift, lm, flag), shift, lm, flag);
}

PSX_GTE_INLINE MacIr normal_color_color(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    return color_step_cc(s, light_step2(s, light_step1(s, v, shift, lm, flag), shift, lm, flag), shift, lm, flag);
}

PSX_GTE_INLINE MacIr normal_color(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    const MacIr out = light_step2(s, light_step1(s, v, shift, lm, flag), shift, lm, flag);
    push_color(s, out, flag);
    return out;
}

} // namespace

// A command body with the record `s`, `shift`, `lm` and the FLAG word `flag`
// in scope; the body yields the MAC1-MAC3 and IR1-IR3 that the command leaves.
#define PSX_GTE_COLOR_COMMAND(name, body)                                                               \
    template <int Shift, int Lm>                                                                        \
    PSX_GTE_INLINE MacIr name##_steps(psx_gte_state &s, uint32_t &flag) {                               \
        constexpr int shift = Shift, lm = Lm;                                                           \
        body;                                                                                           \
    }                                                                                                   \
    template <int Shift, int Lm>                                                                        \
    uint32_t name(psx_gte_state &s, uint32_t) {                                                         \
        uint32_t flag = 0;                                                                              \
        store(s, name##_steps<Shift, Lm>(s, flag));                                                     \
        return flag;                                                                                    \
    }                                                                                                   \
    PSX_GTE_INSTANTIATE(name)

PSX_GTE_COLOR_COMMAND(cmd_dpcs, return depth_cue_color(s, s.data[RGBC], shift, lm, flag));

// RGB0 is read afresh for each pass, so the passes take the three entries in turn.
PSX_GTE_COLOR_COMMAND(cmd_dpct, {
    MacIr out;
    for (int pass = 0; pass < 3; ++pass)
        out = depth_cue_color(s, s.data[RGB0], shift, lm, flag);
    return out;
});

PSX_GTE_COLOR_COMMAND(cmd_intpl, return interpolate(s, int64_t{load_low16s(s.data[IR1])} << FRACTION_BITS,
                                                    int64_t{load_low16s(s.data[IR2])} << FRACTION_BITS,
                                                    int64_t{load_low16s(s.data[IR3])} << FRACTION_BITS, shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_dcpl, return color_step_cd(s, ir_of(s), shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_ncds, return normal_color_depth(s, 0, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_nccs, return normal_color_color(s, 0, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_ncs, return normal_color(s, 0, shift, lm, flag));

// The three-vertex forms run the whole chain for V0, then V1, then V2; the
// record keeps V2's MAC1-MAC3 and IR1-IR3.
PSX_GTE_COLOR_COMMAND(cmd_ncdt, {
    MacIr out;
    for (int v = 0; v < 3; ++v)
        out = normal_color_depth(s, v, shift, lm, flag);
    return out;
});
PSX_GTE_COLOR_COMMAND(cmd_ncct, {
    MacIr out;
    for (int v = 0; v < 3; ++v)
        out = normal_color_color(s, v, shift, lm, flag);
    return out;
});
PSX_GTE_COLOR_COMMAND(cmd_nct, {
    MacIr out;
    for (int v = 0; v < 3; ++v)
        out = normal_color(s, v, shift, lm, flag);
    return out;
});

// CC and CDP start from whatever IR1-IR3 hold.
PSX_GTE_COLOR_COMMAND(cmd_cdp, return color_step_cd(s, light_step2(s, ir_of(s), shift, lm, flag), shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_cc, return color_step_cc(s, light_step2(s, ir_of(s), shift, lm, flag), shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_gpf, {
    const int64_t ir0 = load_low16s(s.data[IR0]);
    const MacIr in = ir_of(s);
    MacIr out;
    for (int n = 1; n <= 3; ++n)
        mac_ir(out, n, ir0 * in.ir[n - 1], shift, lm, flag);
    push_color(s, out, flag);
    return out;
});

// GPL widens MACn and scales it up by the shift before the product is added.
PSX_GTE_COLOR_COMMAND(cmd_gpl, {
    const int64_t ir0 = load_low16s(s.data[IR0]);
    const MacIr in = ir_of(s);
    MacIr out;
    for (int n = 1; n <= 3; ++n)
        mac_ir(out, n, (int64_t{s.data[MAC0 + n]} << shift) + ir0 * in.ir[n - 1], shift, lm, flag);
    push_color(s, out, flag);
    return out;
});

} // namespace psx::gte
