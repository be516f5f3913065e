// gte-capture-exe's library: the cases it takes and refuses, the program's
// file and layout, its printed log (through the host's reading of its
// templates) and a RAM dump's records.
#include "log_checks.h"

#include "capture_exe/case_list.h"
#include "capture_exe/dump.h"
#include "capture_exe/exe_format.h"
#include "capture_exe/map_file.h"
#include "capture_exe/program.h"

#include "support/capture_format.h"
#include "support/suite_v2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <zlib.h>

namespace {

using namespace psx::capture_exe;
using psx::gte_support::capture_register_line;
using test::model_record;

// A refused text is recorded as a failure but does not stop the test, so callers that index into
// the list assert its size first or use texts known to be read.
CaseList read_text(const std::string &text) {
    CaseList list;
    std::string error;
    EXPECT_TRUE(read_case_text(text, "in.log", list, error)) << error;
    return list;
}

// 64 writes in suite v2's order, a command, and (as the suite's captures give them) reads before and after it.
std::string suite_shaped_case(int n, uint32_t word) {
    // Each case is 198 lines long, counting the blank one at its end: name, comment, 64 writes, "#
    // before", 64 reads, command, "# final", 64 reads. Tests that expect line numbers in errors
    // depend on this.
    std::string t = "Test " + std::to_string(n) + "\n# RTPS sf=0 lm=0 #0 [edge]\n";
    // Puts r + n in both halves, so neighbouring registers and cases differ: register 15 in case 1
    // gets 16 times 0x00010001, which is 0x00100010.
    for (const int r : psx::gte_support::SUITE_V2_WRITE_ORDER)
        t += capture_register_line('>', r, 0x00010001u * static_cast<uint32_t>(r + n));
    t += "# before\n";
    // The read-backs are plain zeros, not results of the command; the reader is expected to leave
    // them out, so their values do not matter.
    for (int r = 0; r < 64; ++r)
        t += capture_register_line('<', r, 0);
    t += psx::gte_support::capture_command_line(word) + "# final\n";
    for (int r = 0; r < 64; ++r)
        t += capture_register_line('<', r, 0);
    return t + "\n";
}

// A part's cases start at p.first in the whole list, and each record carries that list-wide index,
// not its place within the part.
std::vector<Record> model_records(const CaseList &list, const Program &p) {
    std::vector<Record> out;
    for (size_t i = 0; i < p.count; ++i)
        out.push_back(model_record(list.cases[p.first + i], static_cast<uint32_t>(p.first + i)));
    return out;
}

// The console's RAM after the program ran with these records.
std::vector<uint8_t> ram_after(const Program &p, const std::vector<Record> &records) {
    // Rebuilds by hand what a finished run leaves: the image without its file header at the load
    // address, then the records, then the eight bytes that close them. The rest stays zero.
    std::vector<uint8_t> ram(RAM_BYTES, 0);
    std::memcpy(ram.data() + (LOAD_ADDRESS - RAM_BASE), p.exe.data() + HEADER_BYTES, p.exe.size() - HEADER_BYTES);
    size_t at = p.records - RAM_BASE;
    // Stores a word least significant byte first, as the console's CPU does, and moves the offset
    // on by 4.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            ram[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (const Record &r : records) {
        put(r.index);
        for (const uint32_t v : r.reads)
            put(v);
    }
    // The closing eight bytes are the record count and a CRC-32. The CRC covers the records alone,
    // not the count; each record is 260 bytes, an index and 64 registers of 4 bytes each.
    put(static_cast<uint32_t>(records.size()));
    put(static_cast<uint32_t>(crc32(0, ram.data() + (p.records - RAM_BASE), static_cast<uInt>(records.size() * RECORD_BYTES))));
    return ram;
}

