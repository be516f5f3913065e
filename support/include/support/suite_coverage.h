// The coverage of a suite directory, measured from its files alone (v1 or
// v2): per command file, the cases that set and clear each FLAG bit, end on
// each side of each clamp, start from negative or wide IR1-IR3 and saturate
// nothing; the range each input the command reads starts from; and the
// floors of suite_reach.h that a file misses. gte-suite --coverage prints it.
#ifndef PSX_GTE_SUPPORT_SUITE_COVERAGE_H
#define PSX_GTE_SUPPORT_SUITE_COVERAGE_H

#include "support/suite_reach.h"
#include "support/suite_reader.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace psx::gte_support {

// An input as a command reads it: an element of a register (VX0, RT11, H, ...).
struct InputRange {
    std::string name;
    int64_t low = 0, high = 0;
    long negative = 0;
};

struct CommandCoverage {
    std::string file;
    uint32_t opcode = 0;
    bool recognised = true; // false: the file of the opcodes that run no command
    long cases = 0;
    std::array<long, 32> flag_set{};
    std::array<long, SIDE_BITS> sides{};
    long reads_ir = 0, negative_ir = 0, wide_ir = 0, no_saturation = 0;
    long flag_before = 0; // cases whose FLAG reads non-zero before the command
    std::array<long, DIVIDER_ENTRIES> divider_entries{}; // RTPS, RTPT: the cases dividing from each seed entry
    std::vector<InputRange> inputs; // in register order

    // The cases that hit a target, and the cases it is counted over.
    long hits(const Target &t) const;
    long counted(const Target &t) const { return t.kind == Target::ir_negative || t.kind == Target::ir_wide ? reads_ir : cases; }
};

// Every command file of a directory (files of other kinds are skipped), in
// the order of the opcodes, each of at most `limit` bytes; false, with why,
// when one cannot be read or holds the cases of another command than its name's.
bool directory_coverage(const std::string &dir, uint64_t limit, std::vector<CommandCoverage> &out, int &format,
                        std::string &error);

// Each target of targets_of() that a file's cases hit less often than its
// floor, as "RTPS: MAC1_POS-set in 12 of 2031 cases (0.59 %), floor 1 %".
std::vector<std::string> floor_misses(const CommandCoverage &c, const CommandReach &reach);

// The printed table: FLAG bits set (clear: the rest), clamp sides, IR inputs,
// input ranges; a bit or side out of `reach` shows as '.', a miss with '!'.
std::string coverage_table(const std::vector<CommandCoverage> &files, const std::map<uint32_t, CommandReach> &reach);

} // namespace psx::gte_support

#endif
