// gte-check end to end: adapters over this library, unchanged, with one
// planted fault each, crashing, hanging or unusable, run through the tool;
// its cases replayed through gte-replay.
#include <gtest/gtest.h>

#include "psx/gte.h"

#include "tool_run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test process saves its findings' cases in a folder of its own, unless told where.
const std::string SAVED = std::string(WORK_DIR) + "/findings-" + std::to_string(::getpid());

Result check(const std::string &args, const std::string &name) {
    const std::string save = args.find("--save ") == std::string::npos ? " --save " + SAVED : "";
    return run(tool(GTE_CHECK) + save + " " + args + " " + adapter(name));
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

// Every smallest case of a report, each from its group line to the blank line after it.
std::vector<std::string> smallest_cases(const std::string &report) {
    std::vector<std::string> out;
    for (size_t begin = report.find("-------------- GTE "); begin != std::string::npos;
         begin = report.find("-------------- GTE ", begin + 1))
        out.push_back(report.substr(begin, report.find("\n\n", begin) - begin + 1));
    return out;
}

// The lines of a report that start with `prefix`, without it.
std::vector<std::string> lines_after(const std::string &report, const std::string &prefix) {
    std::vector<std::string> out;
    for (size_t at = report.find("\n" + prefix); at != std::string::npos; at = report.find("\n" + prefix, at + 1)) {
        const size_t begin = at + 1 + prefix.size();
        out.push_back(report.substr(begin, report.find('\n', begin) - begin));
    }
    return out;
}

// The register lines of a case that lack their register's name as a comment
// (r[0]-r[31] the data registers, r[32]-r[63] the control ones), or that name another.
std::vector<std::string> unnamed_register_lines(const std::string &block) {
    std::vector<std::string> wrong;
    const std::regex line("\n[<>] r\\[([0-9]+)\\] = 0x[0-9a-f]{8}([^\n]*)");
    for (std::sregex_iterator m(block.begin(), block.end(), line), end; m != end; ++m) {
        const int r = std::stoi((*m)[1].str());
        const char *name = r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32);
        if (!std::regex_match((*m)[2].str(), std::regex(" +# " + std::string(name))))
            wrong.push_back((*m)[0].str().substr(1));
    }
    return wrong;
}

// A JSON suite v2 case as a file of one case, as a test would hold it.
std::string suite_v2_file(const std::string &json_case) {
    std::string order = "15,28"; // SXYP and IRGB first, then the rest in number order
    for (int r = 0; r < 64; ++r)
        if (r != 15 && r != 28)
            order += "," + std::to_string(r);
    // Of the kind the case is: a command case's file names its command.
    std::smatch word;
    std::string kind = "\"kind\":\"registers\"";
    if (std::regex_search(json_case, word, std::regex("\"word\":([0-9]+)"))) {
        psx_gte_command_info info;
        const uint32_t w = static_cast<uint32_t>(std::stoul(word[1].str()));
        kind = std::string("\"kind\":\"command\",\"command\":\"") +
               (psx_gte_describe_command(w, &info) != 0 ? info.mnemonic : "UNRECOGNISED") + "\"";
    }
    return "{\"format\":\"psx-gte-suite/2\"," + kind + ",\"write_order\":[" + order + "],\"cases\":[" + json_case +
           "]}\n";
}

// Each planted fault, with one step changed, is found as exactly the findings
// listed, labelled from the fault alone: one per command it is in (and one for
// the divider when the divider itself is wrong, first, the commands it
// explains pointing to it). Each smallest case writes few registers, is saved
// in the capture format with this model's results (gte-replay passes it), and
// its rerun line, run as printed, finds the same label again; so does its JSON
// suite v2 case, checked as a suite file.
struct Planted {
    const char *adapter;
    std::vector<std::string> labels; // in the report's order
    size_t most_writes;              // registers written by the largest smallest case
};
const Planted planted[] = {
    {"fault_ir0_wrapped", {"RTPS: differs in IR0, FLAG (IR0_SAT)"}, 3},
    {"fault_sxyp_no_push", {"write to SXYP: differs in SXY0-SXY2"}, 3},
    {"fault_flag_summary", {"write to FLAG: differs in FLAG (ERROR)"}, 3},
    {"fault_lm_ignored", {"OP lm=1: differs in IR1-IR3, FLAG (IR1_SAT IR2_SAT IR3_SAT ERROR)"}, 3},
    {"fault_exact_divide", {"UNR divider: the quotient differs"}, 0},
    {"fault_ir3_flag_mac3", {"RTPS: differs in FLAG (IR3_SAT)", "RTPT: differs in FLAG (IR3_SAT)"}, 3},
    {"fault_seed_table",
     {"UNR divider: the quotient differs",
      "RTPS: differs in IR0, SXY0-SXY2, MAC0, FLAG (MAC0_POS MAC0_NEG SX2_SAT SY2_SAT IR0_SAT ERROR)",
      "RTPT: differs in IR0, SXY0-SXY2, MAC0, FLAG (MAC0_POS MAC0_NEG SX2_SAT SY2_SAT IR0_SAT)"},
     6},
    {"fault_nclip_flags", {"NCLIP: differs in FLAG (MAC0_POS MAC0_NEG ERROR)"}, 3},
    {"fault_avsz4_wrapped", {"AVSZ4: differs in OTZ, FLAG (SZ_OTZ_SAT)"}, 3},
    {"fault_cc_clamp", {"CC: differs in RGB0-RGB2, FLAG (COLOR_G_SAT COLOR_B_SAT)"}, 3},
    {"fault_flag_kept", {"SQR: FLAG not cleared (it keeps bits from before)"}, 3},
    {"fault_mvmva_reserved",
     {"MVMVA mx=3 (reserved): differs in IR1-IR3, MAC1-MAC3, FLAG (MAC1_POS MAC2_POS MAC3_POS MAC1_NEG MAC2_NEG "
      "MAC3_NEG IR1_SAT IR2_SAT IR3_SAT ERROR)"},
     3},
    {"fault_mvmva_pushes_colour", {"MVMVA: writes outside its registers: RGB0-RGB2"}, 3},
};

