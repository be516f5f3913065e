// gte-check end to end: adapters over this library, unchanged, with one
// planted fault each, crashing, hanging or unusable, run through the tool;
// its cases replayed through gte-replay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Result run(const std::string &command) {
    // Tests may run in parallel: each process its own files.
    const std::string stem = std::string(WORK_DIR) + "/run-" + std::to_string(::getpid());
    const std::string out = stem + ".out", err = stem + ".err";
    const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A tool's command line: under an emulator (a cross build's tests), through it.
std::string tool(const char *path) {
    const std::string prefix = TOOL_PREFIX;
    return prefix.empty() ? path : prefix + " " + path;
}

std::string adapter(const std::string &name) { return std::string(ADAPTER_DIR) + "/adapter_" + name + ".so"; }

Result check(const std::string &args, const std::string &name) {
    return run(tool(GTE_CHECK) + " " + args + " " + adapter(name));
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The first smallest case of a report: from its group line to the blank line after it.
std::string smallest_case(const std::string &report) {
    const size_t begin = report.find("-------------- GTE ");
    if (begin == std::string::npos)
        return "";
    return report.substr(begin, report.find("\n\n", begin) - begin + 1);
}

TEST(GteCheck, ThisLibraryAgreesWithItself) {
    const Result r = check("--seed 7 --cases 30000", "self");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no differences in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("seed 7 (--seed 7 repeats this run)"), std::string::npos) << r.out;
}

// The findings of a report, as their lines ("RTPS: differs in IR0").
std::vector<std::string> findings(const std::string &report) {
    std::vector<std::string> out;
    const std::regex line("\nfinding [0-9]+: ([^\n]*)\n");
    for (std::sregex_iterator m(report.begin(), report.end(), line), end; m != end; ++m)
        out.push_back((*m)[1].str());
    return out;
}

// A finding's signature: its line up to the first ": " ("RTPS", "OP lm=1", "write to SXYP").
std::string signature(const std::string &finding) { return finding.substr(0, finding.find(": ")); }

// Every smallest case of a report, each from its group line to the blank line after it.
std::vector<std::string> smallest_cases(const std::string &report) {
    std::vector<std::string> out;
    for (size_t begin = report.find("-------------- GTE "); begin != std::string::npos;
         begin = report.find("-------------- GTE ", begin + 1))
        out.push_back(report.substr(begin, report.find("\n\n", begin) - begin + 1));
    return out;
}

// Each planted fault, with one step changed, is found as exactly the findings
// listed: one per command it is in (and one for the divider when the divider
// itself is wrong), whatever registers and fields the random cases showed it
// with. Each smallest case writes few registers, replays clean through
// gte-replay (it holds this model's results, which the faulty adapter does
// not give), and checked as a capture file gives the same signature.
struct Planted {
    const char *adapter;
    std::vector<std::string> signatures; // in the order first seen
    const char *first;                   // the first finding's whole line, where it is fixed
    size_t most_writes;                  // registers written by the largest smallest case
};
const Planted planted[] = {
    {"fault_ir0_wrapped", {"RTPS"}, "RTPS: differs in IR0", 3},
    {"fault_sxyp_no_push", {"write to SXYP"}, "write to SXYP: differs in SXY0-SXY2", 3},
    {"fault_flag_summary", {"write to FLAG"}, "write to FLAG: differs in FLAG (ERROR)", 3},
    {"fault_lm_ignored", {"OP lm=1"}, "OP lm=1: differs in IR1-IR3", 3},
    {"fault_exact_divide", {"UNR divider"}, "UNR divider: the quotient differs", 0},
    {"fault_ir3_flag_mac3", {"RTPS", "RTPT"}, "", 3},
    {"fault_seed_table", {"RTPS", "RTPT", "UNR divider"}, "", 6},
    {"fault_nclip_flags", {"NCLIP"}, "", 3},
    {"fault_avsz4_wrapped", {"AVSZ4"}, "", 3},
    {"fault_cc_clamp", {"CC"}, "", 3},
    {"fault_flag_kept", {"SQR"}, "SQR: FLAG not cleared (it keeps bits from before)", 3},
};

