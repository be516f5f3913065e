// Capture files read case by case (support/capture_cases.h): a case is whole
// or damaged, by the rules every reader of the tools applies, over a small
// file whose checksum lines zlib computed (tests/golden/checksummed.log).
#include "support/capture_cases.h"
#include "support/capture_checksum.h"
#include "support/crc32.h"
#include "support/input_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

// Binary mode keeps the bytes as they are on disk, which matters because the tests compare the
// result byte for byte and checksum its lines. Each call reads the file again.
std::string golden() {
    std::ifstream in(CHECKSUMMED_LOG, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on newlines and drops them. A last line without a newline still becomes an entry, and a
// final newline adds no empty one, so joined() gives back the same text just when the text ended
// in a newline.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The inverse of lines_of(). With last_newline false the last line stays open, as in a file cut
// short; the other lines are closed either way.
std::string joined(const std::vector<std::string> &lines, bool last_newline = true) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() || last_newline ? "\n" : "");
    return out;
}

// Each case as "whole", "damaged: WHY", "outside N: WHY" (N of the file's
// cases) or "file: WHY" (damage that stands for no case); and how many of the
// file's cases they stand for.
std::vector<std::string> verdicts(const std::string &text, long *counted = nullptr) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string error;
    long n = 0;
    // A damaged case is still a successful read: the reader returns true and tells of the damage
    // through the callback. Only a failure to read the input at all would fail this check.
    EXPECT_TRUE(read_capture_cases(in, "text", DEFAULT_MAX_INPUT,
                                   [&](const CapturedCase &c) {
                                       // Summed over whole, damaged and outside verdicts alike, so
                                       // a lost case that a verdict stands for is still counted.
                                       n += c.counts;
                                       // The test for outside comes first, because such a verdict
                                       // carries its reason in damage too and would otherwise be
                                       // taken for a damaged case. A count of 0 turns it into
                                       // "file: ".
                                       out.push_back(c.outside ? (c.counts == 0 ? "file: " : "outside " + std::to_string(c.counts) + ": ") + c.damage
                                                     : c.damaged() ? "damaged: " + c.damage
                                                                   : "whole");
                                       // True lets the reading go on to the next case, so one
                                       // damaged case does not hide the verdicts after it.
                                       return true;
                                   },
                                   error))
        << error;
    if (counted != nullptr)
        *counted = n;
    return out;
}

TEST(Crc32, IsZlibs) {
    EXPECT_EQ(crc32_update(0, "123456789"), 0xCBF43926u); // the check value of zlib's CRC-32
    // The value returned for one piece is the start value for the next, so a sum built up in
    // pieces equals the sum of the whole text.
    EXPECT_EQ(crc32_update(crc32_update(0, "12345"), "6789"), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, ""), 0u);
    // Both writers end the line with a newline and give the sum as 0x and eight lower-case hex
    // digits; the fixed-length cuts in DamageIsItsOwnVerdict rely on this.
    EXPECT_EQ(CaptureChecksum::case_line(0xCBF43926u), "# crc32 0xcbf43926\n");
    EXPECT_EQ(CaptureChecksum::file_line(2, 0x4f983edau), "# cases 2 crc32 0x4f983eda\n");
}

// The checksum lines of the golden file, written again from its cases' lines.
TEST(CaptureCases, ChecksumLinesAreWrittenAsTheFileHasThem) {
    CaptureChecksum sums;
    std::string again;
    bool in_case = false;
    for (const std::string &line : lines_of(golden())) {
        if (line.rfind("# crc32", 0) == 0) {
            // end_case() closes the running case and yields its sum. It has to come before cases()
            // and file() are asked for at the end, since those cover the cases closed so far.
            again += CaptureChecksum::case_line(sums.end_case());
            in_case = false;
            continue;
        }
        if (line.rfind("# cases", 0) == 0) {
            again += CaptureChecksum::file_line(sums.cases(), sums.file());
            continue;
        }
        // A case's sum starts at its Test line, so the lines before it, such as the file's header,
        // are copied but not summed.
        in_case = in_case || line.rfind("Test ", 0) == 0;
        // The line goes in without its newline, as lines_of() left it.
        if (in_case)
            sums.add_line(line);
        again += line + "\n";
    }
    EXPECT_EQ(again, golden());
}

