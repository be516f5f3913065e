// The memh vector format (support/memh.h): where each field of a line lies, and
// that a line is what the model gives when its writes are made in the file's order.
#include "support/memh.h"
#include "support/suite_v2.h"

#include "psx/gte.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace psx::gte_support;

uint32_t digits_at(const std::string &line, size_t word) {
    return static_cast<uint32_t>(std::stoul(line.substr(8 * word, 8), nullptr, 16));
}

TEST(Memh, FieldsLieWhereTheLayoutSays) {
    Registers initial, reads;
    for (size_t r = 0; r < initial.size(); ++r) {
        initial[r] = 0x1000u + static_cast<uint32_t>(r);
        reads[r] = 0x2000u + static_cast<uint32_t>(r);
    }
    const std::string line = memh_line(initial, 0x4A08000Cu, reads);
    ASSERT_EQ(line.size(), size_t{MEMH_DIGITS} + 1);
    EXPECT_EQ(line.back(), '\n');
    // Most significant first: the written values in the write order, SXYP and IRGB first.
    EXPECT_EQ(line.substr(0, 16), "0000100f0000101c");
    for (size_t i = 0; i < SUITE_V2_WRITE_ORDER.size(); ++i)
        EXPECT_EQ(digits_at(line, i), 0x1000u + static_cast<uint32_t>(SUITE_V2_WRITE_ORDER[i])) << i;
    EXPECT_EQ(digits_at(line, 64), 0x4A08000Cu);
    for (size_t r = 0; r < reads.size(); ++r)
        EXPECT_EQ(digits_at(line, 65 + r), 0x2000u + r) << r;
    // The bit positions the package gives SystemVerilog: value i of a field at LSB + 32 * (63 - i).
    EXPECT_EQ(MEMH_BITS - 32 * (0 + 1), MEMH_WRITTEN_LSB + 32 * 63);
    EXPECT_EQ((MEMH_DIGITS - 8 * (64 + 1)) * 4, MEMH_COMMAND_LSB);
}

// SXYP pushes and IRGB sets IR1-IR3: written first, every other value lands as written.
TEST(Memh, CaseRunsTheWritesInTheFilesOrder) {
    Registers initial{};
    initial[PSX_GTE_SXYP] = 0x00050005;
    initial[PSX_GTE_SXY2] = 0x00090009;
    initial[PSX_GTE_IRGB] = 0x7FFF;
    initial[PSX_GTE_IR1] = 0xFFFF8000; // negative: no IRGB write can give it
    const uint32_t nclip = PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCLIP, 0, 0, 0, 0, 0);
    const std::string line = memh_case(initial, nclip);
    EXPECT_EQ(digits_at(line, 65 + PSX_GTE_SXY1), 0u); // SXYP's push came first, then SXY1 written 0
    EXPECT_EQ(digits_at(line, 65 + PSX_GTE_SXY2), 0x00090009u);
    EXPECT_EQ(digits_at(line, 65 + PSX_GTE_SXYP), 0x00090009u);
    EXPECT_EQ(digits_at(line, 65 + PSX_GTE_IR1), 0xFFFF8000u);
    EXPECT_EQ(digits_at(line, 65 + 32 + PSX_GTE_FLAG), 0u);
}

TEST(Memh, LayoutLineGivesTheWriteOrder) {
    const std::string line = memh_layout_line();
    EXPECT_EQ(line.rfind("// ", 0), 0u);
    EXPECT_NE(line.find("to r[15 28 0 1 2 "), std::string::npos);
    EXPECT_NE(line.find(" 62 63] in that order"), std::string::npos);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

} // namespace