void PrintTo(const Planted &p, std::ostream *os) { *os << p.adapter; }

class PlantedFault : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFault, FoundOnceAndShrunk) {
    const Planted &p = GetParam();
    const Result r = check("--seed 1 --cases 20000", p.adapter);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> found = findings(r.out);
    std::vector<std::string> signatures;
    for (const std::string &f : found)
        signatures.push_back(signature(f));
    EXPECT_EQ(signatures, p.signatures) << r.out;
    if (*p.first != '\0') {
        EXPECT_EQ(found.front(), p.first) << r.out;
    }
    if (std::string(p.adapter) != "fault_flag_kept") {
        EXPECT_EQ(r.out.find("FLAG not cleared"), std::string::npos) << r.out;
    }
    if (p.signatures.back() == "UNR divider") {
        std::smatch m;
        const std::regex divide("unr_divide\\(0x[0-9a-f]+, 0x([0-9a-f]+)\\) gives (0x[0-9a-f]+), this model (0x[0-9a-f]+)");
        ASSERT_TRUE(std::regex_search(r.out, m, divide)) << r.out;
        EXPECT_LE(std::stoul(m[1].str(), nullptr, 16), 0xFFFFul); // within what a command divides by
        EXPECT_NE(m[2].str(), m[3].str());
    }
    const std::vector<std::string> blocks = smallest_cases(r.out);
    ASSERT_EQ(blocks.size(), found.size() - (p.signatures.back() == "UNR divider" ? 1 : 0)) << r.out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::string &block = blocks[i];
        EXPECT_LE(count(block, "\n> r["), p.most_writes) << block;
        const std::string file = std::string(WORK_DIR) + "/smallest-" + p.adapter + "-" + std::to_string(i) + ".log";
        std::ofstream(file) << block;
        const Result replay = run(tool(GTE_REPLAY) + " " + file);
        EXPECT_EQ(replay.status, 0) << block << replay.out << replay.err;
        EXPECT_NE(replay.out.find("total        1/1"), std::string::npos) << replay.out;
        const Result again = check("--captures " + file, p.adapter);
        EXPECT_EQ(again.status, 1) << block << again.out << again.err;
        const std::vector<std::string> refound = findings(again.out);
        ASSERT_EQ(refound.size(), 1u) << again.out;
        EXPECT_EQ(signature(refound[0]), p.signatures[i]) << again.out;
    }
    const std::string total = found.size() == 1 ? "\n1 finding in " : "\n" + std::to_string(found.size()) + " findings in ";
    EXPECT_NE(r.out.find(total), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlantedFault, ::testing::ValuesIn(planted),
                         [](const auto &info) { return std::string(info.param.adapter); });

// Whatever the number of implementation processes: the same cases, counts,
// findings and smallest cases, crashes and the commands they keep out included.
TEST(GteCheck, TheSameSeedGivesTheSameReportForAnyJobs) {
    for (const char *adapter : {"fault_seed_table", "fault_crash"}) {
        const Result one = check("--seed 3 --cases 6000 --jobs 1", adapter);
        const Result three = check("--seed 3 --cases 6000 --jobs 3", adapter);
        EXPECT_EQ(one.status, 1) << one.out << one.err;
        EXPECT_EQ(one.out, three.out);
    }
}

// A crash and a hang are findings; the other commands are still checked.
TEST(GteCheck, CrashesAndHangsAreFindings) {
    const struct {
        const char *adapter, *finding, *other;
    } cases[] = {
        {"fault_crash", "finding 1: crash (signal 11) in RTPT\n", "\nRTPS "},
        {"fault_hang", "finding 1: hang (no progress for 500 ms) in NCDT\n", "\nNCCT "},
    };
    for (const auto &c : cases) {
        const Result r = check("--seed 2 --cases 4000 --timeout 500", c.adapter);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
        EXPECT_EQ(count(r.out, "\nfinding "), 1u) << r.out;
        // Another command's row: cases run, none differing.
        const size_t row = r.out.find(c.other);
        ASSERT_NE(row, std::string::npos) << r.out;
        std::istringstream fields(r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1));
        std::string name;
        long cases_run = 0, differing = -1;
        fields >> name >> cases_run >> differing;
        EXPECT_GT(cases_run, 50) << r.out;
        EXPECT_EQ(differing, 0) << r.out;
    }
}

