// gte-suite: writes the language-neutral test suite (suite/README.md): one
// gzipped JSON file per command, one for register moves, one for the divider,
// with this module's results; or a capture file converted to the same format.
//
//   gte-suite --out DIR [--seed S] [--cases N]
//   gte-suite --from-captures FILE --out DIR
//
// The same seed, count and version give the same bytes (with one zlib version).
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/gzip.h"
#include "support/progress.h"
#include "support/suite.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace psx::gte_support;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: gte-suite --out DIR [--seed S] [--cases N]\n"
                 "       gte-suite --from-captures FILE --out DIR\n"
                 "  Writes the test suite (format v%d) into DIR: one FILE.json.gz per command, registers.json.gz\n"
                 "  and divider.json.gz. N: cases per file (default %ld; MVMVA N/20 of each of its 64\n"
                 "  combinations). --from-captures converts a capture file into the same format instead.\n",
                 SUITE_FORMAT_VERSION, SUITE_DEFAULT_CASES);
    return 2;
}

// Writes one file and says so on standard output; false when it cannot be written.
bool write_file(const std::filesystem::path &dir, const SuiteFile &file) {
    const std::string path = (dir / file.name).string();
    if (!write_gzip_file(path, suite_text(file))) {
        std::fprintf(stderr, "gte-suite: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-18s %7zu cases %10ju bytes\n", file.name.c_str(), file.cases.size(),
                static_cast<uintmax_t>(std::filesystem::file_size(path)));
    return true;
}

} // namespace

int main(int argc, char **argv) {
    unsigned long long seed = SUITE_DEFAULT_SEED, cases = SUITE_DEFAULT_CASES;
    const char *out = nullptr, *captures = nullptr;
    bool seeded = false, counted = false;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--out") == 0 && has_value) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--from-captures") == 0 && has_value) {
            captures = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && has_value) {
            seeded = true;
            if (!parse_number(argv[++i], ~0ull, seed))
                return usage();
        } else if (std::strcmp(argv[i], "--cases") == 0 && has_value) {
            counted = true;
            if (!parse_number(argv[++i], 1000000, cases) || cases == 0)
                return usage();
        } else {
            return usage();
        }
    }
    if (out == nullptr || (captures != nullptr && (seeded || counted)))
        return usage();
    std::error_code failed;
    std::filesystem::create_directories(out, failed);
    if (failed) {
        std::fprintf(stderr, "gte-suite: cannot create %s: %s\n", out, failed.message().c_str());
        return 1;
    }

    if (captures != nullptr) {
        std::vector<SuiteFile> files;
        long skipped = 0;
        std::string error;
        if (!suite_from_captures(captures, files, skipped, error)) {
            std::fprintf(stderr, "gte-suite: %s\n", error.c_str());
            return 2;
        }
        for (const SuiteFile &file : files)
            if (!write_file(out, file))
                return 1;
        if (skipped > 0)
            std::printf("skipped %ld cases not of 64 writes, at most one recognised command and 64 reads\n", skipped);
        return 0;
    }

    Progress progress("gte-suite");
    const auto each = static_cast<long>(cases);
    for (const uint32_t op : RECOGNISED_OPCODES) {
        progress.show(("gte-suite: " + mnemonic(op)).c_str());
        if (!write_file(out, command_file(op, seed, each)))
            return 1;
    }
    progress.show("gte-suite: register moves");
    if (!write_file(out, register_file(seed, each)))
        return 1;
    progress.show("gte-suite: divider");
    return write_file(out, divider_file(seed, each)) ? 0 : 1;
}
