// The checker's runs: generated cases, a capture file, or a trace, each
// ending in a report of findings with their smallest cases.
#ifndef PSX_GTE_CHECK_ENGINE_H
#define PSX_GTE_CHECK_ENGINE_H

#include "generate.h"
#include "session.h"

#include <chrono>
#include <map>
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

// One distinct fault: its signature, how often it was seen, the first case
// that showed it and, once shrunk, the smallest.
struct Finding {
    Key key;
    uint64_t count = 0;
    int row = 0;
    std::string origin;        // where the first case came from
    std::vector<Op> example;   // the first case, as run
    long culprit_step = -1;    // the culprit among its steps
    std::vector<Op> smallest;  // steps of the smallest case
};

struct Row {
    uint64_t cases = 0, differing = 0, skipped = 0;
    std::set<size_t> findings;
};

class Engine {
  public:
    Engine(Executor &theirs, const Settings &settings, const Output &out);

    int generated();
    int captures(const std::string &path);
    int trace(const std::string &path);

    psx_gte_check_summary summary() const;

  private:
    // Counts a batch of cases and adds their differences to the findings.
    void check(const std::vector<Case> &cases, const std::vector<std::string> &origins,
               const std::function<void()> &meanwhile = {});
    void add(const Verdict &verdict, const std::vector<Op> &ops, int row, const std::string &origin);
    // Which of the culprit command's fields the difference depends on.
    uint32_t fields_that_matter(const Key &raw, const std::vector<Op> &ops);
    void stopped(const Verdict &v);

    // shrink.cpp
    void shrink(Finding &f);
    bool same_finding(const Finding &f, const std::vector<Op> &steps);
    long first_same(const Finding &f, size_t count, const std::function<std::vector<Op>(size_t)> &candidate);

    // report.cpp
    void report(const std::string &title, const std::string &empty_line, bool table = true);
    void print_finding(size_t number, Finding &f);
    void print_case(const Finding &f, size_t number);
    void progress(uint64_t done, uint64_t total);
    std::string row_label(int row) const;

    Session session_;
    Settings settings_;
    const Output &out_;
    std::vector<Finding> findings_;
    std::map<Key, size_t> index_;
    std::map<Key, uint32_t> fields_cache_;
    std::map<Key, uint64_t> stops_;
    Row rows_[ROWS];
    uint64_t cases_ = 0, differing_ = 0, skipped_ = 0;
    uint64_t shrink_budget_ = 0;
    std::chrono::steady_clock::time_point last_progress_{};
};

} // namespace psx::gte_check

#endif