// Bad input: exit 2 and one line that says what is wrong.
TEST(GteCheck, BadInputIsExitTwoWithAMessage) {
    const std::string missing = std::string(WORK_DIR) + "/no-such-adapter.so";
    // An adapter as a build for another processor would be: its ELF machine field changed (to 0x1234).
    const std::string foreign = std::string(WORK_DIR) + "/foreign-adapter.so";
    std::string foreign_target;
    {
        std::string elf = slurp(adapter("self"));
        ASSERT_GT(elf.size(), 20u);
        ASSERT_EQ(elf.substr(0, 4), "\x7f" "ELF") << "an ELF host is assumed here";
        const bool big_endian = elf[5] == 2;
        elf[18] = big_endian ? '\x12' : '\x34';
        elf[19] = big_endian ? '\x34' : '\x12';
        std::ofstream(foreign, std::ios::binary) << elf;
        foreign_target = std::string("machine 4660, ") + (elf[4] == 1 ? "32-bit" : "64-bit") +
                         (big_endian ? ", big-endian" : ", little-endian");
    }
    const struct {
        std::string command, message;
    } cases[] = {
        {tool(GTE_CHECK) + " " + missing, "gte-check: adapter " + missing + ": no such file\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_no_symbol"), "does not export psx_gte_check_adapter\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_wrong_abi"), "its abi_version is 2; this checker needs 1\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_null_create"), "its create() returned null: it made no coprocessor\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_cxx_linkage"),
         "it exports psx_gte_check_adapter with C++ linkage only (_Z21psx_gte_check_adapterv): declare it extern \"C\"\n"},
        {tool(GTE_CHECK) + " " + foreign, "it is built for another architecture (" + foreign_target + "); this checker is "},
        {tool(GTE_CHECK) + " " + GTE_CHECK, "cannot load it:"},
        {tool(GTE_CHECK) + " --only RTPS,BAR " + adapter("self"), "gte-check: --only: \"BAR\" is no command"},
        {tool(GTE_CHECK) + " --cases many " + adapter("self"), "gte-check: --cases needs a number"},
        {tool(GTE_CHECK) + " --jobs 0 " + adapter("self"), "gte-check: --jobs needs a number above 0"},
        {tool(GTE_REPLAY) + " --only BAR " + missing, "gte-replay: --only: \"BAR\" is no command"},
    };
    for (const auto &c : cases) {
        const Result r = run(c.command);
        EXPECT_EQ(r.status, 2) << c.command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << "\n" << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    }
}

TEST(GteCheck, OnlyChecksTheCommandsListed) {
    const Result r = check("--seed 4 --cases 2000 --only \"nclip, 0x06 ,Unr\"", "fault_lm_ignored");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\nNCLIP "), std::string::npos);
    EXPECT_NE(r.out.find("\nUNR "), std::string::npos);
    EXPECT_EQ(r.out.find("\nOP "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nmoves"), std::string::npos) << r.out;
}

// A trace recorded by a host replays clean; one that writes SXYP diverges
// where it does, and the divergence is shrunk.
TEST(GteCheck, TracesReplayToTheirFirstDivergence) {
    const std::string trace = std::string(WORK_DIR) + "/host.trace";
    const Result host = run(tool(EXAMPLE_HOST) + " " + trace);
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    const Result clean = check("--trace " + trace, "self");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("no divergence in"), std::string::npos) << clean.out;

    const Result diverged = check("--trace " + std::string(SOURCE_DIR) + "/fifo.trace", "fault_sxyp_no_push");
    EXPECT_EQ(diverged.status, 1) << diverged.out << diverged.err;
    EXPECT_NE(diverged.out.find("finding 1: write to SXYP: differs in SXY0-SXY2\n"), std::string::npos) << diverged.out;
    EXPECT_NE(diverged.out.find("\n  1 case; first seen in line 9 (`mtc2 SXYP 0x00300030`"), std::string::npos)
        << diverged.out;
    EXPECT_LE(count(smallest_case(diverged.out), "\n> r["), 3u) << diverged.out;

    // Register names in any case.
    const std::string lower = std::string(WORK_DIR) + "/lower.trace";
    std::ofstream(lower) << "ctc2 h 0x100\nmtc2 vxy0 0x00100010\ncop2 0x00080001\nmfc2 sxy2\ncfc2 Flag\n";
    const Result named = check("--trace " + lower, "self");
    EXPECT_EQ(named.status, 0) << named.out << named.err;

    const std::string bad = std::string(WORK_DIR) + "/bad.trace";
    std::ofstream(bad) << "mtc2 0 1\nmtc2 40 1\n";
    const Result r = check("--trace " + bad, "self");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.trace line 2: register '40' unknown"), std::string::npos) << r.err;
}

TEST(GteCheck, HardwareCapturesThroughAnAdapter) {
    if (std::string(CAPTURES).empty())
        GTEST_SKIP() << "no hardware captures beside the checkout";
    const Result clean = check("--captures " + std::string(CAPTURES), "self");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("every case of 1,150 gives the recorded results"), std::string::npos) << clean.out;
    const Result faulty = check("--captures " + std::string(CAPTURES), "fault_lm_ignored");
    EXPECT_EQ(faulty.status, 1) << faulty.out << faulty.err;
    EXPECT_NE(faulty.out.find("finding 1: OP lm=1: differs in IR1-IR3\n"), std::string::npos) << faulty.out;
    EXPECT_NE(faulty.out.find("first seen in Test "), std::string::npos) << faulty.out;
}