void PrintTo(const Planted &p, std::ostream *os) { *os << p.adapter; }

class PlantedFault : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFault, FoundOnceLabelledAndShrunkToACaseThatReruns) {
    const Planted &p = GetParam();
    const Result r = check("--seed 2 --cases 20000", p.adapter);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> found = findings(r.out);
    EXPECT_EQ(found, p.labels) << r.out;
    const bool divider = p.labels.front() == "UNR divider: the quotient differs";
    if (divider) {
        std::smatch m;
        const std::regex divide("unr_divide\\(0x[0-9a-f]+, 0x([0-9a-f]+)\\) gives (0x[0-9a-f]+), this model (0x[0-9a-f]+)");
        ASSERT_TRUE(std::regex_search(r.out, m, divide)) << r.out;
        EXPECT_LE(std::stoul(m[1].str(), nullptr, 16), 0xFFFFul); // within what a command divides by
        EXPECT_NE(m[2].str(), m[3].str());
        EXPECT_EQ(count(r.out, "\n  follows from finding 1 (UNR divider): its division of H="), found.size() - 1) << r.out;
    }
    const std::vector<std::string> blocks = smallest_cases(r.out);
    const std::vector<std::string> reruns = lines_after(r.out, "  rerun: ");
    const std::vector<std::string> saved = lines_after(r.out, "  saved: ");
    ASSERT_EQ(blocks.size(), found.size() - (divider ? 1 : 0)) << r.out;
    ASSERT_EQ(reruns.size(), found.size()) << r.out;
    ASSERT_EQ(saved.size(), found.size()) << r.out;
    for (size_t i = 0; i < found.size(); ++i) {
        const bool division = divider && i == 0;
        if (!division) {
            const std::string &block = blocks[i - (divider ? 1 : 0)];
            EXPECT_LE(count(block, "\n> r["), p.most_writes) << block;
            EXPECT_GT(count(block, "\n< r["), 0u) << block;
            EXPECT_EQ(unnamed_register_lines(block), std::vector<std::string>{}) << block;
            const std::string file = saved[i].substr(0, saved[i].find(" (as a JSON"));
            const Result replay = run(tool(GTE_REPLAY) + " " + file);
            EXPECT_EQ(replay.status, 0) << block << replay.out << replay.err;
            EXPECT_NE(replay.out.find("total        1/1"), std::string::npos) << replay.out;
            // The same case as a JSON suite v2 case.
            std::smatch json;
            ASSERT_TRUE(std::regex_search(saved[i], json, std::regex("as a JSON suite v2 case: (.*)\\)$"))) << saved[i];
            const std::string suite = std::string(WORK_DIR) + "/suite-" + p.adapter + "-" + std::to_string(i) + ".json";
            std::ofstream(suite) << suite_v2_file(slurp(json[1].str()));
            const Result as_suite = check("--save " + SAVED + "-suite --suite " + suite, p.adapter);
            EXPECT_EQ(findings(as_suite.out), std::vector<std::string>{found[i]}) << as_suite.out << as_suite.err;
        }
        const std::string prefix = TOOL_PREFIX;
        const Result again = run((prefix.empty() ? "" : prefix + " ") + reruns[i]);
        EXPECT_EQ(again.status, 1) << reruns[i] << "\n" << again.out << again.err;
        EXPECT_EQ(findings(again.out), std::vector<std::string>{found[i]}) << reruns[i] << "\n" << again.out;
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

// The table's row of `name` as its numbers: cases, differ, findings (and not run).
std::vector<long> row_numbers(const std::string &report, const std::string &name) {
    const size_t at = report.find("\n" + name + "  ");
    std::vector<long> out;
    if (at == std::string::npos)
        return out;
    std::istringstream fields(report.substr(at + 1 + name.size(), report.find('\n', at + 1) - at - 1 - name.size()));
    for (long n = 0; fields >> n;)
        out.push_back(n);
    return out;
}

// An implementation with moves, RTPS, RTPT, NCLIP and AVSZ3 written and every
// other command doing nothing is told so, command by command, once.
TEST(GteCheck, AHalfWrittenImplementationIsToldWhatIsNotWrittenYet) {
    const Result r = check("--seed 2 --cases 4000 --show 0", "half_done");
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> not_written = {"OP", "DPCS", "INTPL", "MVMVA", "NCDS", "CDP", "NCDT", "NCCS", "CC",
                                                  "NCS", "NCT", "SQR", "DCPL", "DPCT", "AVSZ4", "GPF", "GPL", "NCCT"};
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(r.out, summary, std::regex("\n18 commands change no register where this model changes "
                                                             "some \\(not implemented\\?\\): ([A-Z0-9, ]+)\n")))
        << r.out;
    std::vector<std::string> listed;
    std::istringstream names(summary[1].str());
    for (std::string name; std::getline(names >> std::ws, name, ',');)
        listed.push_back(name);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = not_written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (const std::string &name : not_written) {
        EXPECT_NE(r.out.find(": " + name + ": changes no register (not implemented?) ("), std::string::npos) << name;
        EXPECT_EQ(row_numbers(r.out, name).at(2), 1) << name << r.out; // its own row counts it
    }
    EXPECT_NE(r.out.find(": an unrecognised opcode: FLAG not cleared (it keeps bits from before) ("), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("differs in"), std::string::npos) << r.out;
    EXPECT_EQ(row_numbers(r.out, "moves (0x40)").at(2), 0) << r.out; // sequences hold those commands: not their findings
    EXPECT_EQ(row_numbers(r.out, "RTPS").at(1), 0) << r.out;
}

// A stub that only clears FLAG, as the hardware does for a word it does not
// recognise, is "not implemented?" too, not a list of differing registers.
TEST(GteCheck, AStubThatOnlyClearsFlagIsNotImplemented) {
    const Result r = check("--seed 2 --cases 4000 --show 30", "stub_clears_flag");
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    std::vector<std::string> stubs;
    for (uint32_t op = 0; op < 64; ++op) {
        psx_gte_command_info info;
        if (psx_gte_describe_command(op, &info) != 0 && op != PSX_GTE_OP_RTPS && op != PSX_GTE_OP_NCLIP)
            stubs.push_back(info.mnemonic);
    }
    std::vector<std::string> labels;
    for (const std::string &stub : stubs)
        labels.push_back(stub + ": changes no register but FLAG, which it clears (not implemented?)");
    std::vector<std::string> found = findings(r.out);
    std::sort(found.begin(), found.end());
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(found, labels) << r.out;
    EXPECT_NE(r.out.find("\n" + std::to_string(stubs.size()) + " commands change no register where this model changes some "
                         "(not implemented?): "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("differs in"), std::string::npos) << r.out;
}

// An adapter process whose memory keeps growing is told so beside the
// findings (a run that differs nowhere else still passes), and --strict fails
// it. A leak on purpose: sanitizers' jobs leave it out (label no-sanitizers).
TEST(GteCheck, AnAdapterWhoseMemoryGrowsIsToldSo) {
    const std::regex grew("\nmemory grew by ([0-9,]+) MB over ([0-9,]+) commands \\(an adapter process's resident memory, "
                          "from the end of its first 1,000 commands; a leak\\?\\)\n");
    for (const bool strict : {false, true}) {
        const Result r = check(std::string(strict ? "--strict " : "") + "--seed 2 --cases 6000 --jobs 1", "leaky");
        EXPECT_EQ(r.status, strict ? 1 : 0) << r.out << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, grew)) << r.out;
        EXPECT_GT(std::stoul(std::regex_replace(m[1].str(), std::regex(","), "")), 64u) << r.out;
        EXPECT_EQ(findings(r.out), std::vector<std::string>{}) << r.out;
        EXPECT_EQ(r.out.find("; --strict fails the run: memory grew by ") != std::string::npos, strict) << r.out;
    }
    const Result same = check("--strict --seed 2 --cases 6000 --jobs 1", "self");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out.find("memory grew"), std::string::npos) << same.out;
}

