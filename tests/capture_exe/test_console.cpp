// The console program checked with tools this project did not write: its
// code disassembled by binutils and held to the CPU's rules, and run under
// unicorn with this model as coprocessor 2; its log read back by gte-replay,
// its checksums verified, its RAM dump turned back into the same log. Unicorn
// has no load delay: load-delay faults are caught by the disassembly alone.
#include "disassembly_rules.h"
#include "log_checks.h"
#include "run_tool.h"
#include "unicorn_console.h"

#include "capture_exe/exe_format.h"
#include "capture_exe/map_file.h"
#include "capture_exe/mips.h"
#include "psx/gte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace psx::capture_exe;
using namespace psx::capture_exe::test;

// Gives each test a directory of its own under WORK, emptied first so that no file of an earlier
// run can pass for one of this run. Names of parameterised tests hold slashes, which would nest
// directories, so "V2/SuiteFile.X/RTPS" becomes "V2.SuiteFile.X.RTPS".
fs::path test_dir() {
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "." + t->name();
    for (char &c : name)
        c = c == '/' ? '.' : c;
    const fs::path dir = fs::path(WORK) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> bytes_of(const fs::path &p) {
    const std::string text = file_text(p);
    return {text.begin(), text.end()};
}

// A program gte-capture-exe wrote, with its map.
struct Exe {
    fs::path path;
    std::vector<uint8_t> bytes;
    std::string map;
    // A name the map lacks is a non-fatal failure: the caller runs on with whatever a then holds.
    uint32_t address(const std::string &name) const {
        uint32_t a = 0;
        EXPECT_TRUE(map_address(map, name, a)) << name;
        return a;
    }
    // The file is a header followed by the image that loads at LOAD_ADDRESS, so LOAD_ADDRESS + 8
    // lies at HEADER_BYTES + 8. An address below LOAD_ADDRESS would wrap round, as the subtraction
    // is unsigned.
    size_t offset(uint32_t address) const { return HEADER_BYTES + (address - LOAD_ADDRESS); }
    // Plants one little-endian word in the copy held in memory; the file at path stays as written.
    // run_exe and disassembly work from bytes and so see the change, while a tool given path does
    // not.
    void set_word(uint32_t address, uint32_t w) {
        for (int i = 0; i < 4; ++i)
            bytes[offset(address) + static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (8 * i));
    }
};

// gte-capture-exe --out DIR/NAME.exe LIST: the programs it says it wrote, in order.
std::vector<Exe> write_programs(const fs::path &dir, const std::string &name, const fs::path &list) {
    const Ran r = run(quoted(TOOL) + " --out " + quoted(dir / (name + ".exe")) + " " + quoted(list), dir / "stderr.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Exe> out;
    // Must match a whole line. The path is taken as a run of non-blank characters, so a directory
    // with a space in its name would not match.
    static const std::regex line(R"((\S+\.exe): cases \d+-\d+ of \d+, \d+ bytes; prints \d+ bytes, .* at 115200 baud)");
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(l, m, line)) << l;
        // A line that did not match has already failed the test above; it is passed over here
        // because it has no path to read.
        if (!m.empty())
            out.push_back({fs::path(m[1].str()), bytes_of(m[1].str()), file_text(m[1].str() + ".map")});
    }
    return out;
}

// Narrows the code range the map gives to the part that holds coprocessor instructions, which is
// where run_console is to stand in with the model. It reads e.bytes, so words planted with
// set_word are what runs.
ConsoleRun run_exe(const Exe &e, const ConsoleOptions &options = {}) {
    uint32_t code_begin = 0, code_end = 0, cop_begin = 0, cop_end = 0;
    EXPECT_TRUE(map_code_range(e.map, code_begin, code_end));
    EXPECT_TRUE(coprocessor_range(e.bytes, code_begin, code_end, cop_begin, cop_end));
    return run_console(e.bytes, cop_begin, cop_end, e.address("hang"), options);
}

