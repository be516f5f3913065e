// The checker's runs: generated cases, a capture file, or a trace, each
// ending in a report of findings with their smallest cases.
#ifndef PSX_GTE_CHECK_ENGINE_H
#define PSX_GTE_CHECK_ENGINE_H

#include "generate.h"
#include "session.h"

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
};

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

// One distinct fault: its signature, how often it was seen, where it showed,
// the first case that showed it and, once shrunk, the smallest.
struct Finding {
    Key key;
    uint64_t count = 0;
    int row = 0;
    std::string origin;        // where the first case came from
    std::vector<Op> example;   // the first case, as run
    long culprit_step = -1;    // the culprit among its steps
    std::vector<Op> smallest;  // steps of the smallest case
    uint64_t groups = 0;       // the register groups it showed in, over its cases
    uint32_t flag_bits = 0;    // the FLAG bits that differed where FLAG alone did
};

struct Row {
    uint64_t cases = 0, differing = 0, skipped = 0;
    std::set<size_t> findings;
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

    int generated();
    int captures(const std::string &path);
    int trace(const std::string &path);

    psx_gte_check_summary summary() const;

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
    void add(const Verdict &verdict, const std::vector<Op> &ops, int row, const std::string &origin);
    void stopped(const Verdict &v);
    Session &session() { return *workers_.front().session; }
    const Executor &theirs() const { return *workers_.front().executor; }

    // labels.cpp: what the report concludes, each confirmed by running again.
    std::string command_label(const Key &key);
    bool flag_kept(const Finding &f);
    std::string describe(Finding &f);

    // shrink.cpp
    void shrink(Finding &f);
    bool same_finding(const Finding &f, const std::vector<Op> &steps);
    long first_same(const Finding &f, size_t count, const std::function<std::vector<Op>(size_t)> &candidate);

    // report.cpp
    void report(const std::string &title, const std::string &empty_line, bool table = true);
    void print_finding(size_t number, Finding &f);
    void print_case(const Finding &f, size_t number);
    void progress(uint64_t done, uint64_t total, const std::string &what = "");
    std::string row_label(int row) const;

    std::vector<Worker> workers_;
    Settings settings_;
    const Output &out_;
    std::vector<Finding> findings_;
    std::map<Key, size_t> index_;
    std::map<uint32_t, std::string> labels_; // a command's label by opcode
    std::map<Key, uint64_t> stops_;
    std::set<Culprit> quarantined_; // what later cases may not touch, decided in the cases' order
    Row rows_[ROWS];
    uint64_t cases_ = 0, differing_ = 0, skipped_ = 0;
    uint64_t wide_divisions_ = 0; // divider differences for divisors above 0xFFFF: not findings
    uint64_t planned_ = 0;        // cases the run meant to check (UNLIMITED: until the time is up)
    bool out_of_time_ = false;    // the time limit ended it before its planned cases
    uint64_t shrink_budget_ = 0;
    std::chrono::steady_clock::time_point last_progress_{};
};

} // namespace psx::gte_check

#endif