// Out of memory (or of threads) is a message and exit 2 wherever the checker
// meets it, in a job's thread too; in an adapter's child it is that case's
// crash; never an abort. Each allocation in the jobs' threads failing after
// the first hundred, and under limits of address space from too little to
// start to enough to finish (sanitizers reserve more than any such limit:
// label no-sanitizers; under an emulator, ulimit limits the emulator).
TEST(GteCheck, RunningOutOfMemoryIsAMessageNeverAnAbort) {
    const Result jobs = run("LD_PRELOAD=" + std::string(FAILING_MALLOC) + " PSX_GTE_TEST_FAIL_AFTER=100 " + tool(GTE_CHECK) +
                            " --save " + SAVED + " --seed 1 --cases 2000 --jobs 4 " + adapter("self"));
    EXPECT_EQ(jobs.status, 2) << jobs.out << jobs.err;
    EXPECT_EQ(jobs.err, "gte-check: out of memory while running\n");
    EXPECT_EQ(jobs.out, "");
    if (!std::string(TOOL_PREFIX).empty())
        return;
    for (int megabytes = 100; megabytes <= 2400; megabytes += 100)
        for (const char *count : {"2", "16"}) {
            const Result r = run("ulimit -v " + std::to_string(megabytes * 1024) + "; " + tool(GTE_CHECK) + " --save " + SAVED +
                                 " --seed 1 --cases 2000 --jobs " + count + " " + adapter("self"));
            const std::string where = std::to_string(megabytes) + " MB, --jobs " + std::string(count) + "\n";
            ASSERT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << where << r.status << r.err;
            for (const std::string &f : findings(r.out))
                EXPECT_EQ(f.rfind("crash (signal 6) in ", 0), 0u) << where << r.out; // a child's own bad_alloc
            if (r.status == 2) {
                EXPECT_EQ(::count(r.err, "\n"), 1u) << where << r.err;
                EXPECT_EQ(r.err.rfind("gte-check: ", 0), 0u) << where << r.err;
                EXPECT_EQ(r.out, "") << where;
            }
        }
}

// A child that cannot be started again after a crash ends the run with a
// message: none of its cases ran, so nothing is a finding.
TEST(GteCheck, AnAdapterThatWillNotLoadAgainEndsTheRun) {
    const std::string marks = std::string(WORK_DIR) + "/marks-" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("mkdir -p " + marks).c_str()), 0);
    const Result r = run("PSX_GTE_TEST_MARKS=" + marks + " " + tool(GTE_CHECK) + " --save " + SAVED +
                         " --seed 2 --cases 2000 --jobs 4 " + adapter("refuses_reload"));
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.err, "gte-check: adapter " + adapter("refuses_reload") +
                         ": it did not start again after its last crash or hang: its psx_gte_check_adapter() returned null\n");
    EXPECT_EQ(r.out, "");
}

