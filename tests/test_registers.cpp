// The register interface: 16-bit views, special reads and writes, reset,
// out-of-range register numbers.
#include "gte_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// One row of the table test below. The flag picks a control or a data register; the written word
// must stay whole in the record, while the read gives the extended view.
struct View {
    bool control;
    int reg;
    uint32_t written;
    uint32_t read;
};

// Every register's read view of a value with both halves significant.
TEST(Registers, EveryRegisterShowsItsView) {
    const uint32_t v = 0x1234F678; // bit 15 set: sign- and zero-extension differ
    for (int r = 0; r < 32; ++r) {
        // A new record for each register, because some writes reach others: IRGB sets IR1-IR3 and
        // SXYP moves the screen FIFO.
        Gte g;
        g.data(r, v);
        uint32_t expected = v;
        switch (r) {
        case PSX_GTE_VZ0: case PSX_GTE_VZ1: case PSX_GTE_VZ2:
        case PSX_GTE_IR0: case PSX_GTE_IR1: case PSX_GTE_IR2: case PSX_GTE_IR3:
            expected = 0xFFFFF678; break;
        case PSX_GTE_OTZ: case PSX_GTE_SZ0: case PSX_GTE_SZ1: case PSX_GTE_SZ2: case PSX_GTE_SZ3:
            expected = 0xF678; break;
        case PSX_GTE_IRGB: expected = 0x7678 & 0x7FFF; break; // IR1-IR3 = 0xC00, 0x980, 0xE80
        // ORGB is packed from IR1-IR3, all 0 here. LZCR reads 0, not 32, although LZCS is 0: the
        // count appears only once LZCS has been written.
        case PSX_GTE_ORGB: case PSX_GTE_LZCR: expected = 0; break;
        case PSX_GTE_LZCS: expected = v; break;
        default: break;
        }
        EXPECT_EQ(g.d(r), expected) << "data " << r;
    }
    for (int r = 0; r < 32; ++r) {
        Gte g;
        g.ctrl(r, v);
        uint32_t expected = v;
        switch (r) {
        // Single 16-bit control registers are all sign-extended on reading, even H, which the
        // division takes as unsigned.
        case PSX_GTE_RT33: case PSX_GTE_L33: case PSX_GTE_LB3: case PSX_GTE_H:
        case PSX_GTE_DQA: case PSX_GTE_ZSF3: case PSX_GTE_ZSF4:
            expected = 0xFFFFF678; break;
        // The low 12 bits are dropped and bit 31 is derived from the error bits; bit 28 alone
        // would set it here.
        case PSX_GTE_FLAG: expected = 0x1234F000 | PSX_GTE_FLAG_ERROR; break;
        default: break;
        }
        EXPECT_EQ(g.c(r), expected) << "control " << r;
    }
}

TEST(Registers, SixteenBitRegistersKeepTheirUpperBits) {
    // The same low half reads differently by register: 0x8000 is zero-extended in SZ1 and
    // sign-extended in VZ0 and RT33. RT31RT32 holds two values, so its word comes back unchanged.
    const View cases[] = {
        {false, PSX_GTE_SZ1, 0xFFFF8000, 0x00008000},
        {false, PSX_GTE_VZ0, 0x00008000, 0xFFFF8000},
        {true, PSX_GTE_RT33, 0x00018000, 0xFFFF8000},
        {true, PSX_GTE_RT31RT32, 0x00018000, 0x00018000},
        {true, PSX_GTE_H, 0x12348000, 0xFFFF8000},
        {true, PSX_GTE_H, 0xFFFF, 0xFFFFFFFF},
    };
    for (const View &c : cases) {
        Gte g;
        if (c.control) {
            g.ctrl(c.reg, c.written);
            EXPECT_EQ(g.c(c.reg), c.read) << c.reg;
            EXPECT_EQ(static_cast<uint32_t>(g.s.ctrl[c.reg]), c.written) << "the word keeps the value";
        } else {
            g.data(c.reg, c.written);
            EXPECT_EQ(g.d(c.reg), c.read) << c.reg;
            EXPECT_EQ(static_cast<uint32_t>(g.s.data[c.reg]), c.written) << "the word keeps the value";
        }
    }
}

