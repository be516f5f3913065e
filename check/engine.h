// The checker's runs: generated cases, a capture file, or a trace, each
// ending in a report of findings with their smallest cases.
#ifndef PSX_GTE_CHECK_ENGINE_H
#define PSX_GTE_CHECK_ENGINE_H

#include "cases/generate.h"
#include "report/report.h"
#include "judge/session.h"

#include "support/input_file.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace psx::gte_check {

// A case count that only the time limit ends.
inline constexpr uint64_t UNLIMITED = ~uint64_t{0};

// What a run checks; psx_gte_check_options_init gives these defaults.
struct Settings {
    uint64_t seed = 1;
    uint64_t cases = 1000000;
    uint32_t seconds = 0;
    uint32_t show = 10;
    uint32_t timeout_ms = 1000;
    Selection only; // none set: everything
    std::string only_text;     // as given, for the JSON report
    uint32_t shard = 1, shards = 1; // run the shard-th of `shards` parts of the cases
    std::string adapter_path;  // "" in process
    uint64_t max_input = psx::gte_support::DEFAULT_MAX_INPUT; // bytes read from an input file, at most
    bool strict = false;       // an adapter's memory growing past MEMORY_GROWTH_SHOWN fails the run
};

// The cases of a run's `all` that shard K of N runs: every N-th from the K-th.
inline uint64_t shard_share(uint64_t all, uint64_t shards, uint64_t shard) {
    return all == UNLIMITED ? UNLIMITED : all / shards + (shard - 1 < all % shards ? 1 : 0);
}

// 9,340; "1 case", "9,340 cases".
std::string with_commas(uint64_t n);
std::string count_of(uint64_t n, const char *noun);

// Routes text to the caller's output function (never null: the standard one by default).
class Output {
  public:
    Output(psx_gte_check_output_fn fn, void *user) : fn_(fn), user_(user) {}
    void report(const std::string &text) const;
    void message(const std::string &line) const;
    void progress(const std::string &line) const;

  private:
    psx_gte_check_output_fn fn_;
    void *user_;
};

// One distinct fault as the run gathers it: its signature, how often it was
// seen, the first case that showed it and, once shrunk, the smallest.
struct Finding {
    Key key;
    uint64_t count = 0;
    uint64_t first = 0;        // the first case's index among the run's cases
    int row = 0;               // its own row: where its operation belongs
    std::string origin;        // where the first case came from
    std::vector<Op> example;   // the first case, as run
    long culprit_step = -1;    // the culprit among its steps
    std::vector<Op> smallest;  // steps of the smallest case
};

// An implementation's process (or the implementation in this process) and
// the session that runs cases on it.
struct Worker {
    std::unique_ptr<Executor> executor;
    std::unique_ptr<Session> session;
};

// What the label's probe ran for one culprit: its cases and their verdicts.
struct Probe {
    std::vector<std::vector<Op>> cases;
    std::vector<Verdict> verdicts;
    std::vector<uint32_t> words; // the command word of each case (commands)
    bool shared = false;         // creation: two new coprocessors read what the ones before them wrote
};

class Engine {
  public:
    // `theirs`: one executor per job, at least one.
    Engine(std::vector<std::unique_ptr<Executor>> theirs, const Settings &settings, const Output &out);

    // Each runs its cases and fills `report` (bad input: a message, nothing filled).
    int generated(ReportData &report);
    int captures(const std::string &path, bool suite, ReportData &report);
    int trace(const std::string &path, ReportData &report);

  private:
    // How much the next batch may hold: cases, and commands, where a slow
    // implementation spends its time.
    struct Budget {
        size_t cases, commands, used = 0;
        bool room(const std::vector<Case> &batch) const { return batch.size() < cases && used < commands; }
        void take(std::vector<Case> &batch, const Case &c);
    };
    // Draws the next batch within the budget (with the cases' origins, or
    // none); false when there is none.
    using Draw = std::function<bool(std::vector<Case> &, std::vector<std::string> &, Budget &)>;
    // Runs what `draw` gives on every worker, a batch each at a time, sized to
    // take a fraction of a second, and counts the verdicts in the cases' order.
    void check_all(const Draw &draw, uint64_t total);
    void count(const std::vector<Case> &cases, const std::vector<std::string> &origins,
               const std::vector<Verdict> &verdicts);
    void add(const Verdict &verdict, const Case &c, const std::string &origin);
    void stopped(const Verdict &v);
    Session &session() { return *workers_.front().session; }
    const Executor &theirs() const { return *workers_.front().executor; }

    // Shrinks, labels and runs each finding's smallest case into `report`, in the report's order.
    void finish(ReportData &report, ReportData::Mode mode);
    // Each case's steps as run, traced, in one trip (a division alone untraced).
    std::vector<CaseRun> run_cases(const std::vector<std::vector<Op>> &cases);
    std::string suite_case(const Finding &f, const std::string &name);

    // labels.cpp: what the report concludes, each conclusion from running cases.
    const Probe &probe(const Culprit &culprit);
    std::string command_label(const Key &key);
    Shows shows(const Finding &f);
    std::string label(const Finding &f, const Shows &s);
    std::string divider_note(const Finding &f);

    // shrink.cpp
    void shrink(Finding &f);
    bool same_finding(const Finding &f, const std::vector<Op> &steps);
    long first_same(const Finding &f, size_t count, const std::function<std::vector<Op>(size_t)> &candidate);

    void progress(uint64_t done, uint64_t total, const std::string &what = "");

    std::vector<Worker> workers_;
    Settings settings_;
    const Output &out_;
    std::vector<Finding> findings_;
    std::map<Key, size_t> index_;
    std::map<Culprit, Probe> probes_;
    std::map<uint32_t, std::string> labels_; // a command's label by opcode
    std::map<Key, uint64_t> stops_;
    std::map<uint64_t, std::string> found_; // a file's saved findings: their cases' "# found:" (crashed, hung)
    std::set<Culprit> quarantined_; // what later cases may not touch, decided in the cases' order
    RowCounts rows_[ROWS];
    uint64_t cases_ = 0, differing_ = 0, skipped_ = 0;
    uint64_t wide_divisions_ = 0; // divider differences for divisors above 0xFFFF: not findings
    uint64_t planned_ = 0;        // cases the run meant to check (UNLIMITED: until the time is up)
    bool out_of_time_ = false;    // the time limit ended it before its planned cases
    uint64_t shrink_budget_ = 0;
    std::chrono::steady_clock::time_point last_progress_{};
};

} // namespace psx::gte_check

#endif
