// gte-check: checks another GTE implementation, loaded from an adapter
// library in a child process, against this model; see docs/conformance.md.
#include "support/command_line.h"
#include "support/input_file.h"
#include "support/progress.h"

#include "psx/gte_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the conformance check of an adapter library from the command line, or merges the reports of
// sharded runs. run fills one psx_gte_check_options from the arguments, works out the default
// folder for findings, then hands the options to psx_gte_check_merge or psx_gte_check_run_adapter
// and returns its status. Text comes back during that call through the output callback, which
// shares run's Progress object by pointer. Arguments are parsed fully before merge and run options
// are checked against each other, so those checks do not depend on the order of the options.
void usage() {
    std::printf(
        "usage: gte-check [--seed S] [--cases N] [--only LIST] [--time SECONDS] [--show K]\n"
        "                 [--timeout MS] [--jobs N] [--adapter-output FILE] [--strict] [--save DIR]\n"
        "                 [--json FILE] [--shard K/N] [--captures FILE | --suite FILE | --trace FILE]\n"
        "                 [--max-input-size BYTES] ADAPTER\n"
        "       gte-check [--save DIR] [--json FILE] [--show K] [--max-input-size BYTES]\n"
        "                 --merge REPORT.json...\n"
        "  Checks the GTE behind ADAPTER (a shared library exporting psx_gte_check_adapter)\n"
        "  against this model and prints each finding with its smallest case.\n"
        "  --seed S     every case derives from it (default: a new one each run, printed\n"
        "               in the report's first line; --seed S repeats a run)\n"
        "  --cases N    random cases after the systematic ones (default 1000000)\n"
        "  --only LIST  mnemonics (any case) or opcodes, 0x40 for register moves, UNR for\n"
        "               the divider, separated by commas\n"
        "  --time S     stop starting cases after S seconds (alone: run until then)\n"
        "  --show K     findings printed with their smallest case (default 10)\n"
        "  --timeout MS a case running longer is a hang (default 1000)\n"
        "  --jobs N     adapter processes side by side (default: one per core)\n"
        "  --adapter-output FILE  where the adapter's own printing goes (default: discarded)\n"
        "  --strict     an adapter process's memory growing by more than 64 MB fails the\n"
        "               run too (it is reported either way)\n"
        "  --captures FILE  check the cases of a capture file against their recorded results\n"
        "               (the console's captures, or a finding's saved case: this reruns it)\n"
        "  --trace FILE replay a trace of a host's coprocessor traffic to its first divergence\n"
        "  --suite FILE check the cases of a JSON suite file (suite/v1/RTPS.json.gz, say)\n"
        "               against their recorded results\n"
        "  --save DIR   each finding's smallest case as a file to rerun and as a JSON suite v2\n"
        "               case (default gte-check-findings/; for a shard, a capture, suite or\n"
        "               trace file, a folder in it: shard-K-of-N/, or the file's name)\n"
        "  --json FILE  the report for machines: findings, labels, counts, cases, the table\n"
        "  --shard K/N  run the K-th of N disjoint parts of the seed's cases (one per machine)\n"
        "  --merge R... join the shards' --json reports into the report of the whole run\n"
        "  --max-input-size BYTES  the most read from one input file, gzip's after inflating\n"
        "               (default 268435456)\n"
        "  Exit status: 0 nothing differs, 1 something does, 2 bad input (a damaged case of a\n"
        "  capture file among it: docs/tools.md).\n"
        "  docs/conformance.md: writing an adapter, reading a report, shards on a cluster.\n");
}

// One line on standard error, status 2.
int bad(const std::string &line) {
    // Adds the newline itself, so callers pass the line without one.
    std::fprintf(stderr, "gte-check: %s\n", line.c_str());
    return PSX_GTE_CHECK_BAD_INPUT;
}

