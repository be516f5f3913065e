// RTPS and RTPT: the perspective steps, the FIFOs, the depth cue and the hook.
#include "gte_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t RTPS = 0x01, RTPT = 0x30;

// Identity RT, H = 1000, V0 = (100, 50, 1000), as every case starts.
Gte base() {
    Gte g;
    // With H equal to the depth the quotient is exactly 1, so the unmodified case projects to
    // (100, 50), the vertex's own X and Y.
    g.identity_rt().ctrl(PSX_GTE_H, 1000).vertex(0, 100, 50, 1000);
    return g;
}

// One RTPS run: setup changes the record from base(), and the other fields are the command and the
// results expected from it.
struct Case {
    const char *what;
    void (*setup)(Gte &);
    uint32_t command;
    int32_t sx2, sy2;
    uint32_t sz3;
    int32_t ir3;
    uint32_t flag;
};

// Offsets are 16.16 fixed point, so 0xA00000 is 160. With TRZ = 1000 the depth is 2000 and the
// quotient a half: 100 / 2 + 160 = 210. When H is at least twice SZ3, the quotient is capped at
// 0x1FFFF, just under 2, so X = 10 lands on 179 and not 180.
const Case cases[] = {
    {"plain", [](Gte &) {}, RTPS | SF, 100, 50, 1000, 1000, 0},
    {"offsets and translation",
     [](Gte &g) { g.ctrl(PSX_GTE_TRZ, 1000).ctrl(PSX_GTE_OFX, 0xA00000).ctrl(PSX_GTE_OFY, 0x780000); },
     RTPS | SF, 210, 145, 2000, 2000, 0},
    {"SX2 from the unwrapped sum",
     [](Gte &g) { g.vertex(0, 30000, 0, 100).ctrl(PSX_GTE_OFX, 0xA00000).ctrl(PSX_GTE_OFY, 0x780000); },
     RTPS | SF, 0x3FF, 120, 100, 100, 0x80034000},
    {"negative depth: SZ3 0 and division overflow, no IR3 flag",
     [](Gte &g) { g.vertex(0, 10, 10, -50).ctrl(PSX_GTE_OFX, 0xA00000).ctrl(PSX_GTE_OFY, 0x780000); },
     RTPS | SF, 179, 139, 0, -50, 0x80060000},
    {"lm clamps IR3 to 0 without its flag", [](Gte &g) { g.vertex(0, 10, 10, -50); }, RTPS | SF | LM, 19, 19, 0, 0,
     0x80060000},
    {"shift 0: IR3 clamped, flag follows z", [](Gte &g) { g.vertex(0, 0, 0, 0x1000); }, RTPS, 0, 0, 0x1000, 0x7FFF, 0},
    {"z above 0x7FFF: IR3 flag alone", [](Gte &g) { g.vertex(0, 0, 0, 0).ctrl(PSX_GTE_TRZ, 0x9000); }, RTPS | SF,
     0, 0, 0x9000, 0x7FFF, 0x00400000},
    {"z above 0xFFFF", [](Gte &g) { g.vertex(0, 0, 0, 0).ctrl(PSX_GTE_TRZ, 0x12345); }, RTPS | SF, 0, 0, 0xFFFF, 0x7FFF,
     0x80440000},
    {"H = 2 SZ3 overflows", [](Gte &g) { g.ctrl(PSX_GTE_H, 2000); }, RTPS | SF, 199, 99, 1000, 1000, 0x80020000},
    {"H is unsigned", [](Gte &g) { g.ctrl(PSX_GTE_H, 0x8000).vertex(0, 100, 50, 0x4001); }, RTPS | SF, 199, 99,
     0x4001, 0x4001, 0},
    {"H upper bits ignored", [](Gte &g) { g.ctrl(PSX_GTE_H, 0xFFFF8000).vertex(0, 100, 50, 0x4001); }, RTPS | SF,
     199, 99, 0x4001, 0x4001, 0},
    {"X and Y leave 32 bits in opposite directions",
     [](Gte &g) {
         // The capped quotient nearly doubles both coordinates, and the extreme offsets push the
         // sums past 32 bits, X upwards and Y downwards. Both MAC0 overflow flags must then be set
         // together, with both screen clamps.
         g.vertex(0, 0x7FFF, -0x8000, 16).ctrl(PSX_GTE_OFX, 0x7FFFFFFF).ctrl(PSX_GTE_OFY, 0x80000000);
     },
     RTPS | SF, 0x3FF, -0x400, 16, 16, 0x8003E000},
};

TEST(Rtps, PerspectiveCases) {
    for (const Case &c : cases) {
        // Starts afresh for each case. DQA and DQB stay 0, so the depth cue adds no bits to the
        // exact FLAG comparison.
        Gte g = base();
        c.setup(g);
        g.run(c.command);
        EXPECT_EQ(g.sx2(), c.sx2) << c.what;
        EXPECT_EQ(g.sy2(), c.sy2) << c.what;
        EXPECT_EQ(g.d(PSX_GTE_SZ3), c.sz3) << c.what;
        EXPECT_EQ(g.irv(3), c.ir3) << c.what;
        EXPECT_EQ(g.flag(), c.flag) << c.what;
    }
}

// Without SF the product keeps its 12 fraction bits: 0x1000 times a matrix entry of 0x1000 is
// 0x1000000, far above what IR3 can hold.
TEST(Rtps, ShiftZeroKeepsMac3Unshifted) {
    Gte g = base();
    g.vertex(0, 0, 0, 0x1000).run(RTPS);
    EXPECT_EQ(g.mac(3), 0x1000000);
    EXPECT_EQ(g.irv(3), 0x7FFF);
}