// The shards of a run, merged, give the run's report: its findings and their
// counts, the table, and every case exactly once (a crash keeps a command's
// later cases out per shard, so "not run" differs, but run and not run add up).
// The reports merge in any order to the same report, smallest cases included
// (the half-written implementation's shards shrink some findings to cases of
// one size).
TEST(GteCheck, ShardsMergeIntoTheWholeRun) {
    const std::string work = std::string(WORK_DIR) + "/shards-" + std::to_string(::getpid());
    for (const char *name : {"fault_seed_table", "half_done", "fault_crash"}) {
        const std::string run_args = "--seed 3 --cases 6000 --timeout 5000 ";
        const Result whole = check(run_args + "--json " + work + "-whole.json", name);
        ASSERT_EQ(whole.status, 1) << whole.out << whole.err;
        std::string reports, reports_reversed;
        for (int k = 1; k <= 3; ++k) {
            const std::string json = work + "-" + std::to_string(k) + ".json";
            const Result shard = check(run_args + "--shard " + std::to_string(k) + "/3 --json " + json, name);
            EXPECT_NE(shard.out.find("\nshard " + std::to_string(k) + " of 3: every 3rd case from the "), std::string::npos)
                << shard.out;
            reports = json + " " + reports; // in any order
            reports_reversed += " " + json;
        }
        const Result merged = run(tool(GTE_CHECK) + " --save " + work + "-merged --merge " + reports);
        EXPECT_EQ(merged.status, 1) << merged.out << merged.err;
        const Result reversed = run(tool(GTE_CHECK) + " --save " + work + "-merged --merge" + reports_reversed);
        EXPECT_EQ(reversed.out, merged.out) << "the same report whatever the order of the shards' reports";
        EXPECT_NE(merged.out.find("\nmerged from 3 shard reports (--shard 1/3 to 3/3)\n"), std::string::npos) << merged.out;
        EXPECT_EQ(findings(merged.out), findings(whole.out)) << merged.out << whole.out;
        const std::regex seen("\n  ([0-9,]+ cases?); first seen in (case [0-9,]+)\n");
        std::vector<std::string> merged_seen, whole_seen;
        for (std::sregex_iterator m(merged.out.begin(), merged.out.end(), seen), end; m != end; ++m)
            merged_seen.push_back((*m)[1].str() + "; " + (*m)[2].str());
        for (std::sregex_iterator m(whole.out.begin(), whole.out.end(), seen), end; m != end; ++m)
            whole_seen.push_back((*m)[1].str() + "; " + (*m)[2].str());
        ASSERT_EQ(merged_seen.size(), whole_seen.size()) << merged.out;
        const std::vector<long> m = row_numbers(merged.out, "total"), w = row_numbers(whole.out, "total");
        ASSERT_GE(m.size(), 3u);
        if (std::string(name) != "fault_crash") {
            EXPECT_EQ(merged_seen, whole_seen) << "counts and first cases";
            EXPECT_EQ(m, w);
            for (const char *row : {"RTPS", "RTPT", "moves (0x40)", "UNR", "new coprocessor"})
                EXPECT_EQ(row_numbers(merged.out, row), row_numbers(whole.out, row)) << row;
        } else { // the crash counted up to the quarantine in each shard, first seen where the run first saw it
            for (size_t i = 0; i < merged_seen.size(); ++i)
                EXPECT_EQ(merged_seen[i].substr(merged_seen[i].find("; ")), whole_seen[i].substr(whole_seen[i].find("; ")));
            ASSERT_EQ(m.size(), 4u) << merged.out;
            ASSERT_EQ(w.size(), 4u) << whole.out;
            EXPECT_EQ(m[0] + m[3], w[0] + w[3]) << "cases run and not run";
        }
    }
    // Reports that are not every shard of one run.
    const Result other_seed = check("--seed 4 --cases 600 --shard 2/3 --json " + work + "-other.json", "fault_seed_table");
    ASSERT_EQ(other_seed.status, 1) << other_seed.err;
    const std::string shard = " " + work + "-";
    const struct {
        std::string reports, message;
    } bad[] = {
        {shard + "1.json" + shard + "2.json", "--merge: shard 3 of 3 is missing\n"},
        {shard + "1.json" + shard + "other.json" + shard + "3.json", "-other.json: \"seed\" is 4, where "},
        {" " + std::string(SOURCE_DIR) + "/fifo.trace", "fifo.trace: not JSON"},
    };
    for (const auto &b : bad) {
        const Result r = run(tool(GTE_CHECK) + " --save " + work + "-merged --merge" + b.reports);
        EXPECT_EQ(r.status, 2) << b.reports << r.out;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
    }
}

// A JSON report's text with one change: the first match of `pattern` replaced.
std::string edited(const std::string &text, const std::string &pattern, const std::string &replacement) {
    const std::regex re(pattern);
    EXPECT_TRUE(std::regex_search(text, re)) << pattern;
    return std::regex_replace(text, re, replacement, std::regex_constants::format_first_only);
}

// 9,340: a count as the reports print it.
std::string commas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i)
        out += (i != 0 && (digits.size() - i) % 3 == 0 ? "," : "") + std::string(1, digits[i]);
    return out;
}

// The number a pattern's first group matches in a report's text.
uint64_t member(const std::string &text, const std::string &pattern) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex(pattern))) << pattern;
    return m.size() > 1 ? std::stoull(m[1].str()) : 0;
}