// gte-replay over a log: its status and the "total M/N" it prints.
struct Replayed {
    int status = -1;
    // The counts stay -1 when no total is found. Two of them would then compare equal, which is
    // why run_and_check also asks for more than 0 cases.
    long matching = -1, cases = -1;
    std::string out;
};
Replayed replay(const fs::path &log) {
    const Ran r = run(quoted(REPLAY) + " " + quoted(log), log.string() + ".err");
    Replayed out{r.status, -1, -1, r.out};
    std::smatch m;
    // The line must end right after the second number. A log with damaged cases has ", damaged 1"
    // there, so it leaves both counts at -1; the damage test reads that line from the output
    // itself.
    static const std::regex total(R"(\ntotal +(\d+)/(\d+)\n)");
    if (std::regex_search(r.out, m, total)) {
        out.matching = std::stol(m[1]);
        out.cases = std::stol(m[2]);
    }
    return out;
}

size_t cases_in(const fs::path &list) {
    std::istringstream in(file_text(list));
    size_t n = 0;
    for (std::string l; std::getline(in, l);)
        n += l.rfind("Test ", 0) == 0 ? 1 : 0;
    return n;
}

// Runs every program of a list and checks all the item asks: the log replays
// clean, its checksums verify, its RAM dump gives the same log.
void run_and_check(const fs::path &dir, const std::string &name, const fs::path &list) {
    const std::vector<Exe> programs = write_programs(dir, name, list);
    // An ASSERT leaves only this function, not the test that called it, and works here because the
    // function returns void.
    ASSERT_FALSE(programs.empty());
    size_t total = 0;
    double seconds = 0;
    for (const Exe &e : programs) {
        const ConsoleRun ran = run_exe(e);
        // Checked before anything is written, so a run that broke off leaves no partial log or
        // dump to be judged below.
        ASSERT_EQ(ran.error, "") << e.path;
        seconds += ran.seconds;
        const fs::path log = e.path.string() + ".log", dump = e.path.string() + ".ram";
        write_text(log, ran.printed);
        write_text(dump, std::string(ran.ram.begin(), ran.ram.end()));
        const Replayed r = replay(log);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_GT(r.cases, 0) << r.out;
        EXPECT_EQ(r.matching, r.cases) << r.out;
        size_t checked = 0;
        EXPECT_EQ(checksum_problems(ran.printed, checked), std::vector<std::string>{}) << e.path;
        // One verified checksum for each case replayed: a case whose checksum line went missing
        // would show here even though no checksum is wrong.
        EXPECT_EQ(static_cast<long>(checked), r.cases);
        total += checked;
        // The tool gets the same list again, along with the RAM as it stood when the run ended,
        // and must rebuild from the two what the program printed.
        const Ran back = run(quoted(TOOL) + " --from-dump " + quoted(dump) + " " + quoted(list), dir / "stderr.txt");
        EXPECT_EQ(back.status, 0) << back.err;
        // Compared byte for byte inside EXPECT_TRUE, so that a failure names the dump instead of
        // printing two whole logs.
        EXPECT_TRUE(back.out == ran.printed) << "--from-dump of " << dump << " is not the printed log";
    }
    // A long list is split over several programs. The sum over all of them must come back to the
    // list's own count, so a case lost at a split is noticed.
    EXPECT_EQ(total, cases_in(list));
    std::printf("%s: %zu cases in %zu program%s, %.2f s under unicorn\n", name.c_str(), total, programs.size(),
                programs.size() == 1 ? "" : "s", seconds);
}

TEST(OnUnicorn, TheWantedListPrintsEveryCaseAsTheModelGivesIt) {
    const fs::path dir = test_dir();
    run_and_check(dir, "wanted", WANTED);
    // The log begins as the file format asks, then where its records are.
    const std::string log = file_text(dir / "wanted.exe.log");
    // rfind with position 0 can match only at the start, so this is a test for a prefix; the same
    // idiom is used throughout for lines.
    EXPECT_EQ(log.rfind("# psx-gte-captures: read-backs all\n# records at 0x8", 0), 0u) << log.substr(0, 200);
}

