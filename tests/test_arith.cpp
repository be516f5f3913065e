// The accumulator rules (set_mac_ir, row_dot) and the colour FIFO steps,
// driven directly through the internal header.
#include "gte_fixture.h"
#include "psx/private/gte_arith.h"

#include <gtest/gtest.h>

namespace {

using namespace psx::gte;

// Calls the arithmetic helpers directly on zeroed psx_gte_state records and checks exact register
// and FLAG values, with no command word in between. The helpers work on one shared record: row_dot
// builds a wide sum, set_mac_ir reduces such a sum to MACn and IRn, and the colour steps end by
// pushing MAC1-MAC3 into the colour FIFO. FLAG gathers across calls on the same record, so a check
// for a clean FLAG needs a new record or no earlier overflow. The flags seen here lack the summary
// bit 31 that a whole command adds.
struct MacIrCase {
    int n;
    int64_t value;
    int shift;
    int lm;
    uint32_t mac;
    int32_t ir;
    uint32_t flag;
};

// The 44-bit test comes before the shift, and IR is clamped from MAC after its cut to 32 bits. For
// 2^43 with shift 12, the sum wraps, MAC2 becomes 0x80000000 and IR2 -0x8000, so MAC2_POS and
// IR2_SAT give 0x20800000.
TEST(SetMacIr, BoundsTruncationShiftAndClamp) {
    const MacIrCase cases[] = {
        {2, 0x7FFFFFFFFFF, 0, 0, 0xFFFFFFFF, -1, 0},                         // low 32 bits
        {2, 0x7FFFFFFFFFF, 12, 0, 0x7FFFFFFF, 0x7FFF, FLAG_IR2_SAT},         // bound itself
        {2, 0x80000000000, 12, 0, 0x80000000, -0x8000, 0x20800000},           // wraps to -2^43
        {2, 0x80000000000, 0, 0, 0, 0, FLAG_MAC2_POS},
        {2, -0x80000000000, 12, 0, 0x80000000, -0x8000, FLAG_IR2_SAT},        // lower bound allowed
        {2, -0x80000000001, 12, 0, 0x7FFFFFFF, 0x7FFF, 0x04800000},           // wraps to 2^43 - 1
        {1, (int64_t{1} << 32) + 5, 0, 0, 5, 5, 0},                           // clamp sees the wrap
        {1, int64_t{1} << 31, 0, 0, 0x80000000, -0x8000, FLAG_IR1_SAT},
        {1, int64_t{1} << 31, 0, 1, 0x80000000, 0, FLAG_IR1_SAT},
        {1, -1, 12, 0, 0xFFFFFFFF, -1, 0},                                    // shift rounds down
        {1, -1, 12, 1, 0xFFFFFFFF, 0, FLAG_IR1_SAT},
        {3, 0x8000, 0, 0, 0x8000, 0x7FFF, FLAG_IR3_SAT},
    };
    for (const MacIrCase &c : cases) {
        psx_gte_state s{};
        set_mac_ir(s, c.n, c.value, c.shift, c.lm);
        EXPECT_EQ(static_cast<uint32_t>(s.data[MAC0 + c.n]), c.mac) << std::hex << c.value;
        EXPECT_EQ(s.data[IR0 + c.n], c.ir) << std::hex << c.value;
        EXPECT_EQ(flag_of(s), c.flag) << std::hex << c.value;
    }
}

TEST(SetMacIr, OnlyOrsIntoFlag) {
    psx_gte_state s{};
    // A flag of another stage is planted first: a helper that assigned FLAG instead of ORing into
    // it would lose this bit.
    s.ctrl[FLAG] = static_cast<int32_t>(FLAG_SX2_SAT);
    set_mac_ir(s, 1, 0, 0, 0);
    EXPECT_EQ(flag_of(s), FLAG_SX2_SAT);
}

TEST(RowDot, EachPartialSumIsTested) {
    // This is 0x7FFFFFFF000, just 4096 below the 2^43 bound, so a single product of 0x7FFF *
    // 0x7FFF = 0x3FFF0001 crosses it.
    const int64_t base = int64_t{0x7FFFFFFF} * 4096;
    psx_gte_state s{};
    // The first partial sum overflows upward and wraps.
    const int64_t r1 = row_dot(s, 1, base, 0x7FFF, 0, 0, 0x7FFF, 0, 0);
    // 0x7FFFFFFF000 + 0x3FFF0001 = 0x8003FFEF001; taking off 2^44 leaves this negative sum.
    EXPECT_EQ(r1, -0x7FFC0010FFF);
    EXPECT_EQ(flag_of(s), FLAG_MAC1_POS);
    // The wrapped sum is in range again, so this call adds IR1_SAT only; MAC1_POS survives from
    // row_dot.
    set_mac_ir(s, 1, r1, 12, 0);
    EXPECT_EQ(static_cast<uint32_t>(s.data[MAC1]), 0x8003FFEFu);
    EXPECT_EQ(s.data[IR1], -0x8000);
    EXPECT_EQ(flag_of(s), FLAG_MAC1_POS | FLAG_IR1_SAT);

    // Up first, then below the lower bound: one row raises both flags.
    psx_gte_state t{};
    // After the upward wrap, adding -0x3FFF8000 gives -0x80000008FFF, below -2^43, which wraps to
    // 0x7FFFFFF7001. The third product brings that to 0x7FFBFFFF001. A test of the final sum alone
    // would raise neither flag.
    EXPECT_EQ(row_dot(t, 2, base, 0x7FFF, -0x8000, -0x8000, 0x7FFF, 0x7FFF, 0x7FFF), 0x7FFBFFFF001);
    EXPECT_EQ(flag_of(t), 0x24000000u);

    // The returned sum is the plain sum truncated to 44 bits, and in bounds no flag rises.
    psx_gte_state u{};
    EXPECT_EQ(row_dot(u, 3, -4096 * 5, 3, -4, 5, 100, 200, -300), -4096 * 5 + 300 - 800 - 1500);
    EXPECT_EQ(flag_of(u), 0u);
}

TEST(PushColor, ChannelClampAndCodeByte) {
    struct Case { int32_t mac; uint32_t channel; bool flagged; };
    // A channel is MAC shifted right by 4, then clamped to 0-255: 4095 gives 255 unflagged, 4096
    // gives 256 and saturates. The shift keeps the sign, so -1 clamps to 0 with a flag.
    const Case cases[] = {
        {-1, 0, true}, {0, 0, false}, {15, 0, false}, {16, 1, false}, {4095, 255, false},
        {4096, 255, true}, {INT32_MAX, 255, true}, {INT32_MIN, 0, true},
    };
    for (int n = 1; n <= 3; ++n) {
        for (const Case &c : cases) {
            psx_gte_state s{};
            s.data[RGBC] = static_cast<int32_t>(0xAB000000u);
            s.data[RGB1] = static_cast<int32_t>(0x11223344u);
            s.data[RGB2] = static_cast<int32_t>(0x55667788u);
            s.data[MAC0 + n] = c.mac;
            push_color(s);
            const uint32_t rgb2 = static_cast<uint32_t>(s.data[RGB2]);
            EXPECT_EQ((rgb2 >> (8 * (n - 1))) & 0xFF, c.channel) << n << " " << c.mac;
            EXPECT_EQ(rgb2 & 0xFF000000u, 0xAB000000u);
            EXPECT_EQ(flag_of(s), c.flagged ? FLAG_COLOR_SAT[n] : 0u) << n << " " << c.mac;
            EXPECT_EQ(static_cast<uint32_t>(s.data[RGB0]), 0x11223344u) << "entries move with their code bytes";
            EXPECT_EQ(static_cast<uint32_t>(s.data[RGB1]), 0x55667788u);
        }
    }
}

TEST(Interpolate, FirstPassIgnoresLmAndIr0Selects) {
    psx_gte_state s{};
    s.ctrl[RFC] = 2048;
    s.ctrl[GFC] = 1024;
    s.ctrl[BFC] = 0;
    const int64_t p = 256 * 4096;

    // IR0 = 0: the second pass gives P shifted, whatever the first pass left.
    s.data[IR0] = 0;
    // P is 256 after the shift, so channel 3's first pass is 0 - 256 = -256. FLAG stays 0 although
    // lm is set, which shows that pass does not clamp at 0.
    interpolate(s, p, p, p, 12, 1);
    EXPECT_EQ(s.data[MAC1], 256);
    EXPECT_EQ(s.data[IR3], 256);
    EXPECT_EQ(static_cast<uint32_t>(s.data[RGB2]), 0x101010u);
    EXPECT_EQ(flag_of(s), 0u);

    s.data[IR0] = 4096;
    // IR0 = 4096 is a full step to the far colour: 256 + (2048 - 256) = 2048 in channel 1.
    interpolate(s, p, p, p, 12, 0);
    EXPECT_EQ(s.data[MAC1], 2048);
    EXPECT_EQ(s.data[MAC2], 1024);
    EXPECT_EQ(s.data[MAC3], 0);
    EXPECT_EQ(static_cast<uint32_t>(s.data[RGB2]), 0x004080u);
    EXPECT_EQ(static_cast<uint32_t>(s.data[RGB1]), 0x101010u);
    EXPECT_EQ(flag_of(s), 0u);

    // The first pass's negative IR3 (FC3 - P3 = -4352) reaches the second pass
    // even with lm set; only the second pass clamps IR3 to 0.
    s.data[IR0] = 2048;
    s.ctrl[BFC] = -4096;
    interpolate(s, p, p, p, 12, 1);
    // This is -1920. Had lm cut the first pass's -4352 to 0, MAC3 would be 256.
    EXPECT_EQ(s.data[MAC3], (256 * 4096 + 2048 * (-4096 - 256)) >> 12);
    EXPECT_EQ(s.data[IR3], 0) << "the second pass applies lm";
    EXPECT_EQ(flag_of(s) & FLAG_IR3_SAT, FLAG_IR3_SAT);
}

TEST(ColorStepCc, ClampsInlineWithoutMacFlags) {
    psx_gte_state s{};
    s.data[RGBC] = 0x00FFFFFF;
    s.data[IR1] = -100;
    s.data[IR2] = 4096;
    s.data[IR3] = 4;
    // With shift 0 the products stay 16 times colour x IR. Blue gives 255 * 4 * 16 = 16320, which
    // fits IR3 but is 1020 after the colour shift, so only its colour flag rises.
    color_step_cc(s, 0, 1);
    EXPECT_EQ(s.data[MAC1], 255 * -100 * 16) << "MAC keeps the negative product";
    EXPECT_EQ(s.data[IR1], 0);
    EXPECT_EQ(s.data[MAC2], 16711680);
    EXPECT_EQ(s.data[IR2], 0x7FFF);
    EXPECT_EQ(s.data[IR3], 255 * 4 * 16);
    EXPECT_EQ(static_cast<uint32_t>(s.data[RGB2]), 0xFFFF00u);
    EXPECT_EQ(flag_of(s), FLAG_IR1_SAT | FLAG_IR2_SAT | FLAG_COLOR_R_SAT | FLAG_COLOR_G_SAT | FLAG_COLOR_B_SAT);
}

} // namespace