// Implementations that misbehave are named as such, not taken for GTE faults.
TEST(GteCheck, MisbehavingImplementations) {
    using Clock = std::chrono::steady_clock;
    // A divider that saturates where no command divides: no finding, one line that says so.
    const Result wide = check("--seed 1 --cases 20000", "divider_saturates_wide");
    EXPECT_EQ(wide.status, 0) << wide.out << wide.err;
    EXPECT_NE(wide.out.find("not findings: the divider differs in "), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find(" with a divisor above 0xFFFF"), std::string::npos) << wide.out;

    // create() returning null: refused at once.
    auto start = Clock::now();
    const Result null_create = check("", "bad_null_create");
    EXPECT_EQ(null_create.status, 2) << null_create.out << null_create.err;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    // Printing on both streams: none of it in the report, all of it in the file asked for.
    const std::string printed = std::string(WORK_DIR) + "/noisy-output.txt";
    const Result noisy = check("--seed 1 --cases 3000 --adapter-output " + printed, "noisy");
    EXPECT_EQ(noisy.status, 0) << noisy.err;
    EXPECT_EQ(noisy.out.rfind("gte-check: \"noisy\" against this model", 0), 0u) << noisy.out.substr(0, 200);
    EXPECT_EQ(noisy.out.find("command 0x"), std::string::npos);
    EXPECT_EQ(noisy.err, "");
    const std::string file = slurp(printed);
    EXPECT_NE(file.find("\ncommand 0x"), std::string::npos);
    EXPECT_NE(file.find("\ndebug: command 0x"), std::string::npos);

    // 2 ms a command and --time 5: over within a second of it, saying it stopped early.
    start = Clock::now();
    const Result slow = check("--seed 1 --cases 100000 --time 5", "slow");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(slow.status, 0) << slow.out << slow.err;
    EXPECT_LT(seconds, 6.0);
    EXPECT_TRUE(std::regex_search(slow.out, std::regex("\nno differences in [0-9,]+ cases, stopped by --time after "
                                                       "[0-9,]+ of 1[0-9]{2},[0-9]{3} cases\n")))
        << slow.out;
}

// --help: usage on standard output, status 0, from every tool.
TEST(GteCheck, HelpGoesToStandardOutput) {
    for (const char *program : {GTE_CHECK, GTE_REPLAY, GTE_VECTORS}) {
        const Result r = run(tool(program) + " --help");
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << program << "\n" << r.out;
        EXPECT_EQ(r.err, "") << program;
    }
    EXPECT_NE(run(tool(GTE_CHECK) + " --help").out.find("--seed S     every case derives from it (default: a new one"),
              std::string::npos);
}

} // namespace
