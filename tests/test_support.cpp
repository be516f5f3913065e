// What the tools and the checker share (psx_gte_support): command names and
// selections as they read them, and the capture format's command lines and
// files.
#include "support/capture_format.h"
#include "support/command_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

// The names come from the command table; the disassembler is a second reader of the same table.
TEST(CommandNames, EveryOpcodeNamedAsTheDisassemblerNamesIt) {
    std::vector<uint32_t> named;
    for (uint32_t op = 0; op < OPCODES; ++op) {
        char text[64];
        psx_gte_disassemble(op, text, sizeof text);
        const bool unrecognised = std::strncmp(text, "UNRECOGNISED", 12) == 0;
        const std::string name = mnemonic(op | 0xFFFFFFC0u); // the other bits do not matter
        EXPECT_EQ(name, unrecognised ? "" : std::string(text, std::strcspn(text, " "))) << std::hex << op;
        EXPECT_EQ(recognised(op), !unrecognised) << std::hex << op;
        if (!unrecognised) {
            EXPECT_EQ(opcode_of(name), static_cast<int>(op)) << name;
            named.push_back(op);
        }
    }
    EXPECT_EQ(named, std::vector<uint32_t>(std::begin(RECOGNISED_OPCODES), std::end(RECOGNISED_OPCODES)));
    EXPECT_EQ(named.size(), 22u);
}

TEST(CommandNames, SelectionsByMnemonicOpcodeMovesAndDivider) {
    const std::pair<const char *, int> cases[] = {
        {"RTPS", 0x01}, {"NCCT", 0x3F}, {"0x06", 0x06}, {"6", 0x06},   {"0x3c", 0x3C},  {"0x40", 0x40},
        {"UNR", 0x41},  {"0x41", -1},   {"rtps", 0x01}, {"RTPSX", -1}, {"-1", -1},      {"0x", -1},
        {"unr", 0x41},  {"nClip", 0x06},
    };
    for (const auto &[name, bit] : cases)
        EXPECT_EQ(selection_of(name), bit) << name;

    Selection s;
    std::string bad;
    ASSERT_TRUE(parse_selection("RTPS,0x06,,UNR", s, bad));
    EXPECT_EQ(s.count(), 3u);
    EXPECT_TRUE(s.test(0x01) && s.test(0x06) && s.test(DIVIDER));
    ASSERT_TRUE(parse_selection("rtps, NCLIP ,  0x40", s, bad)); // spaces around names, any case
    EXPECT_EQ(s.count(), 3u);
    EXPECT_TRUE(s.test(0x01) && s.test(0x06) && s.test(MOVES_GROUP));
    EXPECT_FALSE(parse_selection("RTPS,BAR,NCLIP", s, bad));
    EXPECT_EQ(bad, "BAR");
    EXPECT_FALSE(parse_selection("RTPS NCLIP", s, bad)); // a space inside a name is no separator
    EXPECT_EQ(bad, "RTPS NCLIP");
}

// A command line gives back the word it was written from, ignored bits and all.
TEST(CaptureFormat, CommandLinesGiveBackTheirWord) {
    const struct {
        uint32_t word;
        bool ignored_bits; // set, so that the line gives the whole word
    } cases[] = {
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_RTPS, 1, 0, 0, 0, 0), false},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_MVMVA, 1, 1, PSX_GTE_MX_LCM, PSX_GTE_V_IR, PSX_GTE_CV_FC), false},
        {PSX_GTE_COMMAND_WORD(PSX_GTE_OP_NCLIP, 0, 0, 0, 0, 0) | 0x1400000u, true},
        {0xFFFFFFFFu, true},          // NCCT with every bit
        {0x3Cu | 0x00080400u, false}, // unrecognised, sf and lm set
    };
    for (const auto &[word, ignored_bits] : cases) {
        const std::string line = capture_command_line(word);
        ASSERT_FALSE(line.empty());
        const CaptureLine parsed = parse_capture_line(line.substr(0, line.size() - 1));
        ASSERT_EQ(parsed.kind, CaptureLine::command) << line << parsed.error;
        EXPECT_EQ(parsed.word, word) << line;
        EXPECT_EQ(parsed.op, word & PSX_GTE_OPCODE_MASK) << line;
        EXPECT_EQ(parsed.name, recognised(word) ? mnemonic(word) : "UNRECOGNISED") << line;
        EXPECT_EQ(line.find(", word=") != std::string::npos, ignored_bits) << line;
    }
    // A field past its width, or a whole word of another opcode, is refused.
    for (const char *bad : {"GTE 0x01 RTPS (sf=2, lm=0, tx=0, vx=0, mx=0)", "GTE 0x12 MVMVA (sf=0, lm=0, tx=4, vx=0, mx=0)",
                            "GTE 0x40 X (sf=0, lm=0, tx=0, vx=0, mx=0)",
                            "GTE 0x01 RTPS (sf=0, lm=0, tx=0, vx=0, mx=0, word=0x00000002)",
                            "GTE 0x01 RTPS (sf=4294967297, lm=0, tx=0, vx=0, mx=0)",
                            "GTE 0x01 RTPS (sf=0, lm=0, tx=0, vx=0, mx=0", "GTE 0x01 RTPS (sf=0, lm=0, tx=0, vx=0, mx=0) x"})
        EXPECT_EQ(parse_capture_line(bad).kind, CaptureLine::bad) << bad;
}