// Counts nothing: only its address is used, to see that a reset leaves the hook pointer alone.
void count_calls(int32_t, int32_t, int32_t, int32_t, int32_t) {}

TEST(Registers, ResetClearsEveryWordAndKeepsTheHook) {
    Gte g;
    // Fills each word with a nonzero pattern first, so that a word the reset skipped would show.
    std::memset(&g.s, 0xA5, sizeof g.s);
    psx_gte_vertex_hook = count_calls;
    psx_gte_reset(&g.s);
    EXPECT_EQ(psx_gte_vertex_hook, &count_calls);
    // The hook is global to the process; left installed, it would be called by commands in later
    // tests.
    psx_gte_vertex_hook = nullptr;
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(g.s.data[r], 0);
        EXPECT_EQ(g.s.ctrl[r], 0);
        EXPECT_EQ(g.d(r), 0u) << "data " << r;
        EXPECT_EQ(g.c(r), 0u) << "control " << r;
    }
}

// Counts the run of bits from bit 31 down that equal bit 31, that bit included. For 0xF00 the
// highest set bit is 11, so bits 31-12 give 20; a word of all zeros or all ones gives 32.
TEST(Registers, LzcsCountsLeadingBitsEqualToTheSign) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 32}, {0xFFFFFFFF, 32}, {1, 31}, {0xFFFFFFFE, 31}, {0xF00, 20},
        {0xFFFF0000, 16}, {0x40000000, 1}, {0x7FFFFFFF, 1}, {0x80000000, 1},
    };
    for (const auto &[lzcs, lzcr] : cases) {
        Gte g;
        g.data(PSX_GTE_LZCS, lzcs);
        EXPECT_EQ(g.d(PSX_GTE_LZCR), lzcr) << std::hex << lzcs;
        EXPECT_EQ(g.d(PSX_GTE_LZCS), lzcs);
    }
}

// Each 5-bit field becomes an IR value times 128. In 0x7E01 red is 1, green 16 and blue 31, giving
// 0x80, 0x800 and 0xF80. Bit 15 belongs to no field, so 0x8000 sets all three to 0.
TEST(Registers, IrgbWriteSetsIrAndReadsBackPacked) {
    struct Case { uint32_t written; int32_t ir1, ir2, ir3; uint32_t read; };
    const Case cases[] = {
        {0x7E01, 0x80, 0x800, 0xF80, 0x7E01},
        {0xFFFF, 0xF80, 0xF80, 0xF80, 0x7FFF},
        {0xFFFFFFFF, 0xF80, 0xF80, 0xF80, 0x7FFF},
        {0x8000, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Gte g;
        g.data(PSX_GTE_IRGB, c.written);
        EXPECT_EQ(g.irv(1), c.ir1);
        EXPECT_EQ(g.irv(2), c.ir2);
        EXPECT_EQ(g.irv(3), c.ir3);
        EXPECT_EQ(g.d(PSX_GTE_IRGB), c.read);
        EXPECT_EQ(g.d(PSX_GTE_ORGB), c.read);
        // Unlike the 16-bit registers, which store the written word whole, IRGB stores only its 15
        // colour bits.
        EXPECT_EQ(g.s.data[PSX_GTE_IRGB], static_cast<int32_t>(c.written & 0x7FFF));
    }
}

// Negative values give 0 and quotients above 31 give 31. The rows sit on both sides of each step:
// 0x7F / 128 is 0 and 0x80 / 128 is 1, 0xF7F still gives 30, and 0x1000 would be 32.
TEST(Registers, OrgbPacksIrDividedBy128AndClamped) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xFFFF, 0}, {0x7F, 0}, {0x80, 1}, {0xF7F, 30}, {0xF80, 31}, {0x1000, 31}, {0x7FFF, 31},
        {0x10080, 1}, // only bits 0-15 count
    };
    for (const auto &[ir1, orgb] : cases) {
        Gte g;
        g.data(PSX_GTE_IR1, ir1);
        EXPECT_EQ(g.d(PSX_GTE_ORGB), orgb) << std::hex << ir1;
    }
    Gte g;
    g.ir(0, 0x80, 0x7FFF); // green 1, blue 31
    EXPECT_EQ(g.d(PSX_GTE_ORGB), (1u << 5) | (31u << 10));
}