TEST(CaseList, RefusesWhatTheProgramCannotRunByName) {
    const std::string nclip = psx::gte_support::capture_command_line(0x06);
    const struct {
        std::string text, error;
    } refused[] = {
        {"Test 1\n> r[0] = 0x1\n" + nclip + nclip, "in.log:4: Test 1 has a second command"},
        {"Test 2\n" + nclip + "> r[0] = 0x1\n", "in.log:3: Test 2 writes after its command"},
        {"Test 3\n> r[0] = 0x1\n< r[0] = 0x1\n> r[1] = 0x2\n", "in.log:4: Test 3 writes after a read-back"},
        {"# a file\n> r[0] = 0x1\n", "in.log:2: a write outside a case"},
        {nclip, "in.log:1: a command outside a case"},
        {"Test 4\n> r[64] = 0x1\n", "in.log:2: register number out of range"},
        {"Test 5\n# a\x01 b\n", "in.log:2: a control character"},
        {"Test 6\x05\n", "in.log:1: a control character"},
    };
    for (const auto &r : refused) {
        CaseList list;
        std::string error;
        EXPECT_FALSE(read_case_text(r.text, "in.log", list, error)) << r.text;
        // Only the start of the message is compared, so the reader may add detail after it.
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << error;
    }
}

TEST(CaseList, TakesSuiteCapturesWithTheirReadBacksLeftOut) {
    const CaseList list = read_text("-------------- GTE 0x01 RTPS (RTPS.json.gz, format 2)\n" + suite_shaped_case(1, 0x4be16301) +
                                    suite_shaped_case(2, 0x00080001));
    ASSERT_EQ(list.cases.size(), 2u);
    const ListedCase &c = list.cases[0];
    EXPECT_EQ(c.name, "1");
    EXPECT_EQ(c.where, "in.log:2");
    EXPECT_EQ(c.before, "-------------- GTE 0x01 RTPS (RTPS.json.gz, format 2)\n");
    EXPECT_TRUE(c.opens_group);
    EXPECT_TRUE(c.has_command);
    EXPECT_EQ(c.command, 0x4be16301u);
    ASSERT_EQ(c.writes, 64u);
    // One comment plus 64 writes; the command is held apart from the lines, in has_command and
    // command.
    ASSERT_EQ(c.lines.size(), 65u); // the case's own comment and its writes; "# before" and "# final" go with the reads
    EXPECT_EQ(c.lines[0].text, "# RTPS sf=0 lm=0 #0 [edge]");
    for (size_t k = 0; k < 64; ++k) {
        EXPECT_TRUE(c.lines[k + 1].write);
        EXPECT_EQ(c.lines[k + 1].reg, psx::gte_support::SUITE_V2_WRITE_ORDER[k]);
    }
    EXPECT_EQ(list.cases[1].before, "\n"); // the blank line that ended the first
    EXPECT_FALSE(list.cases[1].opens_group);
    EXPECT_EQ(list.cases[1].group, "-------------- GTE 0x01 RTPS (RTPS.json.gz, format 2)");
    EXPECT_EQ(list.after, "\n");
}

// Zeros must come before the case's own writes, because some registers share state: writing 0 to
// IRGB also clears IR1 to IR3, and would wipe the 5 this case puts in r[9] if it came later.
TEST(CaseList, WritesZeroFirstToRegistersACaseLeavesUnwritten) {
    const CaseList list = read_text("Test 7\n# saved\n> r[9] = 0x00000005   # IR1\n> r[15] = 0x00010002\n" +
                                    psx::gte_support::capture_command_line(0x0c) + "< r[9] = 0x00000005\n");
    ASSERT_EQ(list.cases.size(), 1u);
    const ListedCase &c = list.cases[0];
    // Two comments, the saved one and the note on the zeros, then 62 zeros, then the case's two
    // writes. The note is not a write, so the total of writes is still 64.
    ASSERT_EQ(c.lines.size(), 2u + 62u + 2u);
    EXPECT_EQ(c.lines[0].text, "# saved");
    EXPECT_EQ(c.lines[1].text, "# 62 registers the case leaves unwritten, written 0 first");
    std::vector<int> zeros;
    for (size_t k = 2; k < 64; ++k) {
        EXPECT_TRUE(c.lines[k].write);
        EXPECT_EQ(c.lines[k].value, 0u);
        zeros.push_back(c.lines[k].reg);
    }
    std::vector<int> expected;
    for (const int r : psx::gte_support::SUITE_V2_WRITE_ORDER)
        if (r != 9 && r != 15)
            expected.push_back(r);
    EXPECT_EQ(zeros, expected); // IRGB (28) first of them, as SXYP would be
    EXPECT_EQ(c.lines[64].reg, 9);
    EXPECT_EQ(c.lines[64].text, "IR1");
    EXPECT_EQ(c.lines[65].reg, 15);
    EXPECT_EQ(c.writes, 64u);
}