// --merge takes nothing but every shard of one run whose counts add up: a
// report edited by hand, of another run, of another library of the same name
// or of no shard is refused with one line that names the file and the member.
// Reports of an earlier checker, without the adapter library's SHA-256, merge
// with a line that says so.
TEST(GteCheck, MergingChecksItsArithmeticAndItsInputs) {
    const std::string work = std::string(WORK_DIR) + "/merge-checks-" + std::to_string(::getpid());
    const auto json = [&](const std::string &name) { return work + "-" + name + ".json"; };
    const std::string run_args = "--seed 3 --cases 600 ";
    std::string shard[4];
    for (int k = 1; k <= 3; ++k) {
        const Result r = check(run_args + "--shard " + std::to_string(k) + "/3 --json " + json(std::to_string(k)), "fault_seed_table");
        ASSERT_EQ(r.status, 1) << r.out << r.err;
        shard[k] = slurp(json(std::to_string(k)));
    }
    // The same library under another name and one byte longer: another file, the same adapter name.
    const std::string copy = work + "-copy.so";
    std::ofstream(copy, std::ios::binary) << slurp(adapter("fault_seed_table")) << '\0';
    ASSERT_EQ(run(tool(GTE_CHECK) + " --save " + SAVED + " " + run_args + "--shard 2/3 --json " + json("copy-2") + " " + copy).status, 1);
    ASSERT_EQ(check(run_args + "--shard 2/2 --json " + json("of-2"), "fault_seed_table").status, 1);
    ASSERT_EQ(check(run_args + "--json " + json("whole"), "fault_seed_table").status, 1);
    const std::string captures = work + "-case.log";
    std::ofstream(captures) << "-------------- GTE 0x06 NCLIP\nTest 1\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n"
                            << "< r[63] = 0x00000000   # FLAG\n";
    ASSERT_EQ(check("--captures " + captures + " --json " + json("captures"), "fault_seed_table").status, 0);
    const std::string findings_key = "\"findings\":[";
    const auto doubled = [&](const std::string &text) { // every finding given twice
        const size_t begin = text.find(findings_key) + findings_key.size(), end = text.rfind("]}");
        const std::string items = text.substr(begin, end - begin);
        return text.substr(0, begin) + items + "," + items + text.substr(end);
    };
    const uint64_t cases = member(shard[1], "\"out_of_time\":false,\"cases\":([0-9]+)");
    const uint64_t differing = member(shard[1], "\"differing\":([0-9]+)");
    const uint64_t planned = member(shard[2], "\"planned\":\"([0-9]+)\"");
    const uint64_t first_count = member(shard[1], "\"count\":([0-9]+)");
    const std::string without_hash = "\"adapter_sha256\":\"[0-9a-f]+\",";
    const struct {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files; // name, text
        std::string message;                                   // after "gte-check: --merge: "
    } bad[] = {
        {"no case run in a shard",
         {{"1", edited(shard[1], "\"out_of_time\":false,\"cases\":[0-9]+", "\"out_of_time\":false,\"cases\":0")},
          {"2", shard[2]},
          {"3", shard[3]}},
         "-1.json: \"cases\" is 0, but the \"cases\" of its \"table\" add up to " + commas(cases) + "\n"},
        {"differing cases edited",
         {{"1", edited(shard[1], "\"differing\":[0-9]+", "\"differing\":1")}, {"2", shard[2]}, {"3", shard[3]}},
         "-1.json: \"differing\" is 1, but the \"differ\" of its \"table\" add up to " + commas(differing) + "\n"},
        {"cases not run added, in the table too",
         {{"1", edited(edited(shard[1], "\"not_run\":0,\"wide", "\"not_run\":5,\"wide"), "\"not_run\":0,\"findings\"",
                       "\"not_run\":5,\"findings\"")},
          {"2", shard[2]},
          {"3", shard[3]}},
         "-1.json: \"cases\" and \"not_run\" add up to " + commas(cases + 5) + ", not its \"planned\", " + commas(cases) + "\n"},
        {"stopped by --time, yet every case run",
         {{"1", edited(shard[1], "\"out_of_time\":false", "\"out_of_time\":true")}, {"2", shard[2]}, {"3", shard[3]}},
         "-1.json: \"out_of_time\" says --time stopped it before its \"planned\" "},
        {"a shard's findings given twice",
         {{"1", doubled(shard[1])}, {"2", shard[2]}, {"3", shard[3]}},
         "-1.json: finding 4 has the signature of finding 1 (\"findings\" holds each once)\n"},
        {"a finding counted 1000 times",
         {{"1", edited(shard[1], "\"count\":[0-9]+", "\"count\":" + std::to_string(first_count * 1000))},
          {"2", shard[2]},
          {"3", shard[3]}},
         "-1.json: its findings' \"count\"s add up to " + commas(differing - first_count + first_count * 1000) +
             ", not its \"differing\", " + commas(differing) + "\n"},
        {"shard 4 of 3",
         {{"1", shard[1]}, {"2", shard[2]}, {"4", edited(shard[3], "\"shard\":3,", "\"shard\":4,")}},
         "-4.json: \"shard\" is 4, outside 1 to its \"shards\", 3\n"},
        {"a shard given twice", {{"1", shard[1]}, {"1-again", shard[1]}, {"3", shard[3]}},
         "-1-again.json: shard 1 of 3 again ("},
        {"a shard of a run in two", {{"1", shard[1]}, {"of-2", slurp(json("of-2"))}, {"3", shard[3]}},
         "-of-2.json: \"shards\" is 2, where "},
        {"another checker's shard",
         {{"1", shard[1]}, {"2", edited(shard[2], "\"version\":\"[^\"]*\"", "\"version\":\"2.0.0\"")}, {"3", shard[3]}},
         "-2.json: \"version\" is \"2.0.0\", where "},
        {"another library of the same name", {{"1", shard[1]}, {"copy-2", slurp(json("copy-2"))}, {"3", shard[3]}},
         "-copy-2.json: \"adapter_sha256\" is "},
        {"a shard that plans other cases",
         {{"1", shard[1]},
          {"2", edited(edited(edited(shard[2], "\"planned\":\"[0-9]+\"", "\"planned\":\"" + std::to_string(planned + 7) + "\""),
                              "\"not_run\":0,\"wide", "\"not_run\":7,\"wide"),
                       "\"not_run\":0,\"findings\"", "\"not_run\":7,\"findings\"")},
          {"3", shard[3]}},
         "-2.json: \"planned\" is " + commas(planned + 7) + ", where shard "},
        {"a report of a capture file's cases", {{"captures", slurp(json("captures"))}},
         "-captures.json: not a shard's report: it checks a file's cases (\"mode\" is \"captures\")\n"},
        {"a report of the whole run", {{"whole", slurp(json("whole"))}},
         "-whole.json: not a shard's report: a whole run's (\"shards\" is 1; --shard K/N runs one)\n"},
        {"a shard missing", {{"1", shard[1]}, {"3", shard[3]}}, "shard 2 of 3 is missing\n"},
    };
    for (const auto &b : bad) {
        std::string reports;
        for (const auto &[name, text] : b.files) {
            std::ofstream(json("edit-" + name)) << text;
            reports += " " + json("edit-" + name);
        }
        const Result r = run(tool(GTE_CHECK) + " --save " + work + "-merged --merge" + reports);
        EXPECT_EQ(r.status, 2) << b.what << "\n" << r.out;
        EXPECT_EQ(r.err.rfind("gte-check: --merge: ", 0), 0u) << b.what << "\n" << r.err;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << b.what << "\n" << r.err;
        EXPECT_EQ(count(r.err, "\n"), 1u) << b.what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << b.what;
    }
    // Shards of a checker before 2.1: no SHA-256 to compare, and the report says so.
    std::string reports;
    for (int k = 1; k <= 3; ++k) {
        std::ofstream(json("old-" + std::to_string(k))) << edited(shard[k], without_hash, "");
        reports += " " + json("old-" + std::to_string(k));
    }
    const Result old = run(tool(GTE_CHECK) + " --save " + work + "-merged --merge" + reports);
    EXPECT_EQ(old.status, 1) << old.out << old.err;
    EXPECT_NE(old.out.find("\nnot compared: the adapter library's SHA-256, which " + json("old-1") + ", " + json("old-2") + ", " +
                           json("old-3") + " do not hold (a report of gte-check before 2.1)\n"),
              std::string::npos)
        << old.out;
    EXPECT_EQ(findings(old.out).size(), 3u) << old.out;
}