// A write to SXYP moves SXY1 to SXY0 and SXY2 to SXY1, then puts the value in SXY2; the old SXY0
// is lost. Reading SXYP shows SXY2.
TEST(Registers, SxypPushesTheScreenFifo) {
    Gte g;
    g.data(PSX_GTE_SXY0, 0x11111111).data(PSX_GTE_SXY1, 0x22222222).data(PSX_GTE_SXY2, 0x33333333);
    g.data(PSX_GTE_SXYP, 0x70003);
    EXPECT_EQ(g.d(PSX_GTE_SXY0), 0x22222222u);
    EXPECT_EQ(g.d(PSX_GTE_SXY1), 0x33333333u);
    EXPECT_EQ(g.d(PSX_GTE_SXY2), 0x70003u);
    EXPECT_EQ(g.d(PSX_GTE_SXYP), 0x70003u);
    EXPECT_EQ(g.s.data[PSX_GTE_SXYP], 0) << "the SXYP word itself is never written";
}

// Bit 31 can't be written directly: 0x80000000 reads back 0. Bits 22, 19 and 12 stand without
// raising it, while bit 13 raises it, so 0x2000 reads 0x80002000.
TEST(Registers, FlagWriteDropsLowBitsAndDerivesTheSummary) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xFFFFFFFF, 0xFFFFF000}, {0x80000000, 0}, {0x00400000, 0x00400000},
        {0x00080000, 0x00080000}, {0x00001FFF, 0x00001000}, {0x00002000, 0x80002000},
    };
    for (const auto &[written, read] : cases) {
        Gte g;
        g.ctrl(PSX_GTE_FLAG, written);
        EXPECT_EQ(g.flag(), read) << std::hex << written;
    }
}

TEST(Registers, ReadOnlyWritesChangeNothing) {
    Gte g;
    // Gives both read-only registers a nonzero value, a count of 20 and a red of 1, so the record
    // compared has sources and results that a stray write could disturb.
    g.data(PSX_GTE_LZCS, 0xF00).data(PSX_GTE_IR1, 0x80);
    const psx_gte_state before = g.s;
    g.data(PSX_GTE_ORGB, 0xFFFFFFFF).data(PSX_GTE_LZCR, 0xFFFFFFFF);
    EXPECT_EQ(std::memcmp(&before, &g.s, sizeof before), 0);
}

// Register numbers outside 0-31 use their low 5 bits, as the hardware's
// 5-bit register field does, and never reach memory outside the record.
TEST(Registers, OutOfRangeNumbersUseTheLowFiveBits) {
    // Places known words directly around the record, so a write just outside it changes a guard
    // instead of going unnoticed.
    struct Guarded {
        uint32_t before[8];
        psx_gte_state s;
        uint32_t after[8];
    };
    const int numbers[] = {32, 33, 63, 64, -1, -32, -33, 1000, INT_MAX, INT_MIN};
    for (const int reg : numbers) {
        Guarded g;
        std::memset(&g, 0xEE, sizeof g);
        psx_gte_reset(&g.s);
        // The mask works for negative numbers too: -1 and -33 become 31, -32 and INT_MIN become 0,
        // and 1000 becomes 8.
        const int alias = reg & 31;
        psx_gte_write_data(&g.s, reg, 0x12345678);
        psx_gte_write_ctrl(&g.s, reg, 0x0ABCD000);
        // The same two writes through the plain register number, on a fresh record, give the
        // expected result, special registers included.
        Gte expected;
        expected.data(alias, 0x12345678).ctrl(alias, 0x0ABCD000);
        EXPECT_EQ(std::memcmp(&g.s, &expected.s, sizeof g.s), 0) << reg;
        EXPECT_EQ(psx_gte_read_data(&g.s, reg), expected.d(alias)) << reg;
        EXPECT_EQ(psx_gte_read_ctrl(&g.s, reg), expected.c(alias)) << reg;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(g.before[i], 0xEEEEEEEEu);
            EXPECT_EQ(g.after[i], 0xEEEEEEEEu);
        }
    }
}

} // namespace
