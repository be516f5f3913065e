// The game-like records. The benchmarks' figures are taken on them: a change
// to what they draw changes every figure, so draw the same values in the
// same order.
#include "support/records.h"
#include "support/rotation.h"

namespace psx::gte_support {
namespace {

// The ranges a scene's depth, lighting, vertices and accumulators are drawn from.
struct Lighting {
    int32_t depth_min, depth_max; // TRZ
    int32_t light;                // light matrix entries: -light..light
    int32_t background;           // background colour: 0..background
    int32_t light_colour;         // light colour matrix entries: 0..light_colour
    int32_t vertex;               // vertex components: -vertex..vertex
    int32_t accumulator;          // IR1-IR3 and MAC1-MAC3: -accumulator..accumulator
};
constexpr Lighting EVEN{800, 4000, 2896, 400, 4096, 600, 4096};
constexpr Lighting UNEVEN{2000, 6000, 4096, 4096, 8192, 4096, 12000};

// TRZ, the light matrix, the background, light and far colours, the
// vertices, RGBC and IR0-IR3, drawn in that order.
void draw_scene(EdgeRandom &rng, psx_gte_state &s, const Lighting &l) {
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, static_cast<uint32_t>(rng.between(l.depth_min, l.depth_max)));
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, -l.light, l.light));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, l.background)));
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, 0, l.light_colour));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, 255) * 16));
    for (int v = 0; v < 3; ++v) {
        psx_gte_write_data(&s, 2 * v, drawn_halves(rng, -l.vertex, l.vertex));
        psx_gte_write_data(&s, 2 * v + 1, static_cast<uint32_t>(rng.between(-l.vertex, l.vertex)));
    }
    psx_gte_write_data(&s, PSX_GTE_RGBC, 0x30000000u | rng.below(0x1000000));
    psx_gte_write_data(&s, PSX_GTE_IR0, static_cast<uint32_t>(rng.between(0, 4096)));
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-l.accumulator, l.accumulator)));
}

void draw_macs(EdgeRandom &rng, psx_gte_state &s, const Lighting &l) {
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-l.accumulator, l.accumulator)));
}

} // namespace

uint32_t drawn_halves(EdgeRandom &rng, int32_t lo, int32_t hi) {
    const int32_t high = rng.between(lo, hi);
    return pack(rng.between(lo, hi), high);
}

psx_gte_state game_record(EdgeRandom &rng) {
    psx_gte_state s;
    psx_gte_reset(&s);
    // A rotation about Y.
    const int angle = rng.between(0, ANGLES - 1);
    const int32_t c = rotation_cos(angle), n = rotation_sin(angle);
    psx_gte_write_ctrl(&s, PSX_GTE_RT11RT12, pack(c, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT13RT21, pack(n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT22RT23, pack(4096, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT31RT32, pack(-n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT33, static_cast<uint32_t>(c));
    psx_gte_write_ctrl(&s, PSX_GTE_TRX, static_cast<uint32_t>(rng.between(-500, 500)));
    psx_gte_write_ctrl(&s, PSX_GTE_TRY, static_cast<uint32_t>(rng.between(-500, 500)));
    draw_scene(rng, s, EVEN);
    // A 320x240 screen, depth cue and average-depth scales.
    psx_gte_write_ctrl(&s, PSX_GTE_OFX, 160u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_OFY, 120u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_H, 300);
    psx_gte_write_ctrl(&s, PSX_GTE_DQA, static_cast<uint32_t>(-100));
    psx_gte_write_ctrl(&s, PSX_GTE_DQB, 0x1400000);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF3, 0x155);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF4, 0x100);
    // The FIFOs as earlier commands leave them.
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXY2; ++r) {
        const int32_t y = rng.between(-200, 200);
        psx_gte_write_data(&s, r, pack(rng.between(-300, 300), y));
    }
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(100, 8000)));
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        psx_gte_write_data(&s, r, rng.below(0x1000000));
    draw_macs(rng, s, EVEN);
    return s;
}

psx_gte_state varied_record(EdgeRandom &rng) {
    psx_gte_state s = game_record(rng);
    draw_scene(rng, s, UNEVEN);
    draw_macs(rng, s, UNEVEN);
    return s;
}

} // namespace psx::gte_support