class SuiteFile : public testing::TestWithParam<const char *> {};

TEST_P(SuiteFile, PrintsEveryCaseAsTheModelGivesIt) {
    const fs::path dir = test_dir();
    const fs::path list = dir / (std::string(GetParam()) + ".log");
    // Turns the suite's packed JSON into the text list that gte-capture-exe takes, so from here on
    // a suite file goes the same way as the wanted list.
    const Ran to = run(quoted(SUITE) + " --to-captures " + quoted(fs::path(SUITE_DIR) / (std::string(GetParam()) + ".json.gz")),
                       dir / "stderr.txt");
    ASSERT_EQ(to.status, 0) << to.err;
    write_text(list, to.out);
    run_and_check(dir, GetParam(), list);
}

const char *const COMMAND_FILES[] = {"RTPS", "NCLIP", "OP",   "DPCS", "INTPL", "MVMVA", "NCDS", "CDP",
                                     "NCDT", "NCCS",  "CC",   "NCS",  "NCT",   "SQR",   "DCPL", "DPCT",
                                     "AVSZ3", "AVSZ4", "RTPT", "GPF",  "GPL",   "NCCT"};
// The file name becomes the last part of the test's name, so one command can be run by itself with
// a filter. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(V2, SuiteFile, testing::ValuesIn(COMMAND_FILES),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

TEST(OnUnicorn, AFaultInTheCoprocessorShowsAsTheCasesItTouchesByName) {
    const fs::path dir = test_dir();
    const std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    ASSERT_EQ(programs.size(), 1u);
    const ConsoleRun clean = run_exe(programs[0]);
    ConsoleOptions fault;
    // Only a value with its top bit set can change: 0xFFFFFFFF would read as 0x7FFFFFFF, while
    // 0x00001234 stays the same. So the clean log alone tells which cases must fail.
    fault.fault_register = 24; // MAC0 read without its sign bit
    const ConsoleRun faulty = run_exe(programs[0], fault);
    ASSERT_EQ(faulty.error, "");
    write_text(dir / "faulty.log", faulty.printed);

    // The cases it touches: those whose MAC0 reads back negative.
    std::set<std::string> touched;
    // Walks the clean log, keeping the latest group and test name, since a read-back line carries
    // neither.
    std::istringstream in(clean.printed);
    std::string test, group;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("-------------- GTE ", 0) == 0) { // "0x01 RTPS", as gte-replay names the group
            // The prefix is 19 characters: 14 dashes, a space, "GTE" and a space. The group is
            // then cut at the second space of what follows, leaving number and name.
            const std::string rest = l.substr(19);
            group = rest.substr(0, rest.find(' ', rest.find(' ') + 1));
        }
        if (l.rfind("Test ", 0) == 0)
            test = l.substr(5);
        // The value's digits start at 12, the length of the prefix. The set is keyed by group and
        // test name together, in the form the FAIL lines take.
        if (l.rfind("< r[24] = 0x", 0) == 0 && std::stoul(l.substr(12), nullptr, 16) >= 0x80000000u)
            touched.insert("FAIL " + group + ", Test " + test);
    }
    // Without one negative MAC0 in the list the comparison below would hold for two empty sets and
    // prove nothing.
    ASSERT_FALSE(touched.empty());
    const Replayed r = replay(dir / "faulty.log");
    // gte-replay's status is 0 when all match, 1 for a difference and, as the damage test shows, 2
    // for a damaged log.
    EXPECT_EQ(r.status, 1);
    std::set<std::string> named;
    std::istringstream out(r.out);
    for (std::string l; std::getline(out, l);)
        if (l.rfind("FAIL ", 0) == 0) {
            // Each failure must be about MAC0: the fault may not spill over into another register.
            EXPECT_NE(l.find(": r[24] MAC0 expected 0x"), std::string::npos) << l;
            named.insert(l.substr(0, l.find(" (line ")));
        }
    // Equal sets mean both that no touched case was missed and that no untouched one was blamed.
    EXPECT_EQ(named, touched);
    EXPECT_EQ(r.cases - r.matching, static_cast<long>(touched.size()));
    std::printf("MAC0 read without its sign bit: %zu of %ld cases differ, each named\n", named.size(), r.cases);
}