// Callback for the checker's text. Report text goes to standard output unchanged, so it can be
// redirected apart from messages and progress. A message gets the program's name but no newline,
// so its text has to bring one. Any other stream value is treated as progress, and user must then
// point to a Progress.
void output(void *user, int stream, const char *text) {
    if (stream == PSX_GTE_CHECK_REPORT)
        std::fputs(text, stdout);
    else if (stream == PSX_GTE_CHECK_MESSAGE)
        std::fprintf(stderr, "gte-check: %s", text);
    else
        static_cast<psx::gte_support::Progress *>(user)->show(text);
}

int run(int argc, char **argv) {
    psx_gte_check_options options;
    psx_gte_check_options_init(&options);
    // These record that an option was given, which its value cannot tell: --seed 0 is a chosen
    // seed and must not be replaced by a random one.
    bool seeded = false, counted = false, merging = false, saving = false;
    const char *adapter = nullptr, *run_option = nullptr;
    std::vector<const char *> reports;
    std::string save_dir = "gte-check-findings"; // unless --save says
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long n = 0;
        // Parses the current option's value into n, printing the reason when it is absent or above
        // max. On success it also advances i, so the loop does not read the value as an argument
        // of its own; callers must not advance again.
        auto number = [&](unsigned long long max) {
            if (value == nullptr || !psx::gte_support::parse_number(value, max, n)) {
                if (value == nullptr)
                    std::fprintf(stderr, "gte-check: %s needs a number\n", arg);
                else
                    std::fprintf(stderr, "gte-check: %s needs a number up to %llu, not '%s'\n", arg, max, value);
                return false;
            }
            ++i;
            return true;
        };
        const auto is = [arg](const char *name) { return std::strcmp(arg, name) == 0; };
        // Keeps the first option that a merge refuses. It is only remembered here because --merge
        // may still follow; the refusal comes after the loop.
        if (run_option == nullptr && !is("--help") && !is("--merge") && !is("--save") && !is("--json") && !is("--show") &&
            !is("--max-input-size") && arg[0] == '-' && arg[1] == '-')
            run_option = arg; // what a run takes and a merge does not
        if (is("--help")) {
            usage();
            return 0;
        } else if (is("--seed")) {
            if (!number(~0ull))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.seed = n;
            seeded = true;
        } else if (is("--cases")) {
            if (!number(~0ull))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.cases = n;
            // Tells a given count from the default one, which --time alone replaces with the
            // largest: --time 60 runs until the time is up, while --time 60 --cases 1000 keeps the
            // limit of 1000.
            counted = true;
        } else if (is("--time") || is("--show")) {
            if (!number(0xFFFFFFFFull))
                return PSX_GTE_CHECK_BAD_INPUT;
            (is("--time") ? options.seconds : options.show) = static_cast<uint32_t>(n);
        } else if (is("--timeout") || is("--jobs")) {
            const bool jobs = is("--jobs");
            if (!number(jobs ? 1024 : 0xFFFFFFFFull))
                return PSX_GTE_CHECK_BAD_INPUT;
            // Zero passes the parser, whose limit is only an upper one, so it is refused here for
            // both options.
            if (n == 0)
                return bad(std::string(arg) + " needs a number above 0");
            (jobs ? options.jobs : options.timeout_ms) = static_cast<uint32_t>(n);
        } else if (is("--shard")) {
            unsigned k = 0, of = 0;
            char end = 0;
            // The trailing %c catches anything after N: "2/4" converts two items and passes,
            // "2/4x" converts three and "2" only one, and both are refused. The range tests then
            // refuse "0/4" and "5/4".
            if (value == nullptr || std::sscanf(value, "%u/%u%c", &k, &of, &end) != 2 || of == 0 || k < 1 || k > of ||
                of > 1000000)
                return bad("--shard needs K/N with 1 <= K <= N (the K-th of N parts), as in --shard 2/4");
            options.shard_index = k;
            options.shard_count = of;
            ++i;
        } else if (is("--only") || is("--captures") || is("--trace") || is("--suite") || is("--adapter-output") ||
                   is("--save") || is("--json")) {
            // The chosen option field gets the argv pointer itself, not a copy. That holds because
            // argv outlives the run.
            if (value == nullptr)
                return bad(std::string(arg) + " needs a value");
            (is("--only")       ? options.only
             : is("--captures") ? options.captures
             : is("--trace")    ? options.trace
             : is("--suite")    ? options.suite
             : is("--save")     ? options.save_dir
             : is("--json")     ? options.json
                                : options.adapter_output) = value;
            saving = saving || is("--save");
            ++i;
        } else if (is("--max-input-size")) {
            uint64_t limit = 0;
            // value may be null here; unlike the branches above, this one leaves that case to
            // max_input_option.
            if (!psx::gte_support::max_input_option("gte-check", value, limit))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.max_input_size = limit;
            ++i;
        } else if (is("--merge")) {
            // From here on bare arguments are collected as reports instead of being taken as the
            // adapter, so the reports have to follow --merge.
            merging = true;
        } else if (is("--strict")) {
            options.strict = 1;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // A lone "-" does not come here; it counts as a bare argument.
            return bad(std::string("unknown option '") + arg + "' (gte-check --help lists them)");
        } else if (merging) {
            reports.push_back(arg);
        } else if (adapter != nullptr) {
            return bad(std::string("unexpected argument '") + arg + "': the adapter is " + adapter +
                       " (one ADAPTER, after the options)");
        } else {
            adapter = arg;
        }
    }
    options.program = argv[0];
    // A run of a file saves beside the file's own cases, never over them; shards each in their own folder.
    const char *input = options.captures != nullptr ? options.captures
                        : options.suite != nullptr  ? options.suite
                                                    : options.trace;
    if (input != nullptr) {
        // Names the folder after the input: "suite/v1/RTPS.json.gz" loses its directories, then
        // everything from the first dot, leaving "RTPS". A name that starts with a dot is kept
        // whole, since cutting it would leave nothing, and a path ending in "/" gives "input".
        std::string stem = input;
        stem = stem.substr(stem.find_last_of('/') + 1);
        stem = stem.substr(0, stem.find('.') == 0 ? stem.size() : stem.find('.'));
        save_dir += "/" + (stem.empty() ? std::string("input") : stem);
    } else if (options.shard_count != 0 && !merging) {
        // Shard 2/4 saves to gte-check-findings/shard-2-of-4, so shards that share a disk do not
        // mix their findings.
        save_dir += "/shard-" + std::to_string(options.shard_index) + "-of-" + std::to_string(options.shard_count);
    }
    // The subfolders above apply to the default only; a directory given with --save is used as it
    // stands. The pointer stays valid because save_dir is not changed after this and lives until
    // run returns.
    if (!saving)
        options.save_dir = save_dir.c_str();
    // Declared ahead of both calls below, so it outlives each callback that receives it through
    // output_user.
    psx::gte_support::Progress progress("gte-check");
    options.output = output;
    options.output_user = &progress;
    if (merging) {
        if (reports.empty())
            return bad("--merge needs the shards' JSON reports (gte-check --json FILE --shard K/N ... of each)");
        // The shards' reports already fix what was run, so a run option such as --cases could only
        // contradict them.
        if (run_option != nullptr)
            return bad(std::string(run_option) + " is for a run: --merge takes the run's options from the shards' "
                                                  "reports (with it, only --save, --json and --show)");
        return psx_gte_check_merge(reports.data(), reports.size(), &options, nullptr);
    }
    if (adapter == nullptr)
        return bad("no ADAPTER given (gte-check --help lists the options)");
    // Two 32-bit draws make one 64-bit number, and the remainder keeps the seed below 1000000000:
    // at most nine digits to copy from the report into --seed.
    if (!seeded) // a fresh seed each run, printed in the report
        options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32 | std::random_device{}()) % 1000000000;
    // With a time limit and no case count, run until the time is up.
    if (options.seconds != 0 && !counted)
        options.cases = ~0ull;
    return psx_gte_check_run_adapter(adapter, &options, nullptr);
}

} // namespace

int main(int argc, char **argv) { return psx::gte_support::tool_main("gte-check", argc, argv, run); }
