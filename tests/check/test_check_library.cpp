// The checker through its library interface, in this process: how a host
// checks its own GTE from its test binary, and how hosts without child
// processes use it.
#include "psx/gte.h"
#include "psx/gte_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the checker in this process against the built-in model and altered copies of it, then
// asserts on the status, the summary and the text it gave. Each test passes a Captured to
// options(), which hands its address to the run as callback data. During psx_gte_check_run the
// callback appends to that record, and the test searches it once the run returns, so the record
// must outlive the run. An implementation at fault is a copy of the model's function table with a
// member replaced, the others still being the model's.
struct Captured {
    std::string report, message;
};

// Appends, so text that arrives over several calls ends up as one string in order. Text on a
// stream other than these two is dropped.
void capture(void *user, int stream, const char *text) {
    Captured &c = *static_cast<Captured *>(user);
    if (stream == PSX_GTE_CHECK_REPORT)
        c.report += text;
    else if (stream == PSX_GTE_CHECK_MESSAGE)
        c.message += text;
}

// Init runs first so that the fields not set here hold the checker's defaults, and a test then
// overrides what it needs. The fixed seed keeps the generated cases the same from run to run.
psx_gte_check_options options(Captured &out, uint64_t cases) {
    psx_gte_check_options o;
    psx_gte_check_options_init(&o);
    o.cases = cases;
    o.seed = 11;
    o.output = capture;
    o.output_user = &out;
    return o;
}

// OP with lm ignored, over the model: a host's own implementation with one mistake.
void op_without_lm(void *gte, uint32_t word) {
    // The low six bits select the opcode and bit 10 is lm: 0x40C reaches the model as 0x00C, while
    // a word with another opcode passes unchanged. The model can take this gte because the altered
    // table keeps the model's create.
    psx_gte_check_model()->command(gte, (word & 0x3F) == 0x0C ? word & ~(1u << 10) : word);
}

TEST(CheckLibrary, TheModelChecksClean) {
    Captured out;
    const psx_gte_check_options o = options(out, 20000);
    psx_gte_check_summary summary;
    EXPECT_EQ(psx_gte_check_run(psx_gte_check_model(), &o, &summary), PSX_GTE_CHECK_SAME) << out.report << out.message;
    // The summary counts more than the cases asked for, hence a strict bound and not an equality.
    EXPECT_GT(summary.cases, 20000u);
    EXPECT_EQ(summary.differing, 0u);
    EXPECT_EQ(summary.findings, 0u);
    EXPECT_NE(out.report.find("no differences in"), std::string::npos) << out.report;
}

// One mistake is one finding; its case, saved, runs again in process as the report says.
TEST(CheckLibrary, APlantedFaultIsOneFindingWhoseCaseRunsAgain) {
    psx_gte_check_impl impl = *psx_gte_check_model();
    impl.name = "host GTE";
    impl.command = op_without_lm;
    Captured out;
    psx_gte_check_options o = options(out, 20000);
    // A named string, because save_dir is a bare pointer that must stay valid through the run.
    const std::string saved = std::string(WORK_DIR) + "/library-findings";
    o.save_dir = saved.c_str();
    psx_gte_check_summary summary;
    EXPECT_EQ(psx_gte_check_run(&impl, &o, &summary), PSX_GTE_CHECK_DIFFERENT);
    EXPECT_EQ(summary.findings, 1u);
    EXPECT_GT(summary.differing, 0u);
    const std::string rerun = "  rerun: psx_gte_check_run with options.captures = \"";
    const size_t at = out.report.find(rerun);
    ASSERT_NE(at, std::string::npos) << out.report;
    // Cuts out the file name between the quotes. The prefix is 52 characters long, so with at =
    // 100 and the closing quote at 180 the name starts at 152 and has 180 - 100 - 52 = 28
    // characters.
    const std::string file = out.report.substr(at + rerun.size(), out.report.find('"', at + rerun.size()) - at - rerun.size());
    Captured again;
    // No generated cases are asked for: the saved file supplies the case, and the same faulty
    // implementation must fail it under the same label.
    psx_gte_check_options o2 = options(again, 0);
    o2.captures = file.c_str();
    EXPECT_EQ(psx_gte_check_run(&impl, &o2, nullptr), PSX_GTE_CHECK_DIFFERENT) << again.report << again.message;
    EXPECT_NE(again.report.find("finding 1: OP lm=1: differs in IR1-IR3, FLAG (IR1_SAT IR2_SAT IR3_SAT ERROR)\n"),
              std::string::npos)
        << again.report;
    EXPECT_NE(out.report.find("finding 1: OP lm=1: differs in IR1-IR3, FLAG (IR1_SAT IR2_SAT IR3_SAT ERROR)\n"),
              std::string::npos)
        << out.report;
    EXPECT_NE(out.report.find("\"host GTE\""), std::string::npos);
}