// The counts of gte-evidence --json: its totals, and each row's cases, in the order it lists them.
struct Evidence {
    int status = -1;
    long confirming = -1, differing = -1, damaged = -1;
    std::vector<long> rows;
    std::string out;
};
Evidence evidence(const fs::path &log) {
    const Ran r = run(quoted(EVIDENCE) + " --json - " + quoted(log), log.string() + ".evidence.err");
    // Output and errors are joined, so failure messages show both and a search of out covers both.
    Evidence e{r.status, -1, -1, -1, {}, r.out + r.err};
    std::smatch m;
    // Needs the three keys next to each other in this order; otherwise the counts stay -1.
    static const std::regex totals(R"("confirming":(\d+),"differing":(\d+),"damaged":(\d+),)");
    if (std::regex_search(r.out, m, totals)) {
        e.confirming = std::stol(m[1]);
        e.differing = std::stol(m[2]);
        e.damaged = std::stol(m[3]);
    }
    static const std::regex row(R"("label":"[^"]*","cases":(\d+)\})");
    // Rows are looked for only from "commands" on, so a similar object earlier in the output is
    // not counted. Without that key rows stays empty, which the damage test refuses for the clean
    // log.
    const size_t commands = r.out.find("\"commands\":");
    if (commands != std::string::npos)
        for (auto it = std::sregex_iterator(r.out.begin() + static_cast<long>(commands), r.out.end(), row);
             it != std::sregex_iterator(); ++it)
            e.rows.push_back(std::stol((*it)[1]));
    return e;
}

