// The command frame and NCLIP, OP, SQR, AVSZ3, AVSZ4.
#include "gte_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the commands named here on small register setups and compares MAC, IR, OTZ and the whole
// FLAG word with fixed values. The table tests build a new Gte per row, load the inputs, run one
// command and then read the results, so no row depends on another. The Frame tests cover what the
// commands share: an unrecognised opcode leaves the record alone apart from FLAG, and FLAG bits do
// not carry over into a second command.
constexpr uint32_t NCLIP = 0x06, OP = 0x0C, SQR = 0x28, AVSZ3 = 0x2D, AVSZ4 = 0x2E;

TEST(Nclip, WindingValueAndMac0Flags) {
    struct Case { int16_t x0, y0, x1, y1, x2, y2; uint32_t command, mac0, flag; };
    // MAC0 is (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0): the first row gives 10 * 10 = 100,
    // and swapping two points negates it. The extreme rows reach plus and minus 65535 * 65535,
    // past 32 signed bits, so MAC0 keeps the low word and FLAG tells which way it overflowed.
    const Case cases[] = {
        {0, 0, 10, 0, 0, 10, NCLIP, 100, 0},
        {0, 0, 0, 10, 10, 0, NCLIP, static_cast<uint32_t>(-100), 0},
        {0, 0, 10, 0, 0, 10, 0x80406, 100, 0}, // sf and lm change nothing
        {-0x8000, -0x8000, 0x7FFF, -0x8000, -0x8000, 0x7FFF, NCLIP, 0xFFFE0001, 0x80010000},
        {-0x8000, -0x8000, -0x8000, 0x7FFF, 0x7FFF, -0x8000, NCLIP, 0x0001FFFF, 0x80008000},
    };
    for (const Case &c : cases) {
        Gte g;
        g.data(PSX_GTE_SXY0, Gte::sxy(c.x0, c.y0)).data(PSX_GTE_SXY1, Gte::sxy(c.x1, c.y1))
            .data(PSX_GTE_SXY2, Gte::sxy(c.x2, c.y2)).run(c.command);
        EXPECT_EQ(g.d(PSX_GTE_MAC0), c.mac0);
        EXPECT_EQ(g.flag(), c.flag);
    }
}

TEST(Avsz, AverageDepthClampsTheFullWidthProduct) {
    struct Case { uint32_t command, sz0, sz1, sz2, sz3, zsf; uint32_t mac0, otz, flag; };
    // MAC0 is ZSF times the depth sum, and OTZ is that product >> 12 held to 0..0xFFFF: 1365 *
    // 9000 = 12285000, which gives 2999. In the third row 0x7FFF * 0x2FFFD overflows though its
    // low word still looks positive, so overflow can't be judged from the sign of MAC0.
    const Case cases[] = {
        {AVSZ3, 0, 2000, 3000, 4000, 1365, 12285000, 2999, 0},
        {AVSZ4, 1000, 2000, 3000, 4000, 1024, 10240000, 2500, 0},
        {AVSZ3, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFB8003, 0xFFFF, 0x80050000},
        {AVSZ3, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF8000, 0x80018000, 0, 0x80048000},
        {AVSZ3, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, static_cast<uint32_t>(-196605), 0, 0x80040000},
        // Only the low halves count: SZ0 0xFFFF0001 is 1, ZSF4 0x11000 is 0x1000.
        {AVSZ4, 0xFFFF0001, 2, 3, 4, 0x11000, 40960, 10, 0},
        // 0x2001 * 0x3FFFC wraps to a negative MAC0, but OTZ follows the full product.
        {AVSZ4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x2001, 0x80037FFC, 0xFFFF, 0x80050000},
    };
    for (const Case &c : cases) {
        Gte g;
        g.data(PSX_GTE_SZ0, c.sz0).data(PSX_GTE_SZ1, c.sz1).data(PSX_GTE_SZ2, c.sz2).data(PSX_GTE_SZ3, c.sz3);
        g.ctrl(c.command == AVSZ3 ? PSX_GTE_ZSF3 : PSX_GTE_ZSF4, c.zsf).run(c.command);
        EXPECT_EQ(g.d(PSX_GTE_MAC0), c.mac0) << std::hex << c.zsf;
        EXPECT_EQ(g.d(PSX_GTE_OTZ), c.otz) << std::hex << c.zsf;
        EXPECT_EQ(g.flag(), c.flag) << std::hex << c.zsf;
    }
}

