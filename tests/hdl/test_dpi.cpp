// The DPI-C bridge (hdl/psx_gte_dpi.c) as a testbench calls it: its report line,
// its register numbering over the model's moves, and its facts. Built twice, over
// the bridge compiled as C and as C++ (as Verilator compiles it).
#include "psx_gte_dpi.h"

#include "psx/gte.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int CONTROL = 32; // r of control register 0

class DpiBridge : public ::testing::Test {
  protected:
    void SetUp() override { gte = psx_gte_dpi_new(); }
    void TearDown() override { psx_gte_dpi_free(gte); }

    std::array<unsigned, 64> reads() const {
        std::array<unsigned, 64> values{};
        for (int r = 0; r < 64; ++r)
            values[static_cast<size_t>(r)] = psx_gte_dpi_read(gte, r);
        return values;
    }
    void *gte = nullptr;
};

// An OP on lm=0 whose IR1 clamps high, so FLAG holds IR1_SAT and ERROR.
void ir1_clamped(void *gte) {
    psx_gte_dpi_write(gte, CONTROL + PSX_GTE_RT22RT23, 0x1000);
    psx_gte_dpi_write(gte, PSX_GTE_IR3, 0x7FFF);
    psx_gte_dpi_command(gte, PSX_GTE_COMMAND_WORD(PSX_GTE_OP_OP, 0, 0, 0, 0, 0));
}

TEST_F(DpiBridge, ReportLineNamesWhatDiffersInRegisterOrderWithFlagsBitsLast) {
    struct Case {
        const char *what;
        std::function<void(void *)> run;                // on the model
        std::function<void(std::array<unsigned, 64> &)> theirs; // the design's reads, from the model's
        const char *line;
    };
    const Case cases[] = {
        {"all agree", ir1_clamped, [](auto &) {}, ""},
        {"one register", ir1_clamped, [](auto &t) { t[PSX_GTE_IR1] = 0x7FFE; },
         "differs: IR1 theirs 0x00007ffe ours 0x00007fff"},
        {"registers in number order, data before control", ir1_clamped,
         [](auto &t) {
             t[CONTROL + PSX_GTE_ZSF4] = 1;
             t[PSX_GTE_MAC1] = 2;
             t[PSX_GTE_VXY0] = 3;
         },
         "differs: VXY0 theirs 0x00000003 ours 0x00000000; MAC1 theirs 0x00000002 ours 0x07fff000; "
         "ZSF4 theirs 0x00000001 ours 0x00000000"},
        {"FLAG alone: the bits that differ, 30 down, ERROR last, both words", ir1_clamped,
         [](auto &t) { t[CONTROL + PSX_GTE_FLAG] = PSX_GTE_FLAG_IR3_SAT | PSX_GTE_FLAG_MAC2_POS; },
         "differs: FLAG bits MAC2_POS IR1_SAT IR3_SAT ERROR (theirs 0x20400000 ours 0x81000000)"},
        {"a register then FLAG", ir1_clamped,
         [](auto &t) {
             t[PSX_GTE_IR1] = 0x7FFE;
             t[CONTROL + PSX_GTE_FLAG] = 0;
         },
         "differs: IR1 theirs 0x00007ffe ours 0x00007fff; FLAG bits IR1_SAT ERROR (theirs 0x00000000 ours 0x81000000)"},
        {"FLAG bits that are always 0", [](void *) {}, [](auto &t) { t[CONTROL + PSX_GTE_FLAG] = 0x801; },
         "differs: FLAG bits 0-11 (theirs 0x00000801 ours 0x00000000)"},
    };
    for (const Case &c : cases) {
        psx_gte_dpi_reset(gte);
        c.run(gte);
        std::array<unsigned, 64> theirs = reads();
        c.theirs(theirs);
        EXPECT_STREQ(psx_gte_dpi_compare(gte, theirs.data()), c.line) << c.what;
    }
}

// The longest line: all 64 differ, every FLAG bit among them; nothing cut off.
TEST_F(DpiBridge, ReportLineOfEveryRegisterIsWhole) {
    std::array<unsigned, 64> theirs = reads();
    for (unsigned &v : theirs)
        v = ~v;
    const std::string line = psx_gte_dpi_compare(gte, theirs.data());
    size_t at = 0;
    for (int r = 0; r < 63; ++r) {
        const std::string name = std::string(r == 0 ? "differs: " : "; ") +
                                 (r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32));
        const size_t found = line.find(name + " theirs 0x", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found + name.size();
    }
    EXPECT_NE(line.find("; FLAG bits MAC1_POS MAC2_POS", at), std::string::npos);
    const std::string end = " SY2_SAT IR0_SAT ERROR 0-11 (theirs 0xffffffff ours 0x00000000)";
    ASSERT_GE(line.size(), end.size());
    EXPECT_EQ(line.substr(line.size() - end.size()), end);
}

// r 0-31 are the data registers and 32-63 the control registers, through the
// model's moves (views and side effects), r taken modulo 64.
TEST_F(DpiBridge, RegistersNumberedAsTheCaptureFormatThroughTheModelsMoves) {
    psx_gte_dpi_write(gte, CONTROL + PSX_GTE_H, 0x8000);
    EXPECT_EQ(psx_gte_dpi_read(gte, CONTROL + PSX_GTE_H), 0xFFFF8000u); // sign-extended view
    EXPECT_EQ(psx_gte_dpi_read(gte, PSX_GTE_SXYP + 64 * 3), 0u);
    psx_gte_dpi_write(gte, PSX_GTE_SXY2, 0x00020002);
    psx_gte_dpi_write(gte, PSX_GTE_SXYP - 64, 0x00030003); // pushes: r modulo 64
    EXPECT_EQ(psx_gte_dpi_read(gte, PSX_GTE_SXY1), 0x00020002u);
    EXPECT_EQ(psx_gte_dpi_read(gte, PSX_GTE_SXY2), 0x00030003u);
    psx_gte_dpi_write(gte, CONTROL + PSX_GTE_FLAG, 0x00800FFF);
    EXPECT_EQ(psx_gte_dpi_read(gte, 63), 0x80800000u); // bits 0-11 dropped, summary set
    psx_gte_dpi_write(gte, PSX_GTE_FLAG, 5); // data register 31, LZCR: ignores writes
    EXPECT_EQ(psx_gte_dpi_read(gte, PSX_GTE_LZCR), 0u);

    void *other = psx_gte_dpi_new(); // a second coprocessor shares nothing with the first
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(psx_gte_dpi_read(other, PSX_GTE_SXY2), 0u);
    psx_gte_dpi_free(other);
    psx_gte_dpi_reset(gte);
    for (int r = 0; r < 64; ++r)
        EXPECT_EQ(psx_gte_dpi_read(gte, r), 0u) << r;
}

TEST_F(DpiBridge, FactsAreTheModels) {
    EXPECT_STREQ(psx_gte_dpi_version(), psx_gte_version());
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", PSX_GTE_VERSION_MAJOR, PSX_GTE_VERSION_MINOR,
                  PSX_GTE_VERSION_PATCH);
    EXPECT_STREQ(psx_gte_dpi_version(), version);
    for (unsigned op = 0; op < 64; ++op) {
        const unsigned word = op | 0x4A080000u; // sf set, COP2's bits above
        EXPECT_EQ(psx_gte_dpi_cycles(word), psx_gte_command_cycles(word)) << op;
        char text[64];
        psx_gte_disassemble(word, text, sizeof text);
        EXPECT_STREQ(psx_gte_dpi_disassemble(gte, word), text);
    }
}

} // namespace