// The log as a serial line might deliver it: the harness's --damage, each
// touching one case of the first group; what gte-replay, gte-evidence and
// gte-check --captures say of it.
TEST(OnUnicorn, ALogDamagedOnItsWayIsDamagedToEveryReaderNeverADifference) {
    // Works out from a clean run where each damage must fall, has the harness run the same program
    // with that damage, then compares each reader's account with its account of the clean log. The
    // offsets fit only because both runs print the same log.
    const fs::path dir = test_dir();
    const std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    ASSERT_EQ(programs.size(), 1u);
    const ConsoleRun clean = run_exe(programs[0]);
    ASSERT_EQ(clean.error, "");
    write_text(dir / "clean.log", clean.printed);
    const Replayed whole = replay(dir / "clean.log");
    ASSERT_EQ(whole.status, 0) << whole.out;
    const Evidence all = evidence(dir / "clean.log");
    ASSERT_EQ(all.status, 0) << all.out;
    ASSERT_EQ(all.damaged, 0);
    ASSERT_FALSE(all.rows.empty());

    const std::string &log = clean.printed;
    // Where case N's Test line is (its offset, and its line number from 1), and the offset of `text` after it.
    const auto test_line = [&](int n) { return log.find("\nTest " + std::to_string(n) + "\n") + 1; };
    const auto line_of = [&](size_t at) { return 1 + std::count(log.begin(), log.begin() + static_cast<long>(at), '\n'); };
    // Searches from the Test line onwards without stopping at the next one, so the register asked
    // for must be printed by case N itself.
    const auto after = [&](int n, const char *text) { return log.find(text, test_line(n)); };
    // "\n> r[7] = 0x" is 12 characters, so + 12 is the first digit of the value. "\n< r[32] = 0x"
    // is 13, so + 15 is the third. For drop-line, + 1 steps past the newline, so that line_of
    // counts the read-back's own line and not the one before it.
    const struct {
        std::string damage;
        int test; // the case it touches
    } damages[] = {
        {"drop-char:" + std::to_string(after(1, "\n> r[7] = 0x") + 12), 1},  // a digit of a write
        {"flip-char:" + std::to_string(after(2, "\n< r[32] = 0x") + 15), 2}, // a digit of a read-back
        {"drop-line:" + std::to_string(line_of(after(3, "\n< r[38] = 0x") + 1)), 3}, // a read-back's line
    };
    for (const auto &d : damages) {
        SCOPED_TRACE(d.damage);
        const std::string name = d.damage.substr(0, d.damage.find(':'));
        const fs::path damaged = dir / (name + ".log");
        // The harness is given the file on disk and runs the program itself, so the damage is done
        // to the log as it is delivered and not to the program.
        const Ran harness = run(quoted(HARNESS) + " --damage " + d.damage + " --log " + quoted(damaged) + " " +
                                    quoted(programs[0].path),
                                dir / (name + ".harness.err"));
        ASSERT_EQ(harness.status, 0) << harness.err;
        // The line number comes from the clean log but holds for the damaged one too: the damage
        // always falls below the case's Test line, so even a dropped line moves only what comes
        // later.
        const std::string where = "Test " + std::to_string(d.test) + " (line " + std::to_string(line_of(test_line(d.test))) + ")";
        std::printf("--damage %s: the case of %s\n", d.damage.c_str(), where.c_str());

        const Replayed r = replay(damaged);
        EXPECT_EQ(r.status, 2) << r.out;
        // Found at 0: the damaged case is the first thing reported.
        EXPECT_EQ(r.out.find("DAMAGED 0x01 RTPS, " + where + ": line "), 0u) << r.out;
        EXPECT_EQ(r.out.find("FAIL "), std::string::npos) << r.out;
        // The others match, and the damaged one is neither among them nor counted twice.
        EXPECT_NE(r.out.find("\ntotal        " + std::to_string(whole.cases - 1) + "/" + std::to_string(whole.cases - 1) +
                             ", damaged 1\n"),
                  std::string::npos)
            << r.out;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("DAMAGED ", 0) == 0)
                std::printf("  gte-replay: %s\n", l.c_str());

        const Evidence e = evidence(damaged);
        EXPECT_EQ(e.status, 2) << e.out;
        EXPECT_EQ(e.differing, 0) << e.out;
        EXPECT_EQ(e.damaged, 1) << e.out;
        EXPECT_EQ(e.confirming, all.confirming - 1) << e.out;
        EXPECT_EQ(e.out.find("differs: "), std::string::npos) << e.out;
        const Ran text = run(quoted(EVIDENCE) + " " + quoted(damaged), dir / (name + ".evidence.err"));
        EXPECT_NE(text.out.find("\ndamaged: " + damaged.string() + " " + where + ": line "), std::string::npos) << text.out;
        // Its rows count every case but the damaged one: the clean log's counts less that case's alone.
        const fs::path alone = dir / (name + ".alone.log");
        // Cuts the case out of the clean log, from its Test line up to its crc32 line; the + 1
        // keeps the newline that ends the last line. The slice has neither group heading nor
        // checksum, and gte-evidence must still count it as one confirming case.
        const size_t from = test_line(d.test), to = log.find("\n# crc32 ", from) + 1;
        write_text(alone, log.substr(from, to - from));
        const Evidence one = evidence(alone);
        ASSERT_EQ(one.status, 0) << one.out;
        ASSERT_EQ(one.confirming, 1) << one.out;
        // Rows are paired by index below, so all three reports must list the same number of them.
        ASSERT_EQ(e.rows.size(), all.rows.size());
        ASSERT_EQ(one.rows.size(), all.rows.size());
        for (size_t i = 0; i < all.rows.size(); ++i)
            EXPECT_EQ(e.rows[i] + one.rows[i], all.rows[i]) << "row " << i;

        const Ran c = run(quoted(CHECK) + " --jobs 2 --save " + quoted(dir / (name + ".saved")) + " --captures " + quoted(damaged) +
                              " " + quoted(ADAPTER),
                          dir / (name + ".check.err"));
        EXPECT_EQ(c.status, 2) << c.out << c.err;
        EXPECT_NE(c.out.find("\n  damaged: " + where + ": line "), std::string::npos) << c.out;
        EXPECT_NE(c.out.find("\ndamaged 1: not run"), std::string::npos) << c.out;
        // The count here is written out, unlike the totals above, which are worked out from the
        // clean log.
        EXPECT_NE(c.out.find("every case of 1,703 gives the recorded results; 1 damaged case not run\n"), std::string::npos) << c.out;
        EXPECT_NE(c.err.find(damaged.string() + ": 1 damaged case (named in the report), not run"), std::string::npos) << c.err;
    }
}