TEST(Op, CrossProductReadsEverythingFirst) {
    struct Case { uint32_t command; int32_t mac1, mac2, mac3, ir1, ir2, ir3; uint32_t flag; };
    // The expected values come from 300 - 200, 100 - 300 and 200 - 100. Without SF the matrix
    // factor 0x1000 stays in, so 100 becomes 0x64000 and the IRs saturate. LM raises their lower
    // bound to 0, which here changes only IR2.
    const Case cases[] = {
        {OP | SF, 100, -200, 100, 100, -200, 100, 0},
        {OP, 0x64000, -0xC8000, 0x64000, 0x7FFF, -0x8000, 0x7FFF, 0x81C00000},
        {OP | LM, 0x64000, -0xC8000, 0x64000, 0x7FFF, 0, 0x7FFF, 0x81C00000},
    };
    for (const Case &c : cases) {
        Gte g;
        g.identity_rt().ir(100, 200, 300).run(c.command);
        EXPECT_EQ(g.mac(1), c.mac1);
        EXPECT_EQ(g.mac(2), c.mac2);
        EXPECT_EQ(g.mac(3), c.mac3);
        EXPECT_EQ(g.irv(1), c.ir1);
        EXPECT_EQ(g.irv(2), c.ir2);
        EXPECT_EQ(g.irv(3), c.ir3);
        EXPECT_EQ(g.flag(), c.flag);
    }
    // Distinct diagonal entries: MAC2 = RT33 * IR1 - RT11 * IR3 uses IR1 as it was.
    Gte g;
    g.ctrl(PSX_GTE_RT11RT12, 2).ctrl(PSX_GTE_RT22RT23, 3).ctrl(PSX_GTE_RT33, 5).ir(7, 11, 13).run(OP);
    EXPECT_EQ(g.mac(1), 3 * 13 - 5 * 11);
    // MAC1 is -16 and goes to IR1 as well, so reading the new IR1 here would give 5 * -16 - 26 =
    // -106 instead of 9.
    EXPECT_EQ(g.mac(2), 5 * 7 - 2 * 13);
    EXPECT_EQ(g.mac(3), 2 * 11 - 3 * 7);
}

TEST(Sqr, SaturationThresholdsAndSummary) {
    struct Case { uint32_t command; int32_t in1, in2, in3, ir1, ir2, ir3; uint32_t flag; };
    // Inputs sit on both sides of the limit: 181 * 181 = 32761 fits and 182 * 182 = 33124 does
    // not. With SF, 11585 squared >> 12 is 32766 and 11586 squared >> 12 is 32772.
    const Case cases[] = {
        {SQR, 181, 182, -182, 32761, 0x7FFF, 0x7FFF, 0x80C00000},
        {SQR | SF, 11585, 11586, -11586, 32766, 0x7FFF, 0x7FFF, 0x80C00000},
        {SQR, 0, 0, 0x7FFF, 0, 0, 0x7FFF, 0x00400000}, // IR3 alone: no summary bit
        {SQR, 0x7FFF, 0, 0, 0x7FFF, 0, 0, 0x81000000},
        {SQR | SF, 256, -512, 0, 16, 64, 0, 0},
    };
    for (const Case &c : cases) {
        Gte g;
        g.ir(c.in1, c.in2, c.in3).run(c.command);
        EXPECT_EQ(g.irv(1), c.ir1) << c.in1;
        EXPECT_EQ(g.irv(2), c.ir2) << c.in2;
        EXPECT_EQ(g.irv(3), c.ir3) << c.in3;
        EXPECT_EQ(g.flag(), c.flag);
    }
}

TEST(Frame, UnrecognisedOpcodesOnlyClearFlag) {
    const uint32_t unrecognised[] = {0x00, 0x02, 0x05, 0x07, 0x0B, 0x0D, 0x0F, 0x15, 0x17, 0x1A, 0x1D,
                                     0x1F, 0x21, 0x27, 0x2B, 0x2C, 0x2F, 0x31, 0x3C, 0xFFFFFFC0 | 0x3C};
    for (const uint32_t op : unrecognised) {
        Gte g;
        // Using r + 1 keeps register 0 from being zero, and the odd multipliers give 32 different
        // words per bank, so a stray clear or move shows.
        for (int r = 0; r < 32; ++r) {
            g.s.data[r] = static_cast<int32_t>(0x9E3779B9u * (r + 1));
            g.s.ctrl[r] = static_cast<int32_t>(0x7F4A7C15u * (r + 1));
        }
        g.ctrl(PSX_GTE_FLAG, 0xFFFFFFFF);
        // Copied after the FLAG write, so it holds whatever that write stored.
        psx_gte_state before = g.s;
        g.run(op);
        before.ctrl[PSX_GTE_FLAG] = 0;
        EXPECT_EQ(std::memcmp(&before, &g.s, sizeof before), 0) << std::hex << op;
    }
}

TEST(Frame, FlagHoldsOnlyTheLastCommandsBits) {
    Gte g;
    g.ir(0x7FFF, 0, 0).run(SQR);
    EXPECT_EQ(g.flag(), 0x81000000u);
    g.ir(1, 1, 1).run(SQR);
    EXPECT_EQ(g.flag(), 0u);
}

} // namespace