TEST(CaptureCases, DamageIsItsOwnVerdict) {
    const std::vector<std::string> file = lines_of(golden());
    auto without = [&](size_t from, size_t to) { // lines [from, to) of the file (0-based) left out
        std::vector<std::string> l = file;
        l.erase(l.begin() + static_cast<long>(from), l.begin() + static_cast<long>(to));
        return l;
    };
    auto changed = [&](size_t at, const std::string &line) {
        std::vector<std::string> l = file;
        l[at] = line;
        return l;
    };
    std::vector<std::string> plain; // no checksum lines
    for (const std::string &l : file)
        if (l.rfind("# crc32", 0) != 0 && l.rfind("# cases", 0) != 0)
            plain.push_back(l);
    // Without the header the number of read-backs to expect comes from the first case, which
    // therefore has to be whole in the entries that use this.
    std::vector<std::string> bare = plain; // no header either: the first case sets the rule
    bare.erase(bare.begin());
    // Stops at "0x" because the sum computed from damaged lines follows there, and entries are
    // compared as prefixes.
    const std::string file_sum = "file: the file's checksum line says 2 cases, crc32 0x4f983eda; its 2 cases give 0x";
    std::vector<std::string> three = file; // a third case: the second again, under its own name
    // The copy goes in right after the second case, so it occupies [266, 398) and the file's
    // checksum line moves down by 132.
    three.insert(three.begin() + 266, file.begin() + 134, file.begin() + 266);
    // The Test line of the copy: 135 in the second case, plus the 132 lines inserted before it.
    three[135 + 132] = "Test 3";
    {
        // The renamed case and the higher count make the old checksum lines wrong, so they are
        // computed again; otherwise the whole three-case entry would report damage.
        CaptureChecksum sums;
        // The sums are built in file order, so a case's lines are added before its checksum line
        // is replaced. The substr lengths drop the writers' newline: "# crc32 0x" and 8 digits
        // make 18 characters, "# cases 3 crc32 0x" and 8 digits make 26, which holds for a
        // one-digit count only.
        for (size_t i = 0; i < three.size(); ++i) {
            if (three[i].rfind("# crc32", 0) == 0)
                three[i] = CaptureChecksum::case_line(sums.end_case()).substr(0, 18);
            else if (three[i].rfind("# cases", 0) == 0)
                three[i] = CaptureChecksum::file_line(sums.cases(), sums.file()).substr(0, 26);
            else if (three[i].rfind("Test ", 0) == 0 || three[i].rfind("> ", 0) == 0 || three[i].rfind("< ", 0) == 0 ||
                     three[i].rfind("GTE ", 0) == 0)
                sums.add_line(three[i]);
        }
    }
    auto three_without = [&](size_t from, size_t to) {
        std::vector<std::string> l = three;
        l.erase(l.begin() + static_cast<long>(from), l.begin() + static_cast<long>(to));
        return l;
    };
    const struct {
        const char *what;
        std::string text;
        // Compared only over its own length, so an entry can leave out the end of a long message.
        std::vector<std::string> verdicts; // each a prefix
        // Follows the file as written, not what is left of it: with the second case cut out it is
        // still 2, one whole and one "outside 1". Where just the count is changed to 3 and the sum
        // still verifies, nothing was lost and it stays 2.
        long holds;                        // the cases the file was written with: what the verdicts stand for
    } cases[] = {
        {"whole", joined(file), {"whole", "whole"}, 2},
        {"three cases, whole", joined(three), {"whole", "whole", "whole"}, 3},
        {"a value changed, still a line", joined(changed(49, "> r[46] = 0x08000001")),
         {"damaged: line 133: the checksum 0xa3f973c5 does not verify (its lines give 0x", "whole", file_sum}, 2},
        {"a line lost", joined(without(49, 50)), {"damaged: line 132: the checksum", "whole", "file: the file's checksum"}, 2},
        {"a case lost", joined(without(134, 266)),
         {"whole", "outside 1: the file's checksum line says 2 cases, crc32 0x4f983eda; its 1 case gives 0x"}, 2},
        {"a case lost between cases", joined(three_without(134, 266)),
         {"whole", "whole", "outside 1: the file's checksum line says 3 cases"}, 3},
        {"two cases lost", joined(three_without(134, 398)), {"whole", "outside 2: "}, 3},
        {"the file's count changed: its lines verify", joined(changed(267, "# cases 3 crc32 0x4f983eda")),
         {"whole", "whole", "file: the file's checksum line says 3 cases, crc32 0x4f983eda; its 2 cases give 0x4f983eda"}, 2},
        {"cut at a line boundary in the read-backs", joined(std::vector<std::string>(file.begin(), file.begin() + 200)),
         {"whole", "damaged: its read-backs stop short of the 64 this file reads back (r[", "file: the file ends without its checksum line"}, 2},
        {"cut inside a value", joined(std::vector<std::string>(file.begin(), file.begin() + 199)) + "< r[9] = 0x00",
         {"whole", "damaged: line 200: the file ends inside this line (no newline after it): cut short?", "file: the file ends"}, 2},
        {"a line that does not parse", joined(changed(49, "> r[46] = 0x0800000g")),
         {"damaged: line 50: malformed register line", "whole", file_sum}, 2},
        {"a garbled Test line: its case's lines are outside any", joined(changed(135, "Tst 2")),
         {"whole", "outside 1: unrecognised line", file_sum}, 2},
        {"a Test line lost", joined(without(135, 136)),
         {"whole", "outside 1: a register or command line outside a case", "file: the file's checksum line says 2 cases"}, 2},
        {"a garbled line inside a case", joined(changed(20, "where it differs: 0x0")), {"damaged: line 21: unrecognised line", "whole", file_sum}, 2},
        {"a checksum line away from the read-backs", joined(changed(131, "# a comment")),
         {"damaged: line 133: a checksum line not right after the case's last read-back", "whole", file_sum}, 2},
        {"a case after the file's checksum line", joined(file) + "Test 3\n< r[0] = 0x0\n",
         {"whole", "whole", "damaged: line 270: a case after the file's checksum line"}, 3},
        {"a line after a case's checksum line", joined(changed(133, "< r[0] = 0x00000000")),
         {"damaged: line 134: a line after the case's checksum line", "whole"}, 2},
        {"a second checksum line of the file", joined(file) + "# cases 2 crc32 0x4f983eda\n",
         {"whole", "whole", "file: a second checksum line of the file"}, 2},
        {"cut short, without checksums", joined(std::vector<std::string>(plain.begin(), plain.begin() + 200)),
         {"whole", "damaged: its read-backs stop short"}, 2},
        {"cut short, no header: the first case reads all 64", joined(std::vector<std::string>(bare.begin(), bare.begin() + 199)),
         {"whole", "damaged: its read-backs stop short"}, 2},
        {"read-backs partial", "# psx-gte-captures: read-backs partial\n" +
                                   joined(std::vector<std::string>(bare.begin(), bare.begin() + 199)),
         {"whole", "whole"}, 2},
        {"an unknown header", "# psx-gte-captures: read-backs some\nTest 1\n< r[0] = 0x0\n",
         {"file: a header line neither", "whole"}, 1},
        {"lines outside a case", "> r[0] = 0x1\njunk\n\nTest 1\n< r[0] = 0x0\n",
         {"outside 1: a register or command line outside a case", "whole"}, 2},
        {"a line outside a case that holds no case's", "junk\n\nTest 1\n< r[0] = 0x0\n", {"file: unrecognised line", "whole"}, 1},
        {"a group line past 0x40", "-------------- GTE 0x1ff RTPS (seed = 1)\nTest 1\n< r[0] = 0x0\n",
         {"file: group header opcode 0x1ff out of range (0x00-0x3f a command, 0x40 register moves)", "whole"}, 1},
        {"a group line that names another command", "-------------- GTE 0x06 RTPS (seed = 1)\n",
         {"file: group header opcode 0x06 is NCLIP, not RTPS"}, 0},
        {"comments that only start like checksum lines", "# cases where IR1 saturates\n# crc32 of nothing: a note\n"
                                                         "Test 1\n< r[0] = 0x0\n",
         {"whole"}, 1},
        {"a checksum line cut short", "Test 1\n< r[0] = 0x0\n# crc32 0x1234\n", {"damaged: line 3: a malformed checksum line"}, 1},
        {"a command line that names another command", "Test 1\nGTE 0x06 RTPS (sf=0, lm=0, tx=0, vx=0, mx=0)\n< r[0] = 0x0\n",
         {"damaged: line 2: opcode 0x06 is NCLIP, not RTPS"}, 1},
    };
    for (const auto &c : cases) {
        long counted = 0;
        const std::vector<std::string> got = verdicts(c.text, &counted);
        // A fatal check, since the loop below indexes both lists by the same position.
        ASSERT_EQ(got.size(), c.verdicts.size()) << c.what << ": " << ::testing::PrintToString(got);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].substr(0, c.verdicts[i].size()), c.verdicts[i]) << c.what << ": case " << i + 1 << ": " << got[i];
        // Catches a reader that words its verdicts correctly but loses a case or counts it twice.
        EXPECT_EQ(counted, c.holds) << c.what << ": the verdicts stand for " << counted << " cases";
    }
}