TEST(OnUnicorn, TheHarnessRefusesTheCoprocessorBeforeCu2AndWithInterruptsOn) {
    const fs::path dir = test_dir();
    const std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    ASSERT_EQ(programs.size(), 1u);
    // Two separate copies, each with one fault, so that each error can have only one cause.
    Exe no_cu2 = programs[0], interrupts_on = programs[0];
    // 16 bytes on is the fifth instruction of the routine. With a nop in its place the new Status
    // is computed but never written, so the first coprocessor instruction meets the old one.
    no_cu2.set_word(no_cu2.address("cu2_enable") + 16, mips::nop());             // its MTC0
    interrupts_on.set_word(interrupts_on.address("interrupts_off") + 16, mips::nop()); // its MTC0
    EXPECT_NE(run_exe(no_cu2).error.find("a coprocessor-2 instruction before CU2 is set"), std::string::npos);
    EXPECT_NE(run_exe(interrupts_on).error.find("a coprocessor-2 instruction with interrupts on"), std::string::npos);
}

// A program written here: LWC2 and SWC2, which gte-capture-exe never emits, and putchar at 0x800000A0.
TEST(OnUnicorn, TheHarnessCarriesOutLwc2AndSwc2AndServesTheBiosAtBothAddresses) {
    using namespace mips;
    // Opcode in the top 6 bits, then base, rt and a 16-bit offset. The mask keeps a negative
    // offset out of the upper fields: -4 becomes 0xFFFC.
    const auto lwc2 = [](uint32_t rt, int32_t offset, Reg base) { return 0x32u << 26 | base << 21 | rt << 16 | (offset & 0xFFFF); };
    const auto swc2 = [](uint32_t rt, int32_t offset, Reg base) { return 0x3Au << 26 | base << 21 | rt << 16 | (offset & 0xFFFF); };
    Assembler a(LOAD_ADDRESS);
    const Label data = a.label(), hang = a.label();
    // Sets CU2 and clears bit 0 of Status, the interrupt enable, by masking with -2 (0xFFFFFFFE).
    // The harness refuses coprocessor 2 without both. The nop after mfc0 covers its load delay,
    // and those after mtc0 let the new Status take effect.
    a.emit({mfc0(t0, COP0_STATUS), nop(), lui(t1, STATUS_CU2 >> 16), or_(t0, t0, t1), addiu(t2, zero, -2),
            and_(t2, t0, t2), mtc0(t2, COP0_STATUS), nop(), nop()});
    a.la(s0, data);
    // Loads register 9 from the first data word and stores it to the second. Afterwards Status is
    // written from t0, not t2: CU2 stays set and the interrupt bit goes back to what it was.
    a.emit({lwc2(9, 0, s0), nop(), nop(), swc2(9, 4, s0), nop(), nop(), mtc0(t0, COP0_STATUS), nop(), nop()});
    a.li(t2, 0x800000A0u);
    // The character is set in the jump's delay slot, so it is in a0 before the call is served.
    a.emit({addiu(t1, zero, BIOS_PUTCHAR), jalr(t2), addiu(a0, zero, 'k')});
    a.bind(hang);
    // The program ends in a branch to itself, and this address is what run_console is given as
    // hang.
    a.b(hang);
    a.emit(nop());
    a.bind(data);
    a.emit({0x12345678u, 0});
    std::vector<uint8_t> image;
    for (const uint32_t w : a.words())
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<uint8_t>(w >> (8 * i)));
    // Program counter and load address are the same, since the first word assembled is the first
    // to run.
    ExeHeader h;
    h.pc = LOAD_ADDRESS;
    h.load = LOAD_ADDRESS;
    h.stack = STACK_TOP;
    const std::vector<uint8_t> exe = exe_file(h, image);
    uint32_t begin = 0, end = 0;
    // The search ends at data, so the two data words are not taken for instructions.
    ASSERT_TRUE(coprocessor_range(exe, LOAD_ADDRESS, a.address_of(data), begin, end));

    const ConsoleRun ran = run_console(exe, begin, end, a.address_of(hang));
    ASSERT_EQ(ran.error, "");
    EXPECT_EQ(ran.printed, "k");
    psx_gte_state model;
    psx_gte_reset(&model);
    // Bit 15 of 0x5678 is clear, so the value expected back is 0x00005678: different from the word
    // loaded, which shows that it went through the register.
    psx_gte_write_data(&model, 9, 0x12345678u); // IR1 keeps 16 bits, read back sign-extended
    uint32_t stored = 0;
    std::memcpy(&stored, ran.ram.data() + (a.address_of(data) + 4 - RAM_BASE), 4);
    EXPECT_EQ(stored, psx_gte_read_data(&model, 9));
    // One load and one store.
    EXPECT_EQ(ran.moves, 2u);

    // A coprocessor instruction outside the range hooked reaches unicorn, which refuses it.
    const ConsoleRun unhooked = run_console(exe, end, end + 4, a.address_of(hang));
    EXPECT_NE(unhooked.error.find("unicorn raised exception"), std::string::npos) << unhooked.error;
}

