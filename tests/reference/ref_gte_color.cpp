// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// The fourteen lighting and colour commands, each a fixed chain of steps.
#include "ref_gte_arith.h"
#include "ref_gte_commands.h"

namespace gte_reference {
namespace {

// The light matrix LLM times vertex v into MAC1-MAC3 and IR1-IR3.
// The sums stay below 2^32, so their 44-bit test never fires.
void light_step1(psx_gte_state &s, int v, int shift, int lm) {
    const int64_t x = low16s(s.data[VXY0 + 2 * v]);
    const int64_t y = high16s(s.data[VXY0 + 2 * v]);
    const int64_t z = low16s(s.data[VZ0 + 2 * v]);
    for (int n = 1; n <= 3; ++n) {
        const int k = 3 * (n - 1);
        set_mac_ir(s, n,
                   matrix_entry(s, L11L12, k) * x + matrix_entry(s, L11L12, k + 1) * y +
                       matrix_entry(s, L11L12, k + 2) * z,
                   shift, lm);
    }
}

// The background colour plus the light colour matrix LCM times IR1-IR3; all
// three rows use IR1-IR3 as they were before row 1 rewrote IR1.
void light_step2(psx_gte_state &s, int shift, int lm) {
    const int32_t ir1 = low16s(s.data[IR1]), ir2 = low16s(s.data[IR2]), ir3 = low16s(s.data[IR3]);
    for (int n = 1; n <= 3; ++n) {
        const int k = 3 * (n - 1);
        const int64_t r = row_dot(s, n, int64_t{s.ctrl[RBK + n - 1]} << FRACTION_BITS,
                                  matrix_entry(s, LR1LR2, k), matrix_entry(s, LR1LR2, k + 1),
                                  matrix_entry(s, LR1LR2, k + 2), ir1, ir2, ir3);
        set_mac_ir(s, n, r, shift, lm);
    }
}

// A colour word's three bytes, each times 0x10000, as interpolate expects them.
void depth_cue_color(psx_gte_state &s, int32_t color, int shift, int lm) {
    interpolate(s, int64_t{color_byte(color, 1)} << 16, int64_t{color_byte(color, 2)} << 16,
                int64_t{color_byte(color, 3)} << 16, shift, lm);
}

// The three normal-colour chains, per vertex: light the vertex, then finish
// with the depth-cued colour (NCD), the colour product (NCC) or the light colour (NC).
void normal_color_depth(psx_gte_state &s, int v, int shift, int lm) {
    light_step1(s, v, shift, lm);
    light_step2(s, shift, lm);
    color_step_cd(s, shift, lm);
}

void normal_color_color(psx_gte_state &s, int v, int shift, int lm) {
    light_step1(s, v, shift, lm);
    light_step2(s, shift, lm);
    color_step_cc(s, shift, lm);
}

void normal_color(psx_gte_state &s, int v, int shift, int lm) {
    light_step1(s, v, shift, lm);
    light_step2(s, shift, lm);
    push_color(s);
}

} // namespace

void cmd_dpcs(psx_gte_state &s, uint32_t, int shift, int lm) { depth_cue_color(s, s.data[RGBC], shift, lm); }

void cmd_dpct(psx_gte_state &s, uint32_t, int shift, int lm) {
    // RGB0 is read afresh for each pass, so the passes take the three entries in turn.
    for (int pass = 0; pass < 3; ++pass)
        depth_cue_color(s, s.data[RGB0], shift, lm);
}

void cmd_intpl(psx_gte_state &s, uint32_t, int shift, int lm) {
    interpolate(s, int64_t{low16s(s.data[IR1])} << FRACTION_BITS,
                int64_t{low16s(s.data[IR2])} << FRACTION_BITS,
                int64_t{low16s(s.data[IR3])} << FRACTION_BITS, shift, lm);
}

void cmd_dcpl(psx_gte_state &s, uint32_t, int shift, int lm) { color_step_cd(s, shift, lm); }

void cmd_ncds(psx_gte_state &s, uint32_t, int shift, int lm) { normal_color_depth(s, 0, shift, lm); }
void cmd_nccs(psx_gte_state &s, uint32_t, int shift, int lm) { normal_color_color(s, 0, shift, lm); }
void cmd_ncs(psx_gte_state &s, uint32_t, int shift, int lm) { normal_color(s, 0, shift, lm); }

// The three-vertex forms run the whole chain for V0, then V1, then V2.
void cmd_ncdt(psx_gte_state &s, uint32_t, int shift, int lm) {
    for (int v = 0; v < 3; ++v)
        normal_color_depth(s, v, shift, lm);
}

void cmd_ncct(psx_gte_state &s, uint32_t, int shift, int lm) {
    for (int v = 0; v < 3; ++v)
        normal_color_color(s, v, shift, lm);
}

void cmd_nct(psx_gte_state &s, uint32_t, int shift, int lm) {
    for (int v = 0; v < 3; ++v)
        normal_color(s, v, shift, lm);
}

// CC and CDP start from whatever IR1-IR3 hold.
void cmd_cdp(psx_gte_state &s, uint32_t, int shift, int lm) {
    light_step2(s, shift, lm);
    color_step_cd(s, shift, lm);
}

void cmd_cc(psx_gte_state &s, uint32_t, int shift, int lm) {
    light_step2(s, shift, lm);
    color_step_cc(s, shift, lm);
}

void cmd_gpf(psx_gte_state &s, uint32_t, int shift, int lm) {
    const int64_t ir0 = low16s(s.data[IR0]);
    for (int n = 1; n <= 3; ++n)
        set_mac_ir(s, n, ir0 * low16s(s.data[IR0 + n]), shift, lm);
    push_color(s);
}

void cmd_gpl(psx_gte_state &s, uint32_t, int shift, int lm) {
    // MACn is widened and scaled up by the shift before the product is added.
    const int64_t ir0 = low16s(s.data[IR0]);
    for (int n = 1; n <= 3; ++n)
        set_mac_ir(s, n, (int64_t{s.data[MAC0 + n]} << shift) + ir0 * low16s(s.data[IR0 + n]), shift, lm);
    push_color(s);
}

} // namespace gte_reference