// A report's format says what a reader may rely on: a member added to
// gte-check-report/1 is optional on read, so shards without each one merge
// into the same findings, as do shards holding a member this checker does
// not know; one removed or changed makes the format gte-check-report/2, which
// --merge names and refuses, as it refuses a report without a member it reads.
TEST(GteCheck, ReportsAreReadByWhatTheirFormatPromises) {
    const std::string work = std::string(WORK_DIR) + "/report-format-" + std::to_string(::getpid());
    std::string shard[4];
    for (int k = 1; k <= 3; ++k) {
        const std::string json = work + "-" + std::to_string(k) + ".json";
        ASSERT_EQ(check("--seed 3 --cases 600 --shard " + std::to_string(k) + "/3 --json " + json, "fault_seed_table").status, 1);
        shard[k] = slurp(json);
    }
    // Every shard edited alike, then merged.
    const auto merge = [&](const std::string &pattern, const std::string &replacement) {
        std::string reports;
        for (int k = 1; k <= 3; ++k) {
            const std::string json = work + "-edited-" + std::to_string(k) + ".json";
            const std::string text = pattern.empty() ? shard[k] : std::regex_replace(shard[k], std::regex(pattern), replacement);
            EXPECT_TRUE(pattern.empty() || text != shard[k]) << pattern << " changes nothing in " << shard[k];
            std::ofstream(json) << text;
            reports += " " + json;
        }
        return run(tool(GTE_CHECK) + " --save " + work + "-merged --merge" + reports);
    };
    const Result whole = merge("", "");
    ASSERT_EQ(whole.status, 1) << whole.out << whole.err;
    ASSERT_EQ(findings(whole.out).size(), 3u) << whole.out;
    const struct {
        const char *what, *pattern, *replacement;
    } readable[] = {
        {"no adapter_sha256", "\"adapter_sha256\":\"[0-9a-f]+\",", ""},
        {"no timeout_ms", "\"timeout_ms\":[0-9]+,", ""},
        {"no memory_growth", "\"memory_growth\":\"[0-9]+\",\"memory_growth_commands\":\"[0-9]+\",", ""},
        {"no damaged", "\"damaged\":[0-9]+,\"damaged_cases\":\\[\\],", ""},
        {"no signal", ",\"signal\":[0-9]+", ""},
        {"no exit_status", ",\"exit_status\":[0-9]+", ""},
        {"a member of a later checker", "^\\{", "{\"later\":{\"member\":[1,\"two\"]},"},
        {"a finding's member of a later checker", "\"noop\":", "\"later\":[],\"noop\":"},
    };
    for (const auto &r : readable) {
        const Result merged = merge(r.pattern, r.replacement);
        EXPECT_EQ(merged.status, 1) << r.what << "\n" << merged.err;
        EXPECT_EQ(findings(merged.out), findings(whole.out)) << r.what << "\n" << merged.out;
        EXPECT_EQ(row_numbers(merged.out, "total"), row_numbers(whole.out, "total")) << r.what << "\n" << merged.out;
    }
    const struct {
        const char *what, *pattern, *replacement, *message;
    } refused[] = {
        {"a later format", "gte-check-report/1", "gte-check-report/2",
         "-1.json: its \"format\" is \"gte-check-report/2\", which this gte-check (VERSION) does not read: it reads "
         "\"gte-check-report/1\"\n"},
        {"no seed", "\"seed\":\"3\",", "", "-1.json: \"seed\" missing or of the wrong type\n"},
        {"a finding without its count", "\"count\":[0-9]+,", "", "-1.json: \"count\" missing or of the wrong type\n"},
    };
    for (const auto &r : refused) {
        const Result merged = merge(r.pattern, r.replacement);
        EXPECT_EQ(merged.status, 2) << r.what << "\n" << merged.out;
        const std::string message = std::regex_replace(r.message, std::regex("VERSION"), psx_gte_version());
        EXPECT_EQ(merged.err, "gte-check: " + work + "-edited" + message) << r.what;
        EXPECT_EQ(merged.out, "") << r.what;
    }
}

