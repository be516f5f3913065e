// MVMVA: matrix, vector and translation selection, the degenerate matrix and
// the far-colour translation.
#include "gte_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds MVMVA command words from their fields and checks the products, saturation flags and
// untouched registers that result. The tests load matrices, vectors and translations into a Gte,
// run a word made by mvmva(), and compare MAC1..3, IR and FLAG. Inputs are chosen so that picking
// another matrix, vector or translation would change the sums. Two selections get tests of their
// own: matrix 3, assembled from unrelated registers, and the far-colour translation, which leaves
// part of the sum out of the result but not out of FLAG.
constexpr uint32_t mvmva(int sf, int mx, int v, int cv, int lm = 0) {
    return 0x12u | static_cast<uint32_t>(lm) << 10 | static_cast<uint32_t>(cv) << 13 |
           static_cast<uint32_t>(v) << 15 | static_cast<uint32_t>(mx) << 17 | static_cast<uint32_t>(sf) << 19;
}
// The values in these three enums are the raw two-bit field codes that mvmva() shifts into place,
// so they can't be renumbered.
enum { RT = 0, LLM = 1, LCM = 2, DEGENERATE = 3 };
enum { V0 = 0, V1 = 1, V2 = 2, VIR = 3 };
enum { TR = 0, BK = 1, FC = 2, NONE = 3 };

// Writes the matrix entries 1..9 (times `scale`) at `base`, packed two a word.
void fill_matrix(Gte &g, int base, int32_t scale) {
    // Nine entries fill five consecutive control registers, odd entries in the low half: word 0
    // holds 1 and 2, word 4 holds 9 with a zero upper half.
    for (int w = 0; w < 5; ++w) {
        const uint32_t lo = static_cast<uint16_t>((2 * w + 1) * scale);
        const uint32_t hi = w < 4 ? static_cast<uint16_t>((2 * w + 2) * scale) : 0;
        g.ctrl(base + w, hi << 16 | lo);
    }
}

TEST(Mvmva, SelectsMatrixVectorAndTranslation) {
    struct Case { int mx, v, cv; int32_t mac1, mac2, mac3; };
    const Case cases[] = {
        // Matrix entries 1..9 times 10, 100, 1000 for RT, LLM, LCM.
        {RT, V0, NONE, 10 * (1 + 2 * 2 + 3 * 3), 10 * (4 + 5 * 2 + 6 * 3), 10 * (7 + 8 * 2 + 9 * 3)},
        {LLM, V1, NONE, 100 * (1 * 4 + 2 * 5 + 3 * 6), 100 * (4 * 4 + 5 * 5 + 6 * 6), 100 * (7 * 4 + 8 * 5 + 9 * 6)},
        {LCM, V2, NONE, 1000 * (-1 + 2 * 0 + 3 * 1), 1000 * (-4 + 6), 1000 * (-7 + 9)},
        {RT, VIR, NONE, 10 * (7 + 2 * 8 + 3 * 9), 10 * (4 * 7 + 5 * 8 + 6 * 9), 10 * (7 * 7 + 8 * 8 + 9 * 9)},
        // Translations enter times 0x1000 (no sf here).
        {RT, V0, TR, 140 + 1 * 4096, 320 + 2 * 4096, 500 + 3 * 4096},
        {RT, V0, BK, 140 + 4 * 4096, 320 + 5 * 4096, 500 + 6 * 4096},
    };
    for (const Case &c : cases) {
        Gte g;
        // All three matrices and vectors are loaded for every case, so a wrong selection yields a
        // wrong number rather than zero.
        fill_matrix(g, PSX_GTE_RT11RT12, 10);
        fill_matrix(g, PSX_GTE_L11L12, 100);
        fill_matrix(g, PSX_GTE_LR1LR2, 1000);
        g.vertex(0, 1, 2, 3).vertex(1, 4, 5, 6).vertex(2, -1, 0, 1).ir(7, 8, 9);
        g.ctrl(PSX_GTE_TRX, 1).ctrl(PSX_GTE_TRY, 2).ctrl(PSX_GTE_TRZ, 3);
        g.ctrl(PSX_GTE_RBK, 4).ctrl(PSX_GTE_GBK, 5).ctrl(PSX_GTE_BBK, 6);
        g.run(mvmva(0, c.mx, c.v, c.cv));
        EXPECT_EQ(g.mac(1), c.mac1) << c.mx << c.v << c.cv;
        EXPECT_EQ(g.mac(2), c.mac2) << c.mx << c.v << c.cv;
        EXPECT_EQ(g.mac(3), c.mac3) << c.mx << c.v << c.cv;
        // The largest sum is 500 + 6 * 4096 = 25076, within the 16-bit IR range, so no flag is
        // due.
        EXPECT_EQ(g.flag(), 0u) << c.mx << c.v << c.cv;
    }
}