// The lines a reader takes are bounded: a file past the limit, or one endless
// line (/dev/zero has no newline), stops with one line naming it and the limit.
TEST(CaptureCases, ReadWithinALimit) {
    // 2 MiB in a single line without a newline, twice the limit of 1 << 20 = 1048576 bytes used
    // below.
    const std::string big(2 << 20, '0');
    // The second text has whole cases before the long line, so the limit has to hold after a good
    // start as well.
    for (const std::string &text : {big, joined(lines_of(golden())) + big + "\n"}) {
        std::istringstream in(text);
        std::string error;
        long taken = 0;
        EXPECT_FALSE(read_capture_cases(in, "big.log", 1 << 20, [&](const CapturedCase &) { return ++taken, true; }, error));
        EXPECT_EQ(error, "big.log is larger than 1048576 bytes, the most read from one input (--max-input-size BYTES)");
    }
    std::string text, error;
    const std::string path = ::testing::TempDir() + "/capture-cases-big.log";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // read_input_file() opens the path.
    std::ofstream(path, std::ios::binary) << big;
    EXPECT_FALSE(read_input_file(path, 1 << 20, text, error));
    EXPECT_EQ(error, path + " is larger than 1048576 bytes, the most read from one input (--max-input-size BYTES)");
    // The limit is inclusive: a file of exactly 2 << 20 bytes is accepted under a limit of 2 <<
    // 20.
    EXPECT_TRUE(read_input_file(path, 2 << 20, text, error)) << error;
    EXPECT_EQ(text.size(), big.size());
}

} // namespace