// One fault gets one label whatever its cases came from: random cases,
// hardware captures, a suite file, shards, a rerun.
TEST(GteCheck, OneFaultHasOneLabelWhereverItsCasesCome) {
    const Result random = check("--seed 5 --cases 6000", "fault_seed_table");
    const std::vector<std::string> labels = findings(random.out);
    ASSERT_EQ(labels.size(), 3u) << random.out;
    std::vector<std::string> sources;
    if (!std::string(CAPTURES).empty())
        sources.push_back("--captures " + std::string(CAPTURES));
    if (!std::string(SUITE_DIR).empty())
        sources.push_back("--suite " + std::string(SUITE_DIR) + "/RTPT.json.gz");
    for (const std::string &source : sources) {
        const Result r = check(source, "fault_seed_table");
        EXPECT_EQ(r.status, 1) << source << r.out << r.err;
        for (const std::string &label : findings(r.out))
            EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << source << ": " << label;
        EXPECT_FALSE(findings(r.out).empty()) << source << r.out;
        // No divider finding among a file's: each perspective finding names the division that differs itself.
        EXPECT_EQ(count(r.out, "\n  the divider under test differs here: its division of H=0x"), findings(r.out).size())
            << source << r.out;
        EXPECT_EQ(count(r.out, "on the divider under test, 0x"), findings(r.out).size()) << source << r.out;
        EXPECT_EQ(count(r.out, "follows from finding"), 0u) << source << r.out;
    }
}

// A new coprocessor is checked whatever --only names: created with a register
// set, or keeping what the one before it wrote; the second's case reruns.
TEST(GteCheck, NewCoprocessorsAreCheckedWhateverOnlySays) {
    const struct {
        const char *adapter, *label;
    } cases[] = {
        {"create_dirty", "a new coprocessor: not every register 0 (H)"},
        {"shared_state", "state kept between coprocessors: a new one reads what the one before it wrote"},
    };
    for (const auto &c : cases) {
        const Result r = check("--seed 2 --cases 500 --only RTPS", c.adapter);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(findings(r.out), std::vector<std::string>{c.label}) << r.out;
        EXPECT_EQ(row_numbers(r.out, "new coprocessor").at(2), 1) << r.out;
        const std::vector<std::string> rerun = lines_after(r.out, "  rerun: ");
        ASSERT_EQ(rerun.size(), 1u) << r.out;
        const std::string prefix = TOOL_PREFIX;
        const Result again = run((prefix.empty() ? "" : prefix + " ") + rerun[0]);
        EXPECT_EQ(findings(again.out), std::vector<std::string>{c.label}) << rerun[0] << "\n" << again.out;
    }
    // What a coprocessor that keeps its state reads, "theirs", is what the case shown wrote before it (as read back).
    const Result r = check("--seed 2 --cases 500 --only RTPS", "shared_state");
    const size_t prelude = r.out.find("(the coprocessor made before it, written whole)\n");
    const size_t shown = r.out.find("\nTest 1\n", prelude);
    ASSERT_NE(shown, std::string::npos) << r.out;
    psx_gte_state before{};
    const std::string writes = r.out.substr(prelude, shown - prelude);
    const std::regex write("\n> r\\[([0-9]+)\\] = (0x[0-9a-f]{8})");
    for (std::sregex_iterator m(writes.begin(), writes.end(), write), end; m != end; ++m) {
        const int reg = std::stoi((*m)[1].str());
        const uint32_t value = static_cast<uint32_t>(std::stoul((*m)[2].str(), nullptr, 16));
        reg < 32 ? psx_gte_write_data(&before, reg, value) : psx_gte_write_ctrl(&before, reg - 32, value);
    }
    const std::string table = r.out.substr(r.out.find("  where it differs:", shown));
    const std::regex line("\n +[A-Z0-9]+ +r\\[([0-9]+)\\] +(0x[0-9a-f]{8})  0x[0-9a-f]{8}");
    size_t rows = 0;
    for (std::sregex_iterator m(table.begin(), table.end(), line), end; m != end; ++m, ++rows) {
        const int reg = std::stoi((*m)[1].str());
        const uint32_t read = reg < 32 ? psx_gte_read_data(&before, reg) : psx_gte_read_ctrl(&before, reg - 32);
        EXPECT_EQ(std::stoul((*m)[2].str(), nullptr, 16), read) << "r[" << reg << "]\n" << r.out;
    }
    EXPECT_GT(rows, 32u) << r.out;
}

// A case without a read-back compares nothing: said so, never counted as passed.
TEST(GteCheck, CapturedCasesWithoutReadBacksAreNotPassed) {
    const std::string some = std::string(WORK_DIR) + "/some-reads.log", none = std::string(WORK_DIR) + "/no-reads.log";
    const std::string header = "-------------- GTE 0x06 NCLIP\n";
    std::ofstream(some) << header << "Test 1\n> r[12] = 0x00000001\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n"
                        << "< r[12] = 0x00000001   # SXY0\n\nTest 2\n> r[12] = 0x00000001\n";
    std::ofstream(none) << header << "Test 1\n> r[12] = 0x00000001\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n";
    const Result r = check("--captures " + some, "self");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n1 case has no read-backs: nothing to compare\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nevery case of 1 gives the recorded results\n"), std::string::npos) << r.out;
    const Result nothing = check("--captures " + none, "self");
    EXPECT_EQ(nothing.status, 2) << nothing.out;
    EXPECT_NE(nothing.err.find("no-reads.log: its case has no read-back (a '<' line): nothing to compare\n"), std::string::npos)
        << nothing.err;
}