TEST(OnUnicorn, ADamagedDumpIsRefusedAsDamaged) {
    const fs::path dir = test_dir();
    const std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    ASSERT_EQ(programs.size(), 1u);
    ConsoleRun ran = run_exe(programs[0]);
    const uint32_t records = programs[0].address("records");
    // Flips a single bit 1000 bytes into the records, the smallest damage a checksum has to catch.
    ran.ram[records - RAM_BASE + 1000] ^= 0x04;
    write_text(dir / "damaged.ram", std::string(ran.ram.begin(), ran.ram.end()));
    const Ran back = run(quoted(TOOL) + " --from-dump " + quoted(dir / "damaged.ram") + " " + quoted(WANTED), dir / "stderr.txt");
    EXPECT_EQ(back.status, 2);
    // No part of a log may come out of a dump that does not verify.
    EXPECT_EQ(back.out, "");
    EXPECT_NE(back.err.find("do not verify"), std::string::npos) << back.err;
    EXPECT_NE(back.err.find("the dump is damaged"), std::string::npos) << back.err;
}

// Binutils' disassembly of a program's code range, as CI runs it.
std::vector<Instruction> disassembly(const Exe &e, const fs::path &dir) {
    uint32_t begin = 0, end = 0;
    EXPECT_TRUE(map_code_range(e.map, begin, end));
    const fs::path code = dir / (e.path.filename().string() + ".code");
    write_text(code, std::string(e.bytes.begin() + static_cast<long>(e.offset(begin)),
                                 e.bytes.begin() + static_cast<long>(e.offset(end))));
    char vma[16];
    std::snprintf(vma, sizeof vma, "0x%08x", begin);
    // A raw file has no sections, hence -D with the format and machine given. -z keeps runs of
    // zero words, which are nops here and would otherwise be skipped. Numeric register names and
    // no aliases give the rules one spelling for each instruction, and --adjust-vma makes the
    // addresses agree with the map.
    const Ran r = run(quoted(OBJDUMP) + " -D -z -b binary -m mips:3000 -M no-aliases,gpr-names=numeric --adjust-vma=" + vma +
                          " " + quoted(code),
                      dir / "objdump.err");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Instruction> out = parse_objdump(r.out);
    // Four bytes to an instruction: a range of 0x40 bytes must give 16. A line left out would make
    // instructions look adjacent that are not, and the rules are about neighbours.
    EXPECT_EQ(out.size(), (end - begin) / 4) << "every word of the code disassembled";
    return out;
}