TEST(Mvmva, DegenerateMatrixUsesTheOldIrValues) {
    // The rows work out as (-0x100, 0x100, IR0), RT13 three times and RT22 three times, where
    // 0x100 is the low byte of RGBC times 16. With IR = (1, 2, 3) that gives -256 + 512 + 768 =
    // 1024, 2 * 6 = 12 and 3 * 6 = 18. If IR1 were overwritten early, the second row would be 2 *
    // (1024 + 2 + 3) = 2058.
    Gte g;
    g.data(PSX_GTE_RGBC, 0xAABBCC10).data(PSX_GTE_IR0, 0x100).ctrl(PSX_GTE_RT13RT21, 2)
        .ctrl(PSX_GTE_RT22RT23, 3).ir(1, 2, 3).run(mvmva(0, DEGENERATE, VIR, NONE));
    for (int n = 1; n <= 3; ++n) {
        // Index 0 is a filler so that n can run from 1 to 3 like the register numbers.
        const int32_t expected[] = {0, 1024, 12, 18};
        EXPECT_EQ(g.mac(n), expected[n]);
        EXPECT_EQ(g.irv(n), expected[n]);
    }
    EXPECT_EQ(g.flag(), 0u);

    Gte r;
    r.data(PSX_GTE_RGBC, 0xFF).vertex(0, 1, 0, 0).run(mvmva(0, DEGENERATE, V0, NONE));
    EXPECT_EQ(r.mac(1), -4080);
}

TEST(Mvmva, FarColourDropsTheFirstColumnButKeepsItsFlags) {
    Gte lcm;
    fill_matrix(lcm, PSX_GTE_LR1LR2, 10);
    lcm.vertex(1, 1, 1, 1).run(mvmva(0, LCM, V1, NONE));
    EXPECT_EQ(lcm.mac(1), 60);
    EXPECT_EQ(lcm.mac(2), 150);
    EXPECT_EQ(lcm.mac(3), 240);
    lcm.run(mvmva(0, LCM, V1, FC));
    // Only columns two and three remain: 10 * (2 + 3) = 50, against 60 with the first column
    // included.
    EXPECT_EQ(lcm.mac(1), 50);
    EXPECT_EQ(lcm.mac(2), 110);
    EXPECT_EQ(lcm.mac(3), 170);

    struct Case { const char *what; uint32_t rfc; int sf, lm; int16_t rt11, vx; uint32_t flag; };
    // The first row sets lm, yet -1 raises no flag: the dropped part is tested against
    // -0x8000..0x7FFF whatever lm says.
    const Case cases[] = {
        {"-1 is inside the fixed bounds", 0xFFFFFFFF, 1, 1, 0, 0, 0},
        {"-0x9000 clamps IR1 in the flag test only", 0xFFFF7000, 1, 0, 0, 0, 0x81000000},
        {"no sf: 8 * 4096 = 0x8000", 8, 0, 0, 0, 0, 0x81000000},
        {"first partial sum overflows 44 bits", 0x7FFFFFFF, 1, 0, 0x7FFF, 0x7FFF, 0xC1000000},
    };
    for (const Case &c : cases) {
        Gte g;
        g.ctrl(PSX_GTE_RFC, c.rfc).ctrl(PSX_GTE_RT11RT12, static_cast<uint16_t>(c.rt11)).vertex(0, c.vx, 0, 0);
        g.run(mvmva(c.sf, RT, V0, FC, c.lm));
        EXPECT_EQ(g.flag(), c.flag) << c.what;
        // Matrix columns two and three are zero here, so MAC1 must be 0 and the flags can come
        // only from the dropped part.
        EXPECT_EQ(g.mac(1), 0) << c.what;
        EXPECT_EQ(g.irv(1), 0) << c.what;
    }
}

TEST(Mvmva, TranslationOverflowsThePartialSum) {
    Gte g;
    g.ctrl(PSX_GTE_TRX, 0x7FFFFFFF).ctrl(PSX_GTE_RT11RT12, 0x7FFF).vertex(0, 0x7FFF, 0, 0).run(mvmva(1, RT, V0, TR));
    EXPECT_EQ(g.flag(), 0xC1000000u);
    // 0x7FFFFFFF * 0x1000 + 0x7FFF * 0x7FFF = 0x8003FFEF001, just past the positive 44-bit limit.
    // Shifted by 12 it leaves 0x8003FFEF, which is negative, so IR1 saturates at the low end
    // although the true sum is positive.
    EXPECT_EQ(g.d(PSX_GTE_MAC1), 0x8003FFEFu);
    EXPECT_EQ(g.irv(1), -0x8000);
}

TEST(Mvmva, WritesOnlyMacIrAndFlag) {
    Gte g;
    for (int r = 0; r < 32; ++r) {
        // Fills the record directly with nonzero words, so an unexpected write to a register
        // outside the skipped ranges can be seen.
        g.s.data[r] = static_cast<int32_t>(0x01020304u * (r + 1));
        g.s.ctrl[r] = static_cast<int32_t>(0x00010001u * (r + 1));
    }
    psx_gte_state before = g.s;
    g.run(mvmva(1, RT, V0, TR));
    for (int r = 0; r < 32; ++r) {
        if (r >= PSX_GTE_IR1 && r <= PSX_GTE_IR3)
            continue;
        if ((r >= PSX_GTE_MAC1 && r <= PSX_GTE_MAC3))
            continue;
        EXPECT_EQ(g.s.data[r], before.data[r]) << "data " << r;
        if (r != PSX_GTE_FLAG) {
            EXPECT_EQ(g.s.ctrl[r], before.ctrl[r]) << "control " << r;
        }
    }
}

} // namespace
