// The lighting and colour commands.
#include "gte_fixture.h"

#include <gtest/gtest.h>

namespace {

// Bare opcodes; the tests OR in SF, which shifts results right by 12, and LM, which raises the
// lower clamp of IR1-IR3 to 0.
constexpr uint32_t DPCS = 0x10, INTPL = 0x11, CDP = 0x14, NCDT = 0x16, NCCT = 0x3F, CC = 0x1C, NCS = 0x1E,
                   NCT = 0x20, DPCT = 0x2A, GPF = 0x3D, GPL = 0x3E, NCCS = 0x1B, NCDS = 0x13, DCPL = 0x29;

// Red is the lowest byte and the code the highest: rgb(1, 2, 3, 0x20) is 0x20030201. Components
// are not masked, so a value above 255 would spill into the next one.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t code = 0) { return code << 24 | b << 16 | g << 8 | r; }

// 4096 on the diagonal of the five words at `base`, 0 elsewhere.
Gte &diagonal(Gte &g, int base) {
    // A matrix is packed two 16-bit entries to a word, low half first, so the diagonal falls in
    // the low halves of words 0, 2 and 4. 0x1000 is 1.0 with 12 fraction bits, which makes this
    // the identity.
    return g.ctrl(base, 0x1000).ctrl(base + 1, 0).ctrl(base + 2, 0x1000).ctrl(base + 3, 0).ctrl(base + 4, 0x1000);
}

// Expects IR1-IR3 to equal MAC1-MAC3, so it suits only results that no IR clamp changes.
void expect_mac_ir(const Gte &g, int32_t a, int32_t b, int32_t c, const char *what) {
    EXPECT_EQ(g.mac(1), a) << what;
    EXPECT_EQ(g.mac(2), b) << what;
    EXPECT_EQ(g.mac(3), c) << what;
    EXPECT_EQ(g.irv(1), a) << what;
    EXPECT_EQ(g.irv(2), b) << what;
    EXPECT_EQ(g.irv(3), c) << what;
}

// Each LLM entry pairs with one vertex component: L12 with VY, L13 with VZ, L21 with VX.
TEST(Lighting, LightMatrixPairsWithVertexComponents) {
    // word puts 1.0 in one half of reg, n is the row that entry belongs to, and value is the
    // vertex component it should pick out of (800, 1600, 3200).
    struct Case { int reg; uint32_t word; int n; int32_t value; };
    const Case cases[] = {
        {PSX_GTE_L11L12, 0x10000000, 1, 1600},
        {PSX_GTE_L13L21, 0x00001000, 1, 3200},
        {PSX_GTE_L13L21, 0x10000000, 2, 800},
        {PSX_GTE_L31L32, 0x10000000, 3, 1600},
        {PSX_GTE_L33, 0x00001000, 3, 3200},
    };
    for (const Case &c : cases) {
        Gte g;
        diagonal(g, PSX_GTE_LR1LR2).vertex(0, 800, 1600, 3200).ctrl(c.reg, c.word).run(NCS | SF);
        EXPECT_EQ(g.mac(c.n), c.value) << c.reg;
        EXPECT_EQ(g.irv(c.n), c.value) << c.reg;
    }
}

// Every LLM entry and vertex component -0x8000: each row sums to 3 * 2^30,
// which the 44-bit test lets through. With LCM the identity, light_step2
// carries step 1's IR on to MAC, so MAC shows what step 1 clamped.
TEST(Lighting, LightStep1SumRaisesNoMacFlag) {
    // Unshifted, 3 * 2^30 reads as negative in 32 bits, so IR clamps to -0x8000 and step 2 gives
    // -0x8000 * 0x1000. With SF the sum becomes 786432, IR clamps to 0x7FFF, and step 2 returns
    // just that.
    struct Case { uint32_t command; int32_t mac1; };
    for (const Case &c : {Case{NCS, -0x8000 * 0x1000}, Case{NCS | SF, 0x7FFF}}) {
        Gte g;
        for (int r = PSX_GTE_L11L12; r <= PSX_GTE_L33; ++r)
            g.ctrl(r, 0x80008000);
        diagonal(g, PSX_GTE_LR1LR2).vertex(0, -0x8000, -0x8000, -0x8000).run(c.command);
        EXPECT_EQ(g.mac(1), c.mac1);
        EXPECT_EQ(g.flag() & 0x7E000000u, 0u) << "no MAC flag";
        EXPECT_EQ(g.flag() & 0x01C00000u, 0x01C00000u) << "IR1-IR3 clamped";
    }
}

TEST(Lighting, NctLeavesTheThreeColoursInOrder) {
    Gte g;
    diagonal(g, PSX_GTE_L11L12);
    // Each vertex lights one channel: 1600 / 16 = 100. The first colour ends in RGB0 because each
    // result pushes the earlier ones down the FIFO.
    diagonal(g, PSX_GTE_LR1LR2).vertex(0, 1600, 0, 0).vertex(1, 0, 1600, 0).vertex(2, 0, 0, 1600).run(NCT | SF);
    EXPECT_EQ(g.d(PSX_GTE_RGB0), rgb(100, 0, 0));
    EXPECT_EQ(g.d(PSX_GTE_RGB1), rgb(0, 100, 0));
    EXPECT_EQ(g.d(PSX_GTE_RGB2), rgb(0, 0, 100));
    expect_mac_ir(g, 0, 0, 1600, "NCT");
    EXPECT_EQ(g.flag(), 0u);
}

// The three-vertex commands equal their one-vertex forms run on each vertex in turn.
TEST(Lighting, ThreeVertexFormsChainPerVertex) {
    const std::pair<uint32_t, uint32_t> pairs[] = {{NCT, NCS}, {NCCT, NCCS}, {NCDT, NCDS}};
    for (const auto &[triple, single] : pairs) {
        Gte g;
        for (int r = PSX_GTE_L11L12; r <= PSX_GTE_LB3; ++r)
            g.ctrl(r, 0x07000300u + 0x00110013u * static_cast<uint32_t>(r));
        g.ctrl(PSX_GTE_RFC, 300).ctrl(PSX_GTE_GFC, 200).ctrl(PSX_GTE_BFC, 100).data(PSX_GTE_IR0, 0x800);
        g.data(PSX_GTE_RGBC, rgb(200, 100, 50, 0x3C));
        g.vertex(0, 100, -200, 300).vertex(1, -400, 500, 60).vertex(2, 700, 80, -900);
        // Copied before the run, so both sides start from the same registers and colour FIFO.
        Gte one = g;
        g.run(triple | SF);
        for (int v = 0; v < 3; ++v) {
            // Vertex v sits in data registers 2v and 2v + 1. The one-vertex form reads only V0, so
            // each vertex is moved there in turn.
            one.data(PSX_GTE_VXY0, g.d(2 * v)).data(PSX_GTE_VZ0, g.d(2 * v + 1)).run(single | SF);
        }
        for (int r = PSX_GTE_RGB0; r <= PSX_GTE_MAC3; ++r)
            EXPECT_EQ(g.d(r), one.d(r)) << std::hex << triple << " data " << std::dec << r;
        for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
            EXPECT_EQ(g.d(r), one.d(r)) << std::hex << triple;
    }
}

TEST(Color, LightStep2ReadsIrOnce) {
    Gte g;
    // LR1 and LG1 both multiply IR1. Step 2 gives 100 + 800 = 900 and 800, and the colour scales
    // these by 255/256 to 896 and 796. Were IR1 overwritten between rows, the second would be 896
    // as well.
    g.ctrl(PSX_GTE_RBK, 100).ctrl(PSX_GTE_LR1LR2, 0x1000).ctrl(PSX_GTE_LR3LG1, 0x10000000).ctrl(PSX_GTE_LB3, 0x1000);
    g.ir(800, 0, 0).data(PSX_GTE_RGBC, rgb(255, 255, 255)).run(CC | SF);
    expect_mac_ir(g, 896, 796, 0, "CC");
    EXPECT_EQ(g.flag(), 0u);
}

TEST(Color, CdpInterpolatesTowardFarColour) {
    Gte g;
    diagonal(g, PSX_GTE_LR1LR2).ir(2048, 2048, 2048).data(PSX_GTE_RGBC, rgb(128, 128, 128, 0x20));
    // The lit colour is 1024 in each channel and IR0 = 2048 goes halfway to (0, 0, 4096): 512, 512
    // and 1024 + 3072 / 2 = 2560.
    g.ctrl(PSX_GTE_BFC, 4096).data(PSX_GTE_IR0, 2048).run(CDP | SF);
    expect_mac_ir(g, 512, 512, 2560, "CDP");
    EXPECT_EQ(g.d(PSX_GTE_RGB2), rgb(32, 32, 160, 0x20));
}

TEST(Color, DpcsAndDcpl) {
    struct Case { int32_t ir0; int32_t m1, m2, m3; };
    // The colour enters as 2048, 1024, 512. IR0 = 4096 lands on the far colour; 2048 stops
    // halfway, as (2048 + 1000) / 2 = 1524.
    for (const Case &c : {Case{4096, 1000, 2000, 3000}, Case{2048, 1524, 1512, 1756}}) {
        Gte g;
        g.data(PSX_GTE_RGBC, rgb(128, 64, 32)).ctrl(PSX_GTE_RFC, 1000).ctrl(PSX_GTE_GFC, 2000)
            .ctrl(PSX_GTE_BFC, 3000).data(PSX_GTE_IR0, static_cast<uint32_t>(c.ir0)).run(DPCS | SF);
        EXPECT_EQ(g.mac(1), c.m1);
        EXPECT_EQ(g.mac(2), c.m2);
        EXPECT_EQ(g.mac(3), c.m3);
        if (c.ir0 == 4096) {
            EXPECT_EQ(g.d(PSX_GTE_RGB2), rgb(62, 125, 187));
        }
    }
    // DCPL is colour x IR, depth-cued: IR0 = 0 leaves the products shifted.
    Gte d;
    d.data(PSX_GTE_RGBC, rgb(10, 20, 30)).ir(256, 512, -256).run(DCPL | SF);
    expect_mac_ir(d, 10, 40, -30, "DCPL");
}

TEST(Color, DpctReadsRgb0AfreshEachPass) {
    Gte g;
    // Each pass takes RGB0 and pushes its result, bringing the next colour to RGB0. After three
    // passes the colours are back in order, with the code of RGBC; a single read would leave (3,
    // 2, 1) three times.
    g.data(PSX_GTE_RGBC, rgb(0, 0, 0, 0x44)).data(PSX_GTE_RGB0, rgb(3, 2, 1, 0x11))
        .data(PSX_GTE_RGB1, rgb(6, 5, 4, 0x22)).data(PSX_GTE_RGB2, rgb(9, 8, 7, 0x33)).run(DPCT | SF);
    EXPECT_EQ(g.d(PSX_GTE_RGB0), rgb(3, 2, 1, 0x44));
    EXPECT_EQ(g.d(PSX_GTE_RGB1), rgb(6, 5, 4, 0x44));
    EXPECT_EQ(g.d(PSX_GTE_RGB2), rgb(9, 8, 7, 0x44));
    expect_mac_ir(g, 144, 128, 112, "DPCT");
}

TEST(Color, IntplMovesIrTowardFarColour) {
    Gte g;
    // At IR0 = 4096 the starting IR drops out and the far colour remains; its bytes are 2048 / 16
    // = 0x80 and 1024 / 16 = 0x40.
    g.ctrl(PSX_GTE_RFC, 2048).ctrl(PSX_GTE_GFC, 1024).ir(256, 256, 256).data(PSX_GTE_IR0, 4096).run(INTPL | SF);
    expect_mac_ir(g, 2048, 1024, 0, "INTPL");
    EXPECT_EQ(g.d(PSX_GTE_RGB2), 0x004080u);
}

TEST(Color, GpfAndGpl) {
    // The inputs start at mac1, the expected MACs at out1. irout3 is separate because IR3 may
    // clamp where MAC3 does not: with LM, -2048 stays in MAC3 while IR3 becomes 0 and FLAG gains
    // bit 22.
    struct Case { uint32_t command; int32_t mac1, mac2, mac3, ir0, ir1, ir2, ir3; int32_t out1, out2, out3;
                  int32_t irout3; uint32_t rgb2; uint32_t flag; };
    const Case cases[] = {
        {GPF | SF, 0, 0, 0, 2048, 4096, 32767, -4096, 2048, 16383, -2048, -2048, rgb(128, 255, 0), 0x00180000},
        {GPF | SF | LM, 0, 0, 0, 2048, 4096, 32767, -4096, 2048, 16383, -2048, 0, rgb(128, 255, 0), 0x00580000},
        {GPL, 100, 200, 300, 2, 10, 20, 30, 120, 240, 360, 360, rgb(7, 15, 22), 0},
        // MAC1 near 2^31 widened by 12 bits overflows the 44-bit bound.
        {GPL | SF, INT32_MAX, 16, -5, 4096, 4096, 4096, 4096, -2147479553, 4112, 4091, 4091, rgb(0, 255, 255),
         0xC1300000},
        // The three sums and the three IRs are each tested at once: one channel out flags that channel alone.
        {GPL | SF, 16, -5, INT32_MIN, 4096, 4096, -4096, -4096, 4112, -4101, 2147479552, 32767, rgb(255, 0, 255),
         0x82780000},
        {GPF | SF, 0, 0, 0, 32767, 0, -32768, 0, 0, -262136, 0, 0, rgb(0, 0, 0), 0x80900000},
    };
    for (const Case &c : cases) {
        Gte g;
        g.data(PSX_GTE_MAC1, static_cast<uint32_t>(c.mac1)).data(PSX_GTE_MAC2, static_cast<uint32_t>(c.mac2))
            .data(PSX_GTE_MAC3, static_cast<uint32_t>(c.mac3)).data(PSX_GTE_IR0, static_cast<uint32_t>(c.ir0))
            .ir(c.ir1, c.ir2, c.ir3).run(c.command);
        EXPECT_EQ(g.mac(1), c.out1);
        EXPECT_EQ(g.mac(2), c.out2);
        EXPECT_EQ(g.mac(3), c.out3);
        EXPECT_EQ(g.irv(3), c.irout3);
        EXPECT_EQ(g.d(PSX_GTE_RGB2), c.rgb2);
        // Compares the whole word, so a stray flag fails as well as a missing one.
        EXPECT_EQ(g.flag(), c.flag) << std::hex << c.command;
    }
}

TEST(Color, CcKeepsOverflowFlagsOfTheLightStep) {
    Gte g;
    // The back colour shifted by 12 plus 4096 * 0x1000 passes 2^43 and sets MAC1's positive
    // overflow bit; the wrapped value is negative, so IR1 clamps too. The black RGBC then makes
    // every product 0, yet both flags must remain.
    g.ctrl(PSX_GTE_RBK, 0x7FFFFFFF).ctrl(PSX_GTE_LR1LR2, 0x1000).ir(4096, 0, 0).run(CC | SF);
    expect_mac_ir(g, 0, 0, 0, "CC");
    EXPECT_EQ(g.d(PSX_GTE_RGB2), 0u);
    EXPECT_EQ(g.flag(), 0x81000000u | 0x40000000u);
}

} // namespace