// Header and checksum lines as the readers take them, malformed ones too: the
// printed log has its own, and a copy would start a new part there or damage a case.
TEST(CaseList, LeavesOutTheHeaderAndChecksumLinesOfTheFileItReads) {
    // Sets lines that only resemble checksums beside real and malformed ones: "# cases that
    // matter" and "# crc32 of nothing" have no number after the word and must survive, while "#
    // crc32 0x12" is too short to be valid and must still go.
    const CaseList list = read_text("# psx-gte-captures: read-backs all\n# cases that matter\nTest 1\n< r[0] = 0x0\n"
                                    "# crc32 0x0123abcd\n\n# cases 1 crc32 0x89abcdef\n# crc32 of nothing\n"
                                    "# psx-gte-captures: read-backs partial\nTest 2\n# crc32 0x12\n> r[0] = 0x1\n"
                                    "# cases 2 crc32\n# psx-gte-captures: some other header\n");
    ASSERT_EQ(list.cases.size(), 2u);
    EXPECT_EQ(list.cases[0].before, "# cases that matter\n");
    EXPECT_EQ(list.cases[1].before, "\n# crc32 of nothing\n");
    ASSERT_EQ(list.cases[1].lines.size(), 65u); // its own write and the 63 zeros with their note: no comment copied
    EXPECT_EQ(list.after, "");
    EXPECT_FALSE(list.cases[0].has_command); // a register-move case: written, then read back
}

TEST(Program, IsAConsoleExecutableWithItsCodeBeforeItsData) {
    // Three shapes of case in one program: two with commands, and "Test 3", which has neither
    // writes nor a command.
    const CaseList list = read_text(suite_shaped_case(1, 0x4be16301) + suite_shaped_case(2, 0x06) + "Test 3\n");
    const std::vector<Part> parts = plan_parts(list);
    ASSERT_EQ(parts.size(), 1u);
    const Program p = build_program(list, parts[0], 1, 1);
    ExeHeader h;
    std::string error;
    ASSERT_TRUE(read_exe_header(p.exe, h, error)) << error;
    EXPECT_EQ(std::string(p.exe.begin(), p.exe.begin() + 8), "PS-X EXE");
    EXPECT_EQ(h.pc, p.entry);
    EXPECT_EQ(h.load, LOAD_ADDRESS);
    EXPECT_EQ(h.size % 2048, 0u);
    EXPECT_EQ(h.size, p.exe.size() - 2048);
    EXPECT_EQ(h.stack, STACK_TOP);
    for (size_t i = 0x38; i < HEADER_BYTES; ++i)
        ASSERT_EQ(p.exe[i], 0) << "no region text, nothing else at " << i;
    // Checks the layout from low addresses to high: code, data, the end of the padded file, then
    // the records with their eight closing bytes, all below the RAM limit. An overlap would let
    // the records overwrite the program as it runs.
    EXPECT_LT(LOAD_ADDRESS, p.code_end);
    EXPECT_LT(p.code_end, p.image_end);
    EXPECT_LE(p.image_end, LOAD_ADDRESS + h.size);
    EXPECT_LE(LOAD_ADDRESS + h.size, p.records);
    EXPECT_LE(p.records + 3 * RECORD_BYTES + 8, p.ram_end);
    EXPECT_LE(p.ram_end, RAM_LIMIT);

    const std::string map = map_text(p, "three.exe");
    uint32_t begin = 0, end = 0, hang = 0, stub = 0;
    ASSERT_TRUE(map_code_range(map, begin, end)) << map;
    EXPECT_EQ(begin, LOAD_ADDRESS);
    EXPECT_EQ(end, p.code_end);
    EXPECT_TRUE(map_address(map, "hang", hang));
    EXPECT_EQ(hang, p.hang);
    EXPECT_TRUE(map_address(map, "write r[63] FLAG (CTC2)", stub));
    // The map names a routine by the low 25 bits of the word, the part that a COP2 instruction
    // carries: 0x4be16301 in the list becomes 0x1e16301 here.
    EXPECT_TRUE(map_address(map, "command 0x1e16301: GTE 0x01 RTPS (sf=0, lm=0, tx=3, vx=2, mx=0, word=0x01e16301)", stub)) << map;
    EXPECT_TRUE(map_address(map, "command 0x0000006: GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)", stub)) << map;
}

