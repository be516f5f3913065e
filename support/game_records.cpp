// The game-like records. The benchmarks' figures are taken on them: a change
// to what they draw changes every figure, so draw the same values in the
// same order.
#include "support/records.h"

#include <cmath>

namespace psx::gte_support {

uint32_t drawn_halves(EdgeRandom &rng, int32_t lo, int32_t hi) {
    const int32_t high = rng.between(lo, hi);
    return pack(rng.between(lo, hi), high);
}

psx_gte_state game_record(EdgeRandom &rng) {
    psx_gte_state s;
    psx_gte_reset(&s);
    const double a = rng.between(0, 4095) * 2 * 3.141592653589793 / 4096;
    const int32_t c = static_cast<int32_t>(std::lround(4096 * std::cos(a)));
    const int32_t n = static_cast<int32_t>(std::lround(4096 * std::sin(a)));
    psx_gte_write_ctrl(&s, PSX_GTE_RT11RT12, pack(c, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT13RT21, pack(n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT22RT23, pack(4096, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT31RT32, pack(-n, 0));
    psx_gte_write_ctrl(&s, PSX_GTE_RT33, static_cast<uint32_t>(c));
    psx_gte_write_ctrl(&s, PSX_GTE_TRX, static_cast<uint32_t>(rng.between(-500, 500)));
    psx_gte_write_ctrl(&s, PSX_GTE_TRY, static_cast<uint32_t>(rng.between(-500, 500)));
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, static_cast<uint32_t>(rng.between(800, 4000)));
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, -2896, 2896));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, 400)));
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, 0, 4096));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, 255) * 16));
    psx_gte_write_ctrl(&s, PSX_GTE_OFX, 160u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_OFY, 120u << 16);
    psx_gte_write_ctrl(&s, PSX_GTE_H, 300);
    psx_gte_write_ctrl(&s, PSX_GTE_DQA, static_cast<uint32_t>(-100));
    psx_gte_write_ctrl(&s, PSX_GTE_DQB, 0x1400000);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF3, 0x155);
    psx_gte_write_ctrl(&s, PSX_GTE_ZSF4, 0x100);
    for (int v = 0; v < 3; ++v) {
        psx_gte_write_data(&s, 2 * v, drawn_halves(rng, -600, 600));
        psx_gte_write_data(&s, 2 * v + 1, static_cast<uint32_t>(rng.between(-600, 600)));
    }
    psx_gte_write_data(&s, PSX_GTE_RGBC, 0x30000000u | rng.below(0x1000000));
    psx_gte_write_data(&s, PSX_GTE_IR0, static_cast<uint32_t>(rng.between(0, 4096)));
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-4096, 4096)));
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXY2; ++r) {
        const int32_t y = rng.between(-200, 200);
        psx_gte_write_data(&s, r, pack(rng.between(-300, 300), y));
    }
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(100, 8000)));
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        psx_gte_write_data(&s, r, rng.below(0x1000000));
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-4096, 4096)));
    return s;
}

psx_gte_state varied_record(EdgeRandom &rng) {
    psx_gte_state s = game_record(rng);
    psx_gte_write_ctrl(&s, PSX_GTE_TRZ, static_cast<uint32_t>(rng.between(2000, 6000)));
    for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, -4096, 4096));
    for (int r = PSX_GTE_RBK; r <= PSX_GTE_BBK; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, 4096)));
    for (int r = PSX_GTE_LR1LR2; r <= PSX_GTE_LB3; ++r)
        psx_gte_write_ctrl(&s, r, drawn_halves(rng, 0, 8192));
    for (int r = PSX_GTE_RFC; r <= PSX_GTE_BFC; ++r)
        psx_gte_write_ctrl(&s, r, static_cast<uint32_t>(rng.between(0, 255) * 16));
    for (int v = 0; v < 3; ++v) {
        psx_gte_write_data(&s, 2 * v, drawn_halves(rng, -4096, 4096));
        psx_gte_write_data(&s, 2 * v + 1, static_cast<uint32_t>(rng.between(-4096, 4096)));
    }
    psx_gte_write_data(&s, PSX_GTE_RGBC, 0x30000000u | rng.below(0x1000000));
    psx_gte_write_data(&s, PSX_GTE_IR0, static_cast<uint32_t>(rng.between(0, 4096)));
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-12000, 12000)));
    for (int r = PSX_GTE_MAC1; r <= PSX_GTE_MAC3; ++r)
        psx_gte_write_data(&s, r, static_cast<uint32_t>(rng.between(-12000, 12000)));
    return s;
}

} // namespace psx::gte_support
