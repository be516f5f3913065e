// The checker's runs: generated cases, a capture file, or a trace, each
// ending in a report of findings with their smallest cases. The stages a run
// passes through, and the folder of each, are mapped in check/README.md.
#ifndef PSX_GTE_CHECK_ENGINE_H
#define PSX_GTE_CHECK_ENGINE_H

#include "cases/generate.h"
#include "findings/finding.h"
#include "judge/session.h"
#include "report/report.h"

#include "support/input_file.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace psx::gte_check {

// What a run checks; psx_gte_check_options_init gives these defaults.
struct Settings {
    uint64_t seed = 1;
    uint64_t cases = 1000000;
    uint32_t seconds = 0;
    uint32_t show = 10;
    uint32_t timeout_ms = DEFAULT_TIMEOUT_MS;
    Selection only; // none set: everything
    std::string only_text;     // as given, for the JSON report
    uint32_t shard = 1, shards = 1; // run the shard-th of `shards` parts of the cases
    std::string adapter_path;  // "" in process
    uint64_t max_input = psx::gte_support::DEFAULT_MAX_INPUT; // bytes read from an input file, at most
    bool strict = false;       // an adapter's memory growing past MEMORY_GROWTH_SHOWN fails the run
};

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

// An implementation's process (or the implementation in this process) and
// the session that runs cases on it.
struct Worker {
    std::unique_ptr<Executor> executor;
    std::unique_ptr<Session> session;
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

    void progress(uint64_t done, uint64_t total, const std::string &what = "");

    std::vector<Worker> workers_;
    Settings settings_;
    const Output &out_;
    std::vector<Finding> findings_;
    std::map<Key, size_t> index_;
    std::map<Key, uint64_t> stops_;
    std::map<uint64_t, std::string> found_; // a file's saved findings: their cases' "# found:" (crashed, hung)
    std::set<Culprit> quarantined_; // what later cases may not touch, decided in the cases' order
    RowCounts rows_[ROWS];
    uint64_t cases_ = 0, differing_ = 0, skipped_ = 0;
    uint64_t wide_divisions_ = 0; // divider differences for divisors above 0xFFFF: not findings
    uint64_t planned_ = 0;        // cases the run meant to check (UNLIMITED: until the time is up)
    bool out_of_time_ = false;    // the time limit ended it before its planned cases
    std::chrono::steady_clock::time_point last_progress_{};
};

} // namespace psx::gte_check

#endif
