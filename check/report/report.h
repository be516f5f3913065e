// What a run found, apart from the run: the table, the findings with their
// labels and smallest cases. A run fills it (engine.h); a shard's JSON report
// holds it (report_json.h); merging joins several (merge.h); the text report
// (report_text.h), the saved cases (saved_cases.h) and the JSON report are
// all written from it.
#ifndef PSX_GTE_CHECK_REPORT_H
#define PSX_GTE_CHECK_REPORT_H

#include "judge/judge.h"

#include <string>
#include <vector>

namespace psx::gte_check {

// A case count that only the time limit ends.
inline constexpr uint64_t UNLIMITED = ~uint64_t{0};

// The cases of a run's `all` that shard K of N runs: every N-th from the K-th.
inline uint64_t shard_share(uint64_t all, uint64_t shards, uint64_t shard) {
    return all == UNLIMITED ? UNLIMITED : all / shards + (shard - 1 < all % shards ? 1 : 0);
}

// 9,340; "1 case", "9,340 cases".
std::string with_commas(uint64_t n);
std::string count_of(uint64_t n, const char *noun);

// "RTPS", "unrecognised", "moves (0x40)", "UNR", "new coprocessor".
std::string row_label(int row);

// A finding's smallest case as run on both sides: its steps, and what
// traced(steps) read on each (their side up to where it stopped).
struct CaseRun {
    std::vector<Op> steps;
    Outcome::Ended outcome = Outcome::ran;
    std::vector<uint32_t> theirs, ours;
};

struct FindingReport {
    Key key;
    std::string label;         // "RTPS: differs in IR0, FLAG (IR0_SAT)": from the key and the probe alone
    uint64_t count = 0;
    uint64_t first = 0;        // the first case that showed it: its index in the run's cases
    std::string origin;        // "case 56", "Test 17 (line 2345)", "line 9 (`mtc2 SXYP 0x00300030`, operation 9)"
    int row = ROW_MOVES;       // its own row: where its operation belongs
    bool noop = false;         // a command that changes no register
    bool again = false;        // a crash or hang whose case was saved as one ("# found: crashed" or "hung")
    bool has_case = false;     // unsteady and disputed findings have none
    CaseRun smallest;
    CaseRun prelude;           // state kept between coprocessors: a case on the coprocessor before (else no steps)
    std::string divider_note;  // not empty: the divider finding explains it, as this says
    std::string suite_case;    // the smallest case as a JSON suite v2 case, where it is one that shows the finding
    // Where the case was saved (relative to where the checker ran), and the
    // command that runs it again; empty when not saved.
    std::string case_file, json_file, rerun;
};

// Growth of an adapter process's resident memory that the report shows (and --strict fails).
inline constexpr uint64_t MEMORY_GROWTH_SHOWN = uint64_t{64} << 20;

struct RowCounts {
    uint64_t cases = 0, differing = 0, skipped = 0;
};

struct ReportData {
    enum Mode { generated, captures, trace } mode = generated;
    std::string adapter;       // the implementation's name
    std::string adapter_path;  // the adapter library as given ("" in process)
    std::string adapter_sha256; // that file's SHA-256 ("" in process, or not known: a report from before 2.1)
    std::string version;       // this model's
    uint64_t seed = 0, requested = 0; // generated: the seed and --cases
    std::string only;          // generated: the selection as given
    uint32_t timeout_ms = 0;   // --timeout (0: not known, a report from before 2.1)
    uint32_t shard = 1, shards = 1;   // this report is shard `shard` of `shards`
    uint32_t merged = 0;       // the number of shard reports merged into it (0: one run's)
    std::vector<std::string> unhashed; // merged: the shard reports that hold no adapter_sha256
    std::string file;          // read back: the JSON report it came from
    bool has_divider = true;
    std::string source;        // captures and trace: the file
    uint64_t operations = 0;   // trace: its operations
    RowCounts rows[ROWS];
    uint64_t cases = 0, differing = 0, skipped = 0;
    uint64_t wide_divisions = 0; // divider differences above 0xFFFF: not findings
    uint64_t no_reads = 0;       // captures: cases without a read-back, not run
    uint64_t damaged = 0;        // captures: damaged cases (support/capture_cases.h), not run
    std::vector<std::string> damaged_cases; // each, "Test 17 (line 2345): line 2350: why"; damage of the file too
    uint64_t planned = 0;        // the cases meant to run (UNLIMITED: until the time is up)
    bool out_of_time = false;
    MemoryGrowth memory;         // the most an adapter process's memory grew (after its first commands)
    bool strict = false;         // --strict: memory growing past MEMORY_GROWTH_SHOWN fails the run
    std::vector<FindingReport> findings; // in the report's order
};

// The table's rows that have anything to show, with the findings each counts:
// those whose operation is the row's.
struct TableRow {
    int row;
    RowCounts counts;
    size_t findings;
};
std::vector<TableRow> table_rows(const ReportData &report);

// The report's order: by first case, a finding that explains others (the
// divider) moved before the first of them.
void order_findings(std::vector<FindingReport> &findings);

} // namespace psx::gte_check

#endif
