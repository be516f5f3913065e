// gte-check end to end: adapters over this library, unchanged, with one
// planted fault each, crashing, hanging or unusable, run through the tool;
// its cases replayed through gte-replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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

// Each planted fault is found as exactly one finding whose smallest case
// writes at most 3 registers and replays clean through gte-replay (it holds
// this model's results, which the faulty adapter does not give).
struct Planted {
    const char *adapter;
    const char *finding;
};
constexpr Planted planted[] = {
    {"fault_ir0_wrapped", "RTPS: differs in IR0"},
    {"fault_sxyp_no_push", "write to SXYP: differs in SXY0-SXY2"},
    {"fault_flag_summary", "write to FLAG: differs in FLAG (ERROR)"},
    {"fault_lm_ignored", "OP lm=1: differs in IR1-IR3"},
    {"fault_exact_divide", "UNR divider: the quotient differs"},
};

class PlantedFault : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFault, FoundOnceAndShrunk) {
    const Planted &p = GetParam();
    const Result r = check("--seed 1 --cases 20000", p.adapter);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(count(r.out, "\nfinding "), 1u) << r.out;
    EXPECT_NE(r.out.find("1 finding in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("finding 1: " + std::string(p.finding) + "\n"), std::string::npos) << r.out;
    if (std::string(p.adapter) == "fault_exact_divide") {
        std::smatch m;
        const std::regex divide("unr_divide\\(0x[0-9a-f]+, 0x[0-9a-f]+\\) gives (0x[0-9a-f]+), this model (0x[0-9a-f]+)");
        ASSERT_TRUE(std::regex_search(r.out, m, divide)) << r.out;
        EXPECT_NE(m[1].str(), m[2].str());
        return;
    }
    const std::string block = smallest_case(r.out);
    ASSERT_FALSE(block.empty()) << r.out;
    EXPECT_LE(count(block, "\n> r["), 3u) << block;
    EXPECT_NE(r.out.find("where it differs:"), std::string::npos) << r.out;
    const std::string file = std::string(WORK_DIR) + "/smallest-" + p.adapter + ".log";
    std::ofstream(file) << block;
    const Result replay = run(tool(GTE_REPLAY) + " " + file);
    EXPECT_EQ(replay.status, 0) << block << replay.out << replay.err;
    EXPECT_NE(replay.out.find("total        1/1"), std::string::npos) << replay.out;
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlantedFault, ::testing::ValuesIn(planted),
                         [](const auto &info) { return std::string(info.param.adapter); });

TEST(GteCheck, TheSameSeedGivesTheSameReport) {
    const Result a = check("--seed 3 --cases 5000", "fault_lm_ignored");
    const Result b = check("--seed 3 --cases 5000", "fault_lm_ignored");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.out, b.out);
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
    const struct {
        std::string command, message;
    } cases[] = {
        {tool(GTE_CHECK) + " " + missing, "gte-check: adapter " + missing + ": no such file\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_no_symbol"), "does not export psx_gte_check_adapter\n"},
        {tool(GTE_CHECK) + " " + adapter("bad_wrong_abi"), "its abi_version is 2; this checker needs 1\n"},
        {tool(GTE_CHECK) + " " + GTE_CHECK, "cannot load it:"},
        {tool(GTE_CHECK) + " --only RTPS,BAR " + adapter("self"), "gte-check: --only: BAR is no command"},
        {tool(GTE_CHECK) + " --cases many " + adapter("self"), "gte-check: --cases needs a number"},
        {tool(GTE_REPLAY) + " --only BAR " + missing, "gte-replay: --only: BAR is no command"},
    };
    for (const auto &c : cases) {
        const Result r = run(c.command);
        EXPECT_EQ(r.status, 2) << c.command << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << "\n" << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    }
}

TEST(GteCheck, OnlyChecksTheCommandsListed) {
    const Result r = check("--seed 4 --cases 2000 --only NCLIP,0x06,UNR", "fault_lm_ignored");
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
    EXPECT_NE(diverged.out.find("first seen in line 9 (`mtc2 SXYP 0x00300030`"), std::string::npos) << diverged.out;
    EXPECT_LE(count(smallest_case(diverged.out), "\n> r["), 3u) << diverged.out;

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
    EXPECT_NE(clean.out.find("every case of 1150 gives the recorded results"), std::string::npos) << clean.out;
    const Result faulty = check("--captures " + std::string(CAPTURES), "fault_lm_ignored");
    EXPECT_EQ(faulty.status, 1) << faulty.out << faulty.err;
    EXPECT_NE(faulty.out.find("finding 1: OP lm=1: differs in IR1-IR3\n"), std::string::npos) << faulty.out;
    EXPECT_NE(faulty.out.find("first seen in Test "), std::string::npos) << faulty.out;
}

} // namespace
