// The fourteen lighting and colour commands, each a fixed chain of steps.
#include "psx/gte_arith.h"
#include "psx/gte_commands.h"

namespace psx::gte {
namespace {

// The light matrix LLM times vertex v into MAC1-MAC3 and IR1-IR3.
// The sums stay below 2^32, so their 44-bit test never fires.
PSX_GTE_INLINE void light_step1(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    const int64_t x = low16s(s.data[VXY0 + 2 * v]);
    const int64_t y = high16s(s.data[VXY0 + 2 * v]);
    const int64_t z = low16s(s.data[VZ0 + 2 * v]);
    for (int n = 1; n <= 3; ++n) {
        const int k = 3 * (n - 1);
        mac_ir(s, n,
               matrix_entry(s, L11L12, k) * x + matrix_entry(s, L11L12, k + 1) * y +
                   matrix_entry(s, L11L12, k + 2) * z,
               shift, lm, flag);
    }
}

// The background colour plus the light colour matrix LCM times IR1-IR3; all
// three rows use IR1-IR3 as they were before row 1 rewrote IR1.
PSX_GTE_INLINE void light_step2(psx_gte_state &s, int shift, int lm, uint32_t &flag) {
    const int32_t ir1 = low16s(s.data[IR1]), ir2 = low16s(s.data[IR2]), ir3 = low16s(s.data[IR3]);
    for (int n = 1; n <= 3; ++n) {
        const int k = 3 * (n - 1);
        const int64_t r = row_sum(n, int64_t{s.ctrl[RBK + n - 1]} << FRACTION_BITS, matrix_entry(s, LR1LR2, k),
                                  matrix_entry(s, LR1LR2, k + 1), matrix_entry(s, LR1LR2, k + 2), ir1, ir2, ir3,
                                  flag);
        row_mac_ir(s, n, r, shift, lm, flag);
    }
}

// A colour word's three bytes, each times 0x10000, as interpolate expects them.
PSX_GTE_INLINE void depth_cue_color(psx_gte_state &s, int32_t color, int shift, int lm, uint32_t &flag) {
    interpolate(s, int64_t{color_byte(color, 1)} << 16, int64_t{color_byte(color, 2)} << 16,
                int64_t{color_byte(color, 3)} << 16, shift, lm, flag);
}

// The three normal-colour chains, per vertex: light the vertex, then finish
// with the depth-cued colour (NCD), the colour product (NCC) or the light colour (NC).
PSX_GTE_INLINE void normal_color_depth(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    light_step1(s, v, shift, lm, flag);
    light_step2(s, shift, lm, flag);
    color_step_cd(s, shift, lm, flag);
}

PSX_GTE_INLINE void normal_color_color(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    light_step1(s, v, shift, lm, flag);
    light_step2(s, shift, lm, flag);
    color_step_cc(s, shift, lm, flag);
}

PSX_GTE_INLINE void normal_color(psx_gte_state &s, int v, int shift, int lm, uint32_t &flag) {
    light_step1(s, v, shift, lm, flag);
    light_step2(s, shift, lm, flag);
    push_color(s, flag);
}

} // namespace

// A command body with the record `s`, `shift`, `lm` and the FLAG word `flag` in scope.
#define PSX_GTE_COLOR_COMMAND(name, body)                                                               \
    template <int Shift, int Lm>                                                                        \
    uint32_t name(psx_gte_state &s, uint32_t) {                                                         \
        constexpr int shift = Shift, lm = Lm;                                                           \
        uint32_t flag = 0;                                                                              \
        body;                                                                                           \
        return flag;                                                                                    \
    }                                                                                                   \
    PSX_GTE_INSTANTIATE(name)

PSX_GTE_COLOR_COMMAND(cmd_dpcs, depth_cue_color(s, s.data[RGBC], shift, lm, flag));

// RGB0 is read afresh for each pass, so the passes take the three entries in turn.
PSX_GTE_COLOR_COMMAND(cmd_dpct, for (int pass = 0; pass < 3; ++pass) depth_cue_color(s, s.data[RGB0], shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_intpl, interpolate(s, int64_t{low16s(s.data[IR1])} << FRACTION_BITS,
                                             int64_t{low16s(s.data[IR2])} << FRACTION_BITS,
                                             int64_t{low16s(s.data[IR3])} << FRACTION_BITS, shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_dcpl, color_step_cd(s, shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_ncds, normal_color_depth(s, 0, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_nccs, normal_color_color(s, 0, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_ncs, normal_color(s, 0, shift, lm, flag));

// The three-vertex forms run the whole chain for V0, then V1, then V2.
PSX_GTE_COLOR_COMMAND(cmd_ncdt, for (int v = 0; v < 3; ++v) normal_color_depth(s, v, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_ncct, for (int v = 0; v < 3; ++v) normal_color_color(s, v, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_nct, for (int v = 0; v < 3; ++v) normal_color(s, v, shift, lm, flag));

// CC and CDP start from whatever IR1-IR3 hold.
PSX_GTE_COLOR_COMMAND(cmd_cdp, light_step2(s, shift, lm, flag); color_step_cd(s, shift, lm, flag));
PSX_GTE_COLOR_COMMAND(cmd_cc, light_step2(s, shift, lm, flag); color_step_cc(s, shift, lm, flag));

PSX_GTE_COLOR_COMMAND(cmd_gpf, {
    const int64_t ir0 = low16s(s.data[IR0]);
    for (int n = 1; n <= 3; ++n)
        mac_ir(s, n, ir0 * low16s(s.data[IR0 + n]), shift, lm, flag);
    push_color(s, flag);
});

// GPL widens MACn and scales it up by the shift before the product is added.
PSX_GTE_COLOR_COMMAND(cmd_gpl, {
    const int64_t ir0 = low16s(s.data[IR0]);
    for (int n = 1; n <= 3; ++n)
        mac_ir(s, n, (int64_t{s.data[MAC0 + n]} << shift) + ir0 * low16s(s.data[IR0 + n]), shift, lm, flag);
    push_color(s, flag);
});

} // namespace psx::gte
