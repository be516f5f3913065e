// capture_exe_unicorn: runs a console program of gte-capture-exe under
// unicorn with this model as its coprocessor, as an emulator would, and
// prints what it printed; a fault can be planted in the coprocessor, and the
// log damaged as a serial line might damage it.
//
//   capture_exe_unicorn [--fault-read R] [--damage KIND:N]... [--log FILE] [--dump FILE] NAME.exe
#include "unicorn_console.h"

#include "capture_exe/case_list.h"
#include "capture_exe/map_file.h"
#include "support/command_line.h"
#include "support/input_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace psx::capture_exe;

namespace {

// Status 2 stands for arguments or inputs that cannot be used, 1 for a run that ended in an error
// or an output that could not be written.
int usage() {
    std::fprintf(stderr, "usage: capture_exe_unicorn [--fault-read R] [--damage KIND:N]... [--log FILE] [--dump FILE] NAME.exe\n"
                         "  Runs NAME.exe (its map NAME.exe.map beside it) under unicorn with this model as coprocessor 2\n"
                         "  and prints what it prints (to FILE with --log). --fault-read R: reads of register R (0-63)\n"
                         "  lose bit 31. --damage drop-char:N, flip-char:N (its lowest bit), drop-line:N (from 1): the\n"
                         "  printed log damaged so, in the order given. --dump FILE: the 2 MiB of RAM after the run.\n");
    return 2;
}

// The log as a cable might deliver it: one character lost or changed, or one line lost.
bool damage(std::string &log, const std::string &how) {
    // Each refusal comes before the log is touched, so a false return leaves it as it was.
    const size_t colon = how.find(':');
    unsigned long long n = 0;
    if (colon == std::string::npos || !psx::gte_support::parse_number(how.c_str() + colon + 1, ~0ull, n))
        return false;
    const std::string kind = how.substr(0, colon);
    // Characters count from 0 but lines from 1, so drop-char:0 is valid and drop-line:0 is
    // refused.
    if (kind == "drop-char" && n < log.size())
        log.erase(n, 1);
    else if (kind == "flip-char" && n < log.size())
        log[n] = static_cast<char>(log[n] ^ 1);
    else if (kind == "drop-line" && n > 0) {
        size_t from = 0; // where line n starts
        // Steps over n - 1 newlines. For "a\nb\nc\n" and drop-line:2, from becomes 2 and the erase
        // takes "b\n", leaving "a\nc\n".
        for (unsigned long long line = 1; line < n; ++line) {
            const size_t newline = log.find('\n', from);
            if (newline == std::string::npos)
                return false;
            from = newline + 1;
        }
        // After a final newline the next line would start at the log's size: drop-line:4 of that
        // three-line log reaches 6 and is refused rather than erasing nothing.
        if (from >= log.size())
            return false;
        // The line goes with its newline; a last line without one is erased to the end.
        const size_t end = log.find('\n', from);
        log.erase(from, end == std::string::npos ? std::string::npos : end - from + 1);
    } else
        return false;
    return true;
}

bool write_file(const std::string &path, const void *bytes, size_t n) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(bytes), static_cast<std::streamsize>(n));
    // Closed before the test so that a failure to flush buffered bytes counts. A file that did not
    // open fails here too.
    out.close();
    return !out.fail();
}

} // namespace

int main(int argc, char **argv) {
    test::ConsoleOptions options;
    std::string log, dump, exe_path;
    std::vector<std::string> damages;
    for (int i = 1; i < argc; ++i) {
        unsigned long long r = 0;
        // A missing or out-of-range value makes this condition false, and the argument then
        // reaches the dash test below and ends in the usage text.
        if (std::strcmp(argv[i], "--fault-read") == 0 && i + 1 < argc && psx::gte_support::parse_number(argv[i + 1], 63, r)) {
            options.fault_register = static_cast<int>(r);
            ++i;
        } else if (std::strcmp(argv[i], "--damage") == 0 && i + 1 < argc) {
            damages.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log = argv[++i];
        } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            // What is left is either an unknown or incomplete option, a second program name, or
            // the one program to run.
            dump = argv[++i];
        } else if (argv[i][0] == '-' || !exe_path.empty()) {
            return usage();
        } else {
            exe_path = argv[i];
        }
    }
    if (exe_path.empty())
        return usage();
    std::string exe_bytes, map, error;
    if (!psx::gte_support::read_input_file(exe_path, 4u << 20, exe_bytes, error) ||
        !psx::gte_support::read_input_file(exe_path + ".map", 16u << 20, map, error)) {
        std::fprintf(stderr, "capture_exe_unicorn: %s\n", error.c_str());
        return 2;
    }
    const std::vector<uint8_t> exe(exe_bytes.begin(), exe_bytes.end());
    uint32_t code_begin = 0, code_end = 0, hang = 0, cop_begin = 0, cop_end = 0;
    // The order of these tests matters: the search for coprocessor instructions runs over the code
    // range that the first call fills in, and is skipped when the map gives none.
    if (!map_code_range(map, code_begin, code_end) || !map_address(map, "hang", hang) ||
        !test::coprocessor_range(exe, code_begin, code_end, cop_begin, cop_end)) {
        std::fprintf(stderr, "capture_exe_unicorn: %s.map: no code range, final loop or coprocessor instruction\n",
                     exe_path.c_str());
        return 2;
    }
    test::ConsoleRun run = test::run_console(exe, cop_begin, cop_end, hang, options);
    // Applied after the run, each to the log the previous one left: drop-line:1 given twice
    // removes the first two lines. The RAM dump and the counts reported below are not altered by
    // it.
    for (const std::string &how : damages)
        if (!damage(run.printed, how)) {
            std::fprintf(stderr, "capture_exe_unicorn: --damage %s: no such damage of a log of %zu bytes\n", how.c_str(),
                         run.printed.size());
            return 2;
        }
    // Sent to standard error because standard output may be carrying the log itself.
    std::fprintf(stderr, "%s: %llu characters printed, %llu coprocessor moves, %llu commands, in %.2f s under unicorn\n",
                 exe_path.c_str(), static_cast<unsigned long long>(run.characters),
                 static_cast<unsigned long long>(run.moves), static_cast<unsigned long long>(run.commands), run.seconds);
    if (!dump.empty() && !write_file(dump, run.ram.data(), run.ram.size())) {
        std::fprintf(stderr, "capture_exe_unicorn: cannot write %s\n", dump.c_str());
        return 1;
    }
    if (log.empty())
        std::fwrite(run.printed.data(), 1, run.printed.size(), stdout);
    else if (!write_file(log, run.printed.data(), run.printed.size())) {
        std::fprintf(stderr, "capture_exe_unicorn: cannot write %s\n", log.c_str());
        return 1;
    }
    // Checked last, so a run that ended in an error still leaves its log and RAM dump to look at
    // before the status becomes 1.
    if (!run.error.empty()) {
        std::fprintf(stderr, "capture_exe_unicorn: %s\n", run.error.c_str());
        return 1;
    }
    return 0;
}