bool mentions(const std::vector<std::string> &broken, const std::string &what) {
    for (const std::string &b : broken)
        if (b.find(what) != std::string::npos)
            return true;
    return false;
}

TEST(Disassembly, TheCodeKeepsTheCpusRules) {
    const fs::path dir = test_dir();
    std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    // MVMVA's file: the most command routines, over several programs.
    const fs::path mvmva = dir / "MVMVA.log";
    write_text(mvmva, run(quoted(SUITE) + " --to-captures " + quoted(fs::path(SUITE_DIR) / "MVMVA.json.gz"), dir / "stderr.txt").out);
    for (Exe &e : write_programs(dir, "MVMVA", mvmva))
        programs.push_back(std::move(e));
    // One program of the wanted list and at least two of MVMVA, so a list split over programs is
    // covered.
    ASSERT_GE(programs.size(), 3u);
    for (const Exe &e : programs)
        EXPECT_EQ(broken_rules(disassembly(e, dir)), std::vector<std::string>{}) << e.path;
}

// Shows that broken_rules can fail: each fault is planted in a program that otherwise keeps the
// rules, and the matching complaint must appear.
TEST(Disassembly, EachRuleBrokenIsSeen) {
    const fs::path dir = test_dir();
    const std::vector<Exe> programs = write_programs(dir, "wanted", WANTED);
    ASSERT_EQ(programs.size(), 1u);
    using namespace mips;
    const Exe &clean = programs[0];
    // A read stub takes four words, so the first command routine begins 16 bytes after the last
    // one. last_read + 12 is therefore the word directly before a command, where the planted move
    // comes too close to it.
    const uint32_t write5 = clean.address("write r[5] VZ2 (MTC2)"), read9 = clean.address("read r[9] IR1 (MFC2)"),
                   last_read = clean.address("read r[63] FLAG (CFC2)"), first_command = last_read + 16;
    // One plant may break further rules as well, so only the complaint named in seen is asked for.
    // Blanking write5, for example, leaves 31 of the 32 data register moves, and a planted
    // cop2(0x1) makes a second routine beside the real one.
    const struct {
        const char *fault;
        std::vector<std::pair<uint32_t, uint32_t>> words; // address, word planted
        const char *seen;
    } planted[] = {
        {"a write stub's move after its jr", {{write5, jr(ra)}, {write5 + 4, mtc2(a0, 5)}}, "a coprocessor instruction in a branch delay slot"},
        {"a read stub that uses its read at once", {{read9 + 4, addu(v0, v0, zero)}, {read9 + 8, jr(ra)}, {read9 + 12, nop()}},
         "names $2, loaded by the instruction before"},
        {"a load in a delay slot", {{write5 + 8, lw(t0, 0, a0)}}, "a load in a branch delay slot"},
        {"a move just before a command", {{last_read + 12, mtc2(a0, 0)}}, "a COP2 command within two instructions of mtc2"},
        {"a read just after a command", {{first_command + 4, mfc2(v0, 0)}, {first_command + 8, jr(ra)}},
         "a read within two instructions of the command"},
        {"Cause read in place of Status", {{clean.address("cu2_enable"), mfc0(t0, 13)}}, "a coprocessor-0 register other than Status"},
        {"an instruction it does not emit", {{write5 + 12, 0xC8850000u}}, "not an instruction the generator emits"},
        {"a register without its write stub", {{write5, nop()}}, "mtc2: 31 registers moved, not 32"},
        {"a second routine for a command", {{write5 + 12, cop2(0x1)}}, "c2 0x1: 2 routines, not one"},
    };
    for (const auto &p : planted) {
        // A fresh copy each time, so faults do not add up from one entry to the next.
        Exe e = clean;
        for (const auto &[address, word] : p.words)
            e.set_word(address, word);
        const std::vector<std::string> broken = broken_rules(disassembly(e, dir));
        EXPECT_TRUE(mentions(broken, p.seen)) << p.fault << ": not seen as \"" << p.seen << "\"";
    }
}

} // namespace