TEST(CheckLibrary, UnusableInputIsRefusedWithOneLine) {
    // Each copy has one member spoiled, so a refusal can be traced to that member.
    psx_gte_check_impl old = *psx_gte_check_model();
    old.abi_version = 0;
    psx_gte_check_impl partial = *psx_gte_check_model();
    partial.read_ctrl = nullptr;
    psx_gte_check_impl no_divider = *psx_gte_check_model();
    no_divider.unr_divide = nullptr;
    psx_gte_check_impl no_coprocessor = *psx_gte_check_model();
    no_coprocessor.create = [] { return static_cast<void *>(nullptr); };
    const psx_gte_check_impl *model = psx_gte_check_model();
    const struct {
        const psx_gte_check_impl *impl;
        const char *only, *captures, *trace;
        const char *message;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "the implementation is null"},
        {&old, nullptr, nullptr, nullptr, "its abi_version is 0; this checker needs 1"},
        {&partial, nullptr, nullptr, nullptr, "its read_ctrl function is null"},
        {&no_coprocessor, nullptr, nullptr, nullptr, "its create() returned null: it made no coprocessor"},
        {model, "RTPS,NOPE", nullptr, nullptr, "\"NOPE\" is no command"},
        {model, nullptr, "a.log", "b.trace", "cannot be checked in one run"},
        {model, nullptr, "no/such/captures.log", nullptr, "cannot open no/such/captures.log"},
        {&no_divider, "UNR", nullptr, nullptr, "nothing to check: the list names only the divider"},
    };
    for (const auto &c : cases) {
        Captured out;
        psx_gte_check_options o = options(out, 10);
        o.only = c.only;
        o.captures = c.captures;
        o.trace = c.trace;
        EXPECT_EQ(psx_gte_check_run(c.impl, &o, nullptr), PSX_GTE_CHECK_BAD_INPUT) << c.message;
        EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
        // The first newline must be the last character, which makes the message exactly one line.
        // An empty message would also satisfy this, since both sides would be npos, so the search
        // above is what rules it out.
        EXPECT_EQ(out.message.find('\n'), out.message.size() - 1) << out.message;
    }
    psx_gte_check_options unset{}; // never passed through psx_gte_check_options_init
    EXPECT_EQ(psx_gte_check_run(model, &unset, nullptr), PSX_GTE_CHECK_BAD_INPUT);
}

// The suite's divider file checks an implementation's divider; one without a divider has nothing to check there.
TEST(CheckLibrary, TheDividerFileChecksTheDivider) {
    if (std::string(DIVIDER_FILE).empty())
        GTEST_SKIP() << "a checker without zlib reads no gzipped suite file";
    psx_gte_check_impl no_divider = *psx_gte_check_model();
    no_divider.unr_divide = nullptr;
    psx_gte_check_impl off_by_one = *psx_gte_check_model();
    // Wrong only for divisors whose low byte is 1: 0x101 gives a quotient one too high, 0x102 the
    // right one.
    off_by_one.unr_divide = [](uint32_t n, uint32_t d) { return psx_gte_unr_divide(n, d) + ((d & 0xFF) == 1 ? 1u : 0u); };
    const struct {
        const psx_gte_check_impl *impl;
        int status;
        const char *report, *message;
    } cases[] = {
        {psx_gte_check_model(), PSX_GTE_CHECK_SAME, "\nUNR ", ""},
        {&off_by_one, PSX_GTE_CHECK_DIFFERENT, "finding 1: UNR divider: the quotient differs", ""},
        {&no_divider, PSX_GTE_CHECK_BAD_INPUT, "", "divider.json.gz: the adapter exports no divider: nothing to check\n"},
    };
    for (const auto &c : cases) {
        Captured out;
        psx_gte_check_options o = options(out, 0);
        o.suite = DIVIDER_FILE;
        EXPECT_EQ(psx_gte_check_run(c.impl, &o, nullptr), c.status) << out.report << out.message;
        EXPECT_NE(out.report.find(c.report), std::string::npos) << out.report;
        // Compares only the end of the message, as the file's path may come before it. An empty
        // expectation matches whatever was said, so those rows rest on the status and the report.
        EXPECT_EQ(out.message.substr(out.message.size() - std::strlen(c.message)), c.message) << out.message;
    }
}

TEST(CheckLibrary, HardwareCapturesInProcess) {
    if (std::string(CAPTURES).empty())
        GTEST_SKIP() << "no hardware captures beside the checkout";
    Captured out;
    psx_gte_check_options o = options(out, 0);
    o.captures = CAPTURES;
    psx_gte_check_summary summary;
    EXPECT_EQ(psx_gte_check_run(psx_gte_check_model(), &o, &summary), PSX_GTE_CHECK_SAME) << out.report;
    // Pins the exact size of the capture set, so a run that skipped some cases cannot pass.
    EXPECT_EQ(summary.cases, 1150u);
}

} // namespace
