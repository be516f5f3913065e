// gte-check: checks another GTE implementation, loaded from an adapter
// library in a child process, against this model; see docs/conformance.md.
#include "support/command_line.h"
#include "support/progress.h"

#include "psx/gte_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-check [--seed S] [--cases N] [--only LIST] [--time SECONDS] [--show K]\n"
                 "                 [--timeout MS] [--jobs N] [--adapter-output FILE]\n"
                 "                 [--captures FILE | --trace FILE] ADAPTER\n"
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
                 "  Exit status: 0 nothing differs, 1 something does, 2 bad input.\n");
    // The stream alone decides the status, so a caller that passes stdout reports success and the
    // default reports bad input.
    return to == stderr ? PSX_GTE_CHECK_BAD_INPUT : 0;
}

// Callback for the text of a run. Reports go to stdout so they can be redirected without the
// messages, and any other stream value is treated as progress text. That last branch casts user,
// so output_user must point to a Progress.
void output(void *user, int stream, const char *text) {
    if (stream == PSX_GTE_CHECK_REPORT)
        std::fputs(text, stdout);
    else if (stream == PSX_GTE_CHECK_MESSAGE)
        std::fprintf(stderr, "gte-check: %s", text);
    else
        static_cast<psx::gte_support::Progress *>(user)->show(text);
}

} // namespace

// Parses the arguments into options, fills in what depends on several of them once the loop is
// over, then hands the run to psx_gte_check_run_adapter and returns its result as the exit status.
int main(int argc, char **argv) {
    psx_gte_check_options options;
    // Must come before parsing, since options that are not given keep what this call sets.
    psx_gte_check_options_init(&options);
    // Whether --seed and --cases were given has to be remembered apart from their values: 0 is a
    // valid seed, and a count equal to the default still counts as given.
    bool seeded = false, counted = false;
    const char *adapter = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Null when arg is the last argument, which every option taking a value has to check.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long n = 0;
        // Parses the value after arg into n and steps over it, or prints why it cannot. With a
        // maximum of 1024, "--jobs 5000" gives "needs a number in range", while a bare "--jobs" at
        // the end gives "needs a number".
        auto number = [&](unsigned long long max) {
            if (value == nullptr || !psx::gte_support::parse_number(value, max, n)) {
                std::fprintf(stderr, "gte-check: %s needs a number%s\n", arg, value != nullptr ? " in range" : "");
                return false;
            }
            // Only a value that parsed is consumed; without this step the loop would take it for
            // the adapter path.
            ++i;
            return true;
        };
        if (std::strcmp(arg, "--help") == 0) {
            return usage(stdout);
        } else if (std::strcmp(arg, "--seed") == 0) {
            if (!number(~0ull))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.seed = n;
            seeded = true;
        } else if (std::strcmp(arg, "--cases") == 0) {
            if (!number(~0ull))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.cases = n;
            counted = true;
        } else if (std::strcmp(arg, "--time") == 0) {
            if (!number(0xFFFFFFFFull))
                return PSX_GTE_CHECK_BAD_INPUT;
            // A nonzero limit without --cases raises the case count to its maximum after the loop,
            // so the order of the two options does not matter.
            options.seconds = static_cast<uint32_t>(n);
        } else if (std::strcmp(arg, "--show") == 0) {
            if (!number(0xFFFFFFFFull))
                return PSX_GTE_CHECK_BAD_INPUT;
            options.show = static_cast<uint32_t>(n);
        } else if (std::strcmp(arg, "--timeout") == 0 || std::strcmp(arg, "--jobs") == 0) {
            // The third character tells the options sharing a branch apart: 'j' for --jobs,
            // otherwise --timeout. A new option added to such a branch needs a different letter
            // there.
            const bool jobs = arg[2] == 'j';
            if (!number(jobs ? 1024 : 0xFFFFFFFFull))
                return PSX_GTE_CHECK_BAD_INPUT;
            if (n == 0) {
                std::fprintf(stderr, "gte-check: %s needs a number above 0\n", arg);
                return PSX_GTE_CHECK_BAD_INPUT;
            }
            (jobs ? options.jobs : options.timeout_ms) = static_cast<uint32_t>(n);
        } else if (std::strcmp(arg, "--only") == 0 || std::strcmp(arg, "--captures") == 0 ||
                   std::strcmp(arg, "--trace") == 0 || std::strcmp(arg, "--adapter-output") == 0) {
            // The chosen option keeps the pointer itself, which points into argv and so stays
            // valid for the whole run.
            if (value == nullptr) {
                std::fprintf(stderr, "gte-check: %s needs a value\n", arg);
                return PSX_GTE_CHECK_BAD_INPUT;
            }
            (arg[2] == 'o' ? options.only : arg[2] == 'c' ? options.captures : arg[2] == 't' ? options.trace
                                                                                         : options.adapter_output) = value;
            ++i;
        } else if (arg[0] == '-' || adapter != nullptr) {
            // Reached by an unknown option and by a second adapter path alike.
            return usage();
        } else {
            adapter = arg;
        }
    }
    if (adapter == nullptr)
        return usage();
    // Two 32-bit draws form a 64-bit number, cut to below 1000000000 so that the seed to retype
    // has at most nine digits.
    if (!seeded) // a fresh seed each run, printed in the report
        options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32 | std::random_device{}()) % 1000000000;
    // With a time limit and no case count, run until the time is up.
    if (options.seconds != 0 && !counted)
        options.cases = ~0ull;
    // Lives in main because output reaches it through output_user until the run returns.
    psx::gte_support::Progress progress("gte-check");
    options.output = output;
    options.output_user = &progress;
    return psx_gte_check_run_adapter(adapter, &options, nullptr);
}