// A register line is taken whole or not at all: no number wider than its
// field, nothing after the value (the fuzzer found both taken silently).
TEST(CaptureFormat, RegisterLinesWholeOrRefused) {
    const struct {
        std::string line;
        bool good;
        int reg;
        uint32_t value;
    } cases[] = {
        {"> r[5] = 0x0000abcd", true, 5, 0xABCD},        {"< r[63] = 0xFFFFFFFF  ", true, 63, 0xFFFFFFFF},
        {"> r[007] = 0x000000001", true, 7, 1},          {"> r[64] = 0x00000000", false, 0, 0},
        {"> r[4294967296] = 0x1", false, 0, 0},          {"> r[1] = 0x123456789", false, 0, 0},
        {"> r[1] = 0x1 trailing", false, 0, 0},          {std::string("> r[1] = 0x1\0junk", 17), false, 0, 0},
        {"> r[] = 0x1", false, 0, 0},                    {"> r[1] = 0x", false, 0, 0},
        {"> r[58] = 0x00000400   # H", true, 58, 0x400}, {"< r[3] = 0x1#VZ1", true, 3, 1},
        {"> r[1] = 0x1 x # y", false, 0, 0},
    };
    for (const auto &c : cases) {
        const CaptureLine l = parse_capture_line(c.line);
        EXPECT_EQ(l.kind != CaptureLine::bad, c.good) << c.line;
        if (c.good) {
            EXPECT_EQ(l.reg, c.reg) << c.line;
            EXPECT_EQ(l.value, c.value) << c.line;
        }
    }
}

// Comments: whole lines and a register or command line's tail, their text
// kept; a register line written with a comment reads back the same.
TEST(CaptureFormat, CommentsAnywhere) {
    const CaptureLine whole = parse_capture_line("  # aim: IR1 saturates low");
    EXPECT_EQ(whole.kind, CaptureLine::comment);
    EXPECT_EQ(whole.comment_text, "aim: IR1 saturates low");
    const CaptureLine command = parse_capture_line("GTE 0x01 RTPS (sf=1, lm=0, tx=0, vx=0, mx=0) # case 3");
    ASSERT_EQ(command.kind, CaptureLine::command) << command.error;
    EXPECT_EQ(command.word, 0x80001u);
    EXPECT_EQ(command.comment_text, "case 3");

    const std::string line = capture_register_line('>', 58, 0x400, "H");
    EXPECT_EQ(line, "> r[58] = 0x00000400   # H\n");
    const CaptureLine back = parse_capture_line(line.substr(0, line.size() - 1));
    ASSERT_EQ(back.kind, CaptureLine::write);
    EXPECT_EQ(back.reg, 58);
    EXPECT_EQ(back.value, 0x400u);
    EXPECT_EQ(back.comment_text, "H");
    EXPECT_EQ(capture_register_line('<', 5, 1), "< r[5] = 0x00000001\n");
}

// Files written on Windows read the same: a CR before each newline is dropped.
TEST(CaptureFormat, FilesReadLineByLineWithoutCarriageReturns) {
    const std::string path = ::testing::TempDir() + "/support-crlf.log";
    std::ofstream(path, std::ios::binary) << "-------------- GTE 0x06 NCLIP (seed = 1)\r\nTest 7\r\n"
                                             "> r[12] = 0x00010002\r\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\r\n"
                                             "< r[24] = 0xffffffff\r\n\r\n";
    std::vector<CaptureLine> lines;
    std::vector<long> numbers;
    ASSERT_TRUE(read_capture_file(path, [&](const CaptureLine &l, long n) {
        lines.push_back(l);
        numbers.push_back(n);
        return true;
    }));
    ASSERT_EQ(lines.size(), 6u);
    const CaptureLine::Kind kinds[] = {CaptureLine::group, CaptureLine::test, CaptureLine::write,
                                       CaptureLine::command, CaptureLine::read, CaptureLine::blank};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, kinds[i]) << i << " " << lines[i].error;
        EXPECT_EQ(numbers[i], static_cast<long>(i + 1));
    }
    EXPECT_EQ(lines[1].name, "7");
    EXPECT_EQ(lines[4].reg, 24);
    EXPECT_EQ(lines[4].value, 0xFFFFFFFFu);

    // Stopping early, and a file that is not there.
    size_t taken = 0;
    EXPECT_TRUE(read_capture_file(path, [&](const CaptureLine &, long) { return ++taken < 2; }));
    EXPECT_EQ(taken, 2u);
    EXPECT_FALSE(read_capture_file(path + ".missing", [](const CaptureLine &, long) { return true; }));
}

} // namespace