TEST(PrintedLog, IsTheCasesWithTheirReadBacksAndChecksumsThatVerify) {
    // The first case is complete and has a command; the second writes one register and has none,
    // so the log must show both the 63 added zeros and a case without a command line.
    const CaseList list =
        read_text("-------------- GTE 0x01 RTPS (here)\n" + suite_shaped_case(1, 0x4be16301) + "# moves\nTest 2\n> r[12] = 0x00050006\n");
    const Program p = build_program(list, plan_parts(list).at(0), 1, 1);
    const std::vector<Record> records = model_records(list, p);
    const std::string log = printed_log(p, list, records);
    size_t cases = 0;
    EXPECT_EQ(test::checksum_problems(log, cases), std::vector<std::string>{});
    EXPECT_EQ(cases, 2u);
    // The size is worked out without the records, so it can match only if the printed length does
    // not depend on the values read.
    EXPECT_EQ(log.size(), printed_bytes(p, list));

    // Line by line as the capture reader takes them: the first case's writes and command, then the model's 64 reads.
    std::istringstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    char records_line[80];
    std::snprintf(records_line, sizeof records_line, "# records at 0x%08x: 2 records of 260 bytes", p.records);
    EXPECT_EQ(lines.at(0), "# psx-gte-captures: read-backs all");
    EXPECT_EQ(lines.at(1), records_line);
    EXPECT_EQ(lines.at(2), "-------------- GTE 0x01 RTPS (here)");
    EXPECT_EQ(lines.at(3), "Test 1");
    EXPECT_EQ(lines.at(4), "# RTPS sf=0 lm=0 #0 [edge]");
    // Indexes count from 0: three lines of heading, the name and comment at 3 and 4, writes from 5
    // to 68, the command at 69, reads from 70 to 133, the checksum at 134.
    EXPECT_EQ(lines.at(5) + "\n", capture_register_line('>', psx::gte_support::SUITE_V2_WRITE_ORDER[0], 0x00100010));
    EXPECT_EQ(lines.at(69), "GTE 0x01 RTPS (sf=0, lm=0, tx=3, vx=2, mx=0, word=0x4be16301)");
    for (int r = 0; r < 64; ++r)
        EXPECT_EQ(lines.at(70 + static_cast<size_t>(r)) + "\n", capture_register_line('<', r, records[0].reads[static_cast<size_t>(r)]));
    EXPECT_EQ(lines.at(134).rfind("# crc32 0x", 0), 0u);
    EXPECT_EQ(lines.at(135), "");
    EXPECT_EQ(lines.at(136), "# moves");
    EXPECT_EQ(lines.at(137), "Test 2");
    EXPECT_EQ(lines.at(138), "# 63 registers the case leaves unwritten, written 0 first");
    EXPECT_EQ(lines.back().rfind("# cases 2 crc32 0x", 0), 0u);

    // One character changed and the checker of the checksums sees it.
    std::string changed = log;
    // The text searched for is 11 characters long, so offset 12 is the second hex digit of the
    // value. Flipping its lowest bit leaves the line's length and shape alone, so the fault has to
    // show in the CRC.
    changed[changed.find("< r[7] = 0x") + 12] ^= 1;
    EXPECT_FALSE(test::checksum_problems(changed, cases).empty());
}

TEST(Program, ListTooLargeForTheConsoleIsCutIntoPartsThatEachFit) {
    std::string text = "-------------- GTE 0x12 MVMVA (big)\n";
    for (int n = 1; n <= 4000; ++n)
        text += suite_shaped_case(n, 0x4A400012u | static_cast<uint32_t>(n) << 20);
    const CaseList list = read_text(text);
    const std::vector<Part> parts = plan_parts(list);
    ASSERT_GE(parts.size(), 2u);
    // Tracks where the next part must begin: parts have to follow each other without gap or
    // overlap, and the final check that it reached 4000 shows that no case was dropped at the end.
    size_t next = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].first, next);
        next += parts[k].count;
        const Program p = build_program(list, parts[k], static_cast<int>(k + 1), static_cast<int>(parts.size()));
        EXPECT_LE(p.ram_end, RAM_LIMIT);
        const std::string header = p.templates.front();
        // Cases are numbered from 1 in the header but from 0 in the part: a part with first 0 and
        // count 100 would read "cases 1-100".
        EXPECT_NE(header.find("# part " + std::to_string(k + 1) + " of " + std::to_string(parts.size()) + ": cases " +
                              std::to_string(parts[k].first + 1) + "-" + std::to_string(next) + " of 4000\n"),
                  std::string::npos)
            << header;
        // A part that starts within the group says which first.
        EXPECT_EQ(header.find("-------------- GTE 0x12 MVMVA (big)\n") != std::string::npos, k > 0) << header;
    }
    EXPECT_EQ(next, 4000u);
}