// A crash and a hang are findings; the other commands are still checked. Each
// reruns as printed, to the same finding.
TEST(GteCheck, CrashesAndHangsAreFindings) {
    const struct {
        const char *adapter, *finding, *other;
    } cases[] = {
        {"fault_crash", "finding 1: crash (signal 11) in RTPT\n", "\nRTPS "},
        {"fault_hang", "finding 1: hang (no progress for 500 ms) in NCDT\n", "\nNCCT "},
        {"throws_bad_alloc", "finding 1: crash (signal 6) in NCLIP\n", "\nRTPS "}, // out of memory in the child
    };
    for (const auto &c : cases) {
        const Result r = check("--seed 2 --cases 4000 --timeout 500", c.adapter);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
        EXPECT_EQ(count(r.out, "\nfinding "), 1u) << r.out;
        // Its case is saved with this model's every read-back, marked as what it found; as printed, it reruns to the same.
        const std::vector<std::string> saved = lines_after(r.out, "  saved: "), rerun = lines_after(r.out, "  rerun: ");
        ASSERT_EQ(saved.size(), 1u) << r.out;
        ASSERT_EQ(rerun.size(), 1u) << r.out;
        const std::string file = slurp(saved[0]);
        const bool hang = std::string(c.adapter) == "fault_hang";
        EXPECT_EQ(count(file, hang ? "\n# found: hung\n" : "\n# found: crashed\n"), 1u) << file;
        EXPECT_EQ(count(file, "\n< r["), 64u) << file;
        const std::string prefix = TOOL_PREFIX;
        const Result again = run((prefix.empty() ? "" : prefix + " ") + rerun[0]);
        EXPECT_EQ(again.status, 1) << rerun[0] << "\n" << again.out << again.err;
        EXPECT_EQ(findings(again.out), findings(r.out)) << again.out;
        EXPECT_NE(again.out.find(hang ? "\n  the implementation under test hangs again in its last operation\n"
                                      : "\n  the implementation under test crashes again in its last operation\n"),
                  std::string::npos)
            << again.out;
        // The model gives its read-backs: an implementation without the fault passes it.
        const Result fixed = check("--captures " + saved[0], "self");
        EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;
        EXPECT_NE(fixed.out.find("\nevery case of 1 gives the recorded results\n"), std::string::npos) << fixed.out;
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

// A CPU-bound process beside the test while it lives.
class Neighbour {
  public:
    Neighbour() : pid_(::fork()) {
        if (pid_ == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
    }
    ~Neighbour() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Neighbour(const Neighbour &) = delete;
    Neighbour &operator=(const Neighbour &) = delete;

  private:
    pid_t pid_;
};

// A crash is seen as a crash when its child dies, however many children start
// at once, and nothing the adapter did not do is a finding: a child that kept
// another's socket open made that one's crash wait out the timeout and be
// reported as a hang; a child forked beside 15 busy threads could wait forever
// on a lock one of them held (qemu-user's, in about one run of these six
// shards in 19), which was reported as an exit with status 0 in the case it
// was to run. Each shard's crashing cases restart children while the other
// jobs run: 19 rounds of the 6 shards, two shards at a time, beside a
// CPU-bound neighbour.
TEST(GteCheck, ACrashIsSeenAsACrashWhateverTheOtherChildren) {
    const Neighbour busy;
    for (int round = 0; round < 19; ++round)
        for (int k = 1; k <= 3; ++k) {
            std::vector<std::string> args;
            std::vector<std::future<Result>> runs;
            for (const int shard : {k, k + 3}) {
                args.push_back("--seed " + std::to_string(3 + round) + " --cases 12000 --jobs 16 --timeout 2000 --shard " +
                               std::to_string(shard) + "/6");
                const std::string tag = "-shard" + std::to_string(shard);
                runs.push_back(std::async(std::launch::async, [&, tag, a = args.back()] {
                    return run(tool(GTE_CHECK) + " --save " + SAVED + tag + " " + a + " " + adapter("fault_crash"), tag);
                }));
            }
            for (size_t i = 0; i < runs.size(); ++i) {
                const Result r = runs[i].get();
                EXPECT_EQ(r.status, 1) << args[i] << "\n" << r.out << r.err;
                EXPECT_EQ(findings(r.out), std::vector<std::string>{"crash (signal 11) in RTPT"}) << args[i] << "\n" << r.out;
            }
            if (::testing::Test::HasFailure())
                return;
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
        {tool(GTE_CHECK) + " --cases many " + adapter("self"),
         "gte-check: --cases needs a number up to 18446744073709551615, not 'many'\n"},
        {tool(GTE_CHECK) + " --jobs 2000 " + adapter("self"), "gte-check: --jobs needs a number up to 1024, not '2000'\n"},
        {tool(GTE_CHECK) + " --jobs 0 " + adapter("self"), "gte-check: --jobs needs a number above 0"},
        {tool(GTE_CHECK) + " " + adapter("self") + " extra", "gte-check: unexpected argument 'extra': the adapter is "},
        {tool(GTE_CHECK) + " --sead 1 " + adapter("self"), "gte-check: unknown option '--sead' (gte-check --help lists them)"},
        {tool(GTE_CHECK), "gte-check: no ADAPTER given"},
        {tool(GTE_CHECK) + " --shard 4/3 " + adapter("self"), "gte-check: --shard needs K/N with 1 <= K <= N"},
        {tool(GTE_CHECK) + " --shard 1/2 --trace x.trace " + adapter("self"), "--shard splits a run's generated cases"},
        {tool(GTE_CHECK) + " --merge", "gte-check: --merge needs the shards' JSON reports"},
        {tool(GTE_CHECK) + " --seed 9 --merge " + missing, "gte-check: --seed is for a run: --merge takes the run's options "},
        {tool(GTE_CHECK) + " --merge " + missing + " --only RTPS", "gte-check: --only is for a run: --merge takes "},
        {tool(GTE_CHECK) + " --suite " + missing + " " + adapter("self"), "gte-check: cannot open " + missing},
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
    EXPECT_NE(faulty.out.find("finding 1: OP lm=1: differs in IR1-IR3, FLAG (IR1_SAT IR2_SAT IR3_SAT ERROR)\n"),
              std::string::npos)
        << faulty.out;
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
    // gte-check's: every option on a line of its own, and where the rest is told.
    const std::string help = run(tool(GTE_CHECK) + " --help").out;
    for (const char *option : {"--seed S     every case derives from it (default: a new one", "--captures FILE  ",
                               "--suite FILE ", "--trace FILE ", "--save DIR   ", "--json FILE  ", "--shard K/N  ",
                               "--merge R... ", "--strict     "})
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    EXPECT_NE(help.find("docs/conformance.md"), std::string::npos);
}

} // namespace
