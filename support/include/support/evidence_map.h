// What capture files confirm, row by row of the evidence map (evidence.h),
// and the inputs that would confirm the rows they leave short: gte-evidence
// prints both, and the command reference carries the map.
#ifndef PSX_GTE_SUPPORT_EVIDENCE_MAP_H
#define PSX_GTE_SUPPORT_EVIDENCE_MAP_H

#include "support/command_names.h"
#include "support/evidence.h"
#include "support/suite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace psx::gte_support {

inline constexpr int EVIDENCE_DEFAULT_PER_ROW = 5; // a row with this many hardware cases is confirmed enough

// A case the map does not count, named: one that reads back other values
// than this model gives (each register that differs), or a damaged one.
struct UncountedCase {
    struct Register {
        int reg;
        uint32_t theirs, ours; // the value the file records, and this model's
    };
    std::string file, where;   // "Test 17 (line 2345)", "line 12" for damage outside any case
    std::string test;          // its Test line's name, "17"
    long line = 0;             // its Test line
    std::string command;       // its last command disassembled ("RTPS sf=1 lm=0"), "moves" without one
    std::vector<Register> registers; // differing: each register that differs, at its first differing read
    std::string damage;        // damaged: why
    long cases = 1;            // damaged: the cases it stands for (N: N cases missing by the file's count)
};

struct EvidenceMap {
    // By opcode: the command runs counted, and each row's count (in the order of evidence_rows).
    std::array<long, OPCODES> runs{};
    std::array<std::vector<long>, OPCODES> counts;

    long cases = 0;           // cases read
    long confirming = 0;      // cases whose read-backs all match this model: their runs are counted
    long no_reads = 0;        // cases without read-backs: nothing to compare, not counted
    long differing = 0;       // cases whose read-backs differ from this model: not counted
    long damaged = 0;         // damaged cases (capture_cases.h): not counted
    long without_command = 0; // confirming cases that run no recognised command (register moves)
    std::vector<UncountedCase> differing_cases, damaged_cases;
    std::vector<UncountedCase> file_damage; // damage of a file that stands for no case (its "# cases" line, say)

    EvidenceMap();
    // Counts the rows a run exercises (a run of an unrecognised opcode, none).
    void add(const CommandRun &run);
};

// How many rows have `per_row` cases or more, 1 to per_row - 1, none.
struct EvidenceTally {
    long enough = 0, some = 0, none = 0;
};
EvidenceTally tally(const std::vector<long> &counts, int per_row);

// Reads a capture file into `map`: each case replayed through this model
// from a cleared record, its lines in order; a case whose read-backs all
// match confirms the runs of its commands, one that differs or is damaged is
// named in differing_cases or damaged_cases, damage of the file alone in
// file_damage; cases = confirming + no_reads + differing + damaged. False, with a one-line `error`,
// when the file cannot be read (or holds more than `limit` bytes).
bool read_evidence(const std::string &path, uint64_t limit, EvidenceMap &map, std::string &error);

// An input the hardware should be given: 64 register values, written in
// SUITE_V2_WRITE_ORDER, then the command word.
struct WantedCase {
    uint32_t word = 0;
    Registers initial{};
    std::string aim; // the row it was found for, "RTPS flag IR0_SAT"
    long confirmed = 0; // how many cases of the map confirm that row
};

// Runs of the model a row may take before its search gives up on it.
inline constexpr int WANTED_RUNS_PER_ROW = 400000;

struct WantedList {
    std::vector<WantedCase> cases;
    std::vector<std::string> unreached; // rows short of cases for which no input was found, "NCCS clamp IR1 at low bound"
};

// For every row that fewer than `per_row` cases of the map confirm, inputs
// that exercise it until the map's cases and the inputs already chosen
// reach `per_row` (an input counts for every row it exercises). Inputs are
// drawn from the model's record generators (edge-biased, bound-targeted,
// game-like, unevenly lit) with the element an input row names set to a
// value of its class; for a row at a bound, each input the word reads is
// also moved by bisection to where the result stops at the bound. A row
// still short after WANTED_RUNS_PER_ROW runs is listed in `unreached`. The
// same map, count and seed give the same list.
// Only the commands in `only` (none: all); `starting` hears each command's
// mnemonic before its search.
WantedList wanted_cases(const EvidenceMap &map, int per_row, uint64_t seed, const Selection &only = {},
                        const std::function<void(const std::string &)> &starting = {});

// The list in the capture format, after its header line (read-backs partial:
// there are none): a group per command, each case a comment
// naming its row, the 64 writes and the command line, and no read-backs.
// `header` lines go first, each as a comment, then the rows no input was
// found for, if any.
std::string wanted_text(const WantedList &list, const std::vector<std::string> &header);

} // namespace psx::gte_support

#endif