// The quotient is 0x10000 here, so D = DQA * 0x10000 + DQB, and IR0 is D >> 12 limited to
// 0..0x1000. With DQA = -0x80 and DQB = 0x1000000, D is 0x800000 and IR0 0x800. The last two rows
// straddle the upper limit: 0x1000FFF still shifts to 0x1000 without a flag, 0x1001000 gives
// 0x1001 and is flagged.
TEST(Rtps, DepthCueClampsIr0FromTheFullWidthSum) {
    struct DqCase { uint32_t dqa, dqb; uint32_t mac0; int32_t ir0; uint32_t flag; };
    const DqCase dq[] = {
        {0, 0, 0, 0, 0},
        {0xFFFFFF80, 0x1000000, 0x800000, 0x800, 0},
        // D = 0x80000000: MAC0 wraps, but IR0 clamps the unwrapped D to 0x1000.
        {0x4000, 0x40000000, 0x80000000, 0x1000, 0x80011000},
        {0xFFFFC000, 0xC0000000, 0x80000000, 0, 0x00001000},
        {0, 0x1000FFF, 0x1000FFF, 0x1000, 0},
        {0, 0x1001000, 0x1001000, 0x1000, 0x00001000},
    };
    for (const DqCase &c : dq) {
        Gte g = base();
        g.ctrl(PSX_GTE_DQA, c.dqa).ctrl(PSX_GTE_DQB, c.dqb).run(RTPS | SF);
        EXPECT_EQ(g.d(PSX_GTE_MAC0), c.mac0) << std::hex << c.dqb;
        EXPECT_EQ(g.irv(0), c.ir0) << std::hex << c.dqb;
        EXPECT_EQ(g.flag(), c.flag) << std::hex << c.dqb;
    }
}

// Stands at namespace scope because the plain hook receives five numbers and no user pointer; a
// test must clear it before installing the hook.
std::vector<std::array<int32_t, 5>> hook_calls;
void record_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx, int32_t sy) {
    hook_calls.push_back({vx, vy, vz, sx, sy});
}

// The FIFOs start with distinct values, so each shift can be followed. V1's depth of 500 is
// exactly half of H, the first point at which the division overflows.
Gte rtpt_example() {
    Gte g;
    g.identity_rt().ctrl(PSX_GTE_H, 1000).ctrl(PSX_GTE_OFX, 0x10000).ctrl(PSX_GTE_OFY, 0x20000)
        .ctrl(PSX_GTE_DQA, 0x100).ctrl(PSX_GTE_DQB, 0x800000);
    g.vertex(0, 100, 50, 1000).vertex(1, 10, 20, 500).vertex(2, -10, -20, 2000);
    g.data(PSX_GTE_SZ0, 1).data(PSX_GTE_SZ1, 2).data(PSX_GTE_SZ2, 3).data(PSX_GTE_SZ3, 4);
    g.data(PSX_GTE_SXY0, Gte::sxy(1, 1)).data(PSX_GTE_SXY1, Gte::sxy(2, 2)).data(PSX_GTE_SXY2, Gte::sxy(3, 3));
    return g;
}

TEST(Rtpt, FifoOrderDepthCueAndHookCalls) {
    hook_calls.clear();
    psx_gte_vertex_hook = record_vertex;
    Gte g = rtpt_example();
    g.run(RTPT | SF);
    psx_gte_vertex_hook = nullptr;

    // SZ has four entries and takes three pushes, so the old SZ3 survives in SZ0. SXY has three,
    // and all are replaced.
    EXPECT_EQ(g.d(PSX_GTE_SZ0), 4u);
    EXPECT_EQ(g.d(PSX_GTE_SZ1), 1000u);
    EXPECT_EQ(g.d(PSX_GTE_SZ2), 500u);
    EXPECT_EQ(g.d(PSX_GTE_SZ3), 2000u);
    EXPECT_EQ(g.d(PSX_GTE_SXY0), Gte::sxy(101, 52));
    // V1 uses the capped quotient: 10 times just under 2, plus the offset 1, is just under 21 and
    // rounds down to 20.
    EXPECT_EQ(g.d(PSX_GTE_SXY1), Gte::sxy(20, 41));
    EXPECT_EQ(g.d(PSX_GTE_SXY2), Gte::sxy(-4, -8));
    EXPECT_EQ(g.flag(), 0x80020000u) << "V1 overflows the division";
    // MAC1-MAC3 are left from the last vertex, V2.
    EXPECT_EQ(g.mac(1), -10);
    EXPECT_EQ(g.mac(2), -20);
    EXPECT_EQ(g.mac(3), 2000);
    // The depth cue also comes from V2, whose quotient is 0x8000: 0x100 * 0x8000 + 0x800000 =
    // 0x1000000, and shifted by 12 that is 0x1000.
    EXPECT_EQ(g.d(PSX_GTE_MAC0), 0x1000000u);
    EXPECT_EQ(g.irv(0), 0x1000);
    const std::vector<std::array<int32_t, 5>> expected = {
        {100, 50, 1000, 101, 52}, {10, 20, 500, 20, 41}, {-10, -20, 2000, -4, -8}};
    EXPECT_EQ(hook_calls, expected);

    // Repeats the run with no hook installed and compares whole records.
    Gte plain = rtpt_example();
    plain.run(RTPT | SF);
    EXPECT_EQ(std::memcmp(&plain.s, &g.s, sizeof g.s), 0) << "the hook changes no register";
}

} // namespace
