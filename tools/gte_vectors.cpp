// gte-vectors: writes deterministic test vectors in the capture format (or as
// memh lines for HDL testbenches), with this module's results, for checking
// another implementation against it.
//
//   gte-vectors --seed S --count N [--commands RTPS,NCLIP,...] [--format capture|memh]
//
// Cases are grouped by command; the same seed and count give the same file.
#include "support/capture_cases.h"
#include "support/capture_format.h"
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/edge_random.h"
#include "support/input_file.h"
#include "support/memh.h"
#include "support/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace psx::gte_support;

namespace {

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-vectors --seed S --count N [--commands LIST] [--format capture|memh]\n"
                 "  Writes N cases to standard output in the capture format that gte-replay reads.\n"
                 "  LIST: comma-separated mnemonics, in any case (default: all 22 commands).\n"
                 "  --format memh: a 4128-bit word a case for $readmemh instead (docs/hdl.md).\n");
    return to == stderr ? 2 : 0;
}

int run(int argc, char **argv) {
    unsigned long long seed = 0, count = 0;
    // Separate flags, because 0 is a valid seed and a valid count and so cannot mean "not given".
    bool have_seed = false, have_count = false;
    std::vector<uint32_t> opcodes;
    bool memh = false;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        // An option that lacks its value fails its test here and falls through to usage() at the
        // end of the chain.
        if (std::strcmp(argv[i], "--seed") == 0 && has_value) {
            have_seed = parse_number(argv[++i], ~0ull, seed);
            if (!have_seed)
                return usage();
        } else if (std::strcmp(argv[i], "--count") == 0 && has_value) {
            have_count = parse_number(argv[++i], ~0ull, count);
            if (!have_count)
                return usage();
        } else if (std::strcmp(argv[i], "--format") == 0 && has_value) {
            // The increment happens in this line, so argv[i] below is the same value, compared
            // with the other known format.
            memh = std::strcmp(argv[++i], "memh") == 0;
            if (!memh && std::strcmp(argv[i], "capture") != 0) {
                std::fprintf(stderr, "gte-vectors: unknown format %s (capture or memh)\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--commands") == 0 && has_value) {
            std::stringstream list(argv[++i]);
            // Splits at the commas; one comma at the very end adds no empty name.
            for (std::string name; std::getline(list, name, ',');) {
                const int op = opcode_of(name);
                if (op < 0) {
                    std::fprintf(stderr, "gte-vectors: unknown command %s\n", name.c_str());
                    return 2;
                }
                // Repeats are kept: a command listed twice becomes two groups, each with its own
                // share of the cases. A second --commands adds to the list.
                opcodes.push_back(static_cast<uint32_t>(op));
            }
        } else {
            return usage();
        }
    }
    if (!have_seed || !have_count)
        return usage();
    // Without a selection all recognised commands are used, which also keeps groups above zero for
    // the division below.
    if (opcodes.empty())
        opcodes.assign(std::begin(RECOGNISED_OPCODES), std::end(RECOGNISED_OPCODES));

    binary_stdout();
    if (!memh)
        std::printf("%s\n", CAPTURE_HEADER_ALL);
    // One generator serves the whole run, so every draw shifts the ones after it. Adding, dropping
    // or reordering a draw changes all later cases for the same seed.
    EdgeRandom rng(seed);
    Progress progress("gte-vectors");
    long written = 0;
    const unsigned long long groups = opcodes.size();
    if (memh)
        std::printf("%s// gte-vectors --seed %llu --count %llu\n", memh_layout_line().c_str(), seed, count);
    for (unsigned long long g = 0; g < groups; ++g) {
        const uint32_t op = opcodes[g];
        const std::string name = mnemonic(op);
        // Shares the cases evenly and gives the remainder to the first groups. With 50 cases and
        // 22 commands, 50 / 22 is 2 with 6 left, so the first six get 3 and the other sixteen 2:
        // 18 + 32 = 50.
        const unsigned long long cases = count / groups + (g < count % groups ? 1 : 0);
        // Happens when there are fewer cases than commands: a count of 5 fills the first five
        // groups, and the others print no heading.
        if (cases == 0)
            continue;
        if (memh)
            std::printf("// GTE 0x%02x %s: %llu cases\n", op, name.c_str(), cases);
        else
            std::printf("-------------- GTE 0x%02x %s (seed = %llu)\n", op, name.c_str(), seed);
        for (unsigned long long c = 0; c < cases; ++c) {
            psx_gte_state s;
            // Each case starts from a reset state, so it does not depend on the one before and can
            // be replayed alone.
            psx_gte_reset(&s);
            if (!memh)
                std::printf("Test %ld\n", written + 1);
            Registers values; // memh: the same draws, written in the memh file's order
            for (int r = 0; r < CAPTURE_REGISTERS; ++r) {
                // Drawn in both formats, so the same seed gives the same values in each. The line
                // printed below holds the value written, which may differ from what the register
                // reads back.
                const uint32_t v = values[static_cast<size_t>(r)] = rng.word();
                if (!memh) {
                    write_register(s, r, v);
                    std::fputs(capture_register_line('>', r, v).c_str(), stdout);
                }
            }
            const uint32_t bits = static_cast<uint32_t>(rng.next());
            // One draw supplies all the fields from separate bits. Low bits 0xb6 (10110110) give
            // sf 0, lm 1, tx 1, vx 3 and mx 2.
            const uint32_t sf = bits & 1, lm = (bits >> 1) & 1, tx = (bits >> 2) & 3, vx = (bits >> 4) & 3,
                           mx = (bits >> 6) & 3;
            const uint32_t word = PSX_GTE_COMMAND_WORD(op, sf, lm, mx, vx, tx);
            // The memh path needs just the drawn values and the word, so it leaves the state s
            // unused and goes on to the next case.
            if (memh) {
                std::fputs(memh_case(values, word).c_str(), stdout);
                progress.update(++written);
                continue;
            }
            // Run after all 64 writes and before the read-backs, the same order in which the
            // printed lines are applied on replay.
            psx_gte_command(&s, word);
            std::fputs(capture_command_line(word).c_str(), stdout);
            for (int r = 0; r < CAPTURE_REGISTERS; ++r)
                std::fputs(capture_register_line('<', r, read_register(s, r)).c_str(), stdout);
            std::printf("\n");
            progress.update(++written);
        }
    }
    if (!memh)
        std::printf("==== END ====\n");
    // The stream's error mark stays set after a failed write, so the prints in the loop need no
    // test of their own.
    return std::ferror(stdout) != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) { return tool_main("gte-vectors", argc, argv, run); }