TEST(Program, ACaseTooLargeForTheConsoleAloneIsRefusedByName) {
    const CaseList list = read_text("Test 1\n" + suite_shaped_case(2, 0x06) + "Test huge\n# " + std::string(RAM_BYTES, 'x') + "\n");
    try {
        // Refusal is an exception, unlike the reader's false and error text, so returning normally
        // is the failure here.
        plan_parts(list);
        ADD_FAILURE() << "a case of 2 MiB planned";
    } catch (const std::length_error &e) {
        EXPECT_EQ(std::string(e.what()), "in.log:200: Test huge alone does not fit the console's RAM");
    }
}

TEST(Dump, GivesBackTheLogItsRecordsPrint) {
    std::string text;
    for (int n = 1; n <= 3000; ++n)
        text += suite_shaped_case(n, 0x4A000000u | static_cast<uint32_t>(n % 64) << 13 | 0x12);
    const CaseList list = read_text(text);
    const std::vector<Part> parts = plan_parts(list);
    ASSERT_GE(parts.size(), 2u);
    std::vector<Program> programs;
    for (size_t k = 0; k < parts.size(); ++k)
        programs.push_back(build_program(list, parts[k], static_cast<int>(k + 1), static_cast<int>(parts.size())));
    // The second part is used so that the right answer, index 1, cannot come from simply taking
    // the first program.
    const Program &second = programs[1];
    const std::vector<Record> records = model_records(list, second);
    const std::vector<uint8_t> ram = ram_after(second, records);

    DumpRecords found;
    std::string error;
    ASSERT_TRUE(read_dump(ram, programs, found, error)) << error;
    EXPECT_EQ(found.program, 1u);
    // Compares whole logs rather than records, which also shows that the program found prints the
    // same text around them.
    EXPECT_EQ(printed_log(programs[found.program], list, found.records), printed_log(second, list, records));

    // The records alone, from the address the log gives.
    const size_t from = second.records - RAM_BASE, bytes = second.count * RECORD_BYTES + 8;
    const std::vector<uint8_t> alone(ram.begin() + static_cast<long>(from), ram.begin() + static_cast<long>(from + bytes));
    ASSERT_TRUE(read_dump(alone, programs, found, error)) << error;
    EXPECT_EQ(found.program, 1u);

    std::vector<uint8_t> flipped = ram;
    // Byte 77 lies in the first record: past the 4-byte index it is byte 73 of the reads, in
    // register 18. The stored count and CRC stay as they were, so the CRC no longer agrees. The
    // message numbers parts from 1, hence "part 2".
    flipped[from + 77] ^= 0x10;
    EXPECT_FALSE(read_dump(flipped, programs, found, error));
    EXPECT_NE(error.find("part 2: the records at 0x"), std::string::npos) << error;
    EXPECT_NE(error.find("do not verify"), std::string::npos) << error;

    std::vector<uint8_t> unfinished = ram;
    // Overwrites only the count and CRC. The records are intact, yet without a valid ending they
    // must be reported as a program that had not ended, not as damaged data.
    std::memset(unfinished.data() + from + bytes - 8, 0xFF, 8);
    EXPECT_FALSE(read_dump(unfinished, programs, found, error));
    EXPECT_NE(error.find("had not ended"), std::string::npos) << error;

    // 0x10000 bytes is less than the RAM's 2 MiB, and is no whole number of 260-byte records plus
    // eight: 252 of them make 65528, 253 make 65788.
    const std::vector<uint8_t> short_dump(ram.begin(), ram.begin() + 0x10000);
    EXPECT_FALSE(read_dump(short_dump, programs, found, error));
    EXPECT_NE(error.find("no records of any part"), std::string::npos) << error;
}

} // namespace
