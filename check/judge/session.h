// The implementation under test and this model, side by side: runs cases
// through both, judges them, and keeps commands that hang or keep crashing
// out of later cases.
#ifndef PSX_GTE_CHECK_SESSION_H
#define PSX_GTE_CHECK_SESSION_H

#include "judge/judge.h"

#include <functional>
#include <set>

namespace psx::gte_check {

// One case run on both sides, with what each read.
struct Run {
    Verdict verdict;
    Outcome outcome;
    std::vector<uint32_t> theirs, ours;
};

class Session {
  public:
    explicit Session(Executor &theirs) : theirs_(theirs) {}

    Executor &theirs() { return theirs_; }

    // Judges every case. With honour_quarantine, cases that touch a quarantined op are
    // skipped; `stopped` sees each crash or hang before the cases after it run.
    // `meanwhile` runs while the implementation works on the first trip.
    std::vector<Verdict> judge_all(const std::vector<const std::vector<Op> *> &cases,
                                   const std::function<void(const Verdict &)> &stopped = {}, bool honour_quarantine = true,
                                   const std::function<void()> &meanwhile = {});

    // Runs one case as it is, quarantine or not.
    Run run_one(const std::vector<Op> &ops);
    // Runs cases as they are, in one trip: on one process, one after another
    // (so that what one leaves behind, the next one meets).
    std::vector<Run> run_all(const std::vector<const std::vector<Op> *> &cases);

    // Keeps later cases away from the op of this crash or hang.
    void quarantine(const Culprit &c) { quarantined_.insert(c); }
    void set_quarantine(const std::set<Culprit> &ops) { quarantined_ = ops; }
    bool touches_quarantine(const std::vector<Op> &ops) const { return touches(quarantined_, ops); }
    // Whether a case holds an op of the set (or the set holds creation, which every case needs).
    static bool touches(const std::set<Culprit> &quarantined, const std::vector<Op> &ops);

  private:
    void run_batch(const std::vector<const std::vector<Op> *> &cases, std::vector<Verdict> &verdicts,
                   const std::function<void(const Verdict &)> &stopped, std::vector<Run> *runs,
                   bool honour_quarantine, const std::function<void()> &meanwhile);

    Executor &theirs_;
    std::set<Culprit> quarantined_;
    Batch batch_;
    std::vector<uint32_t> our_values_;
    std::vector<Outcome> outcomes_;
};

} // namespace psx::gte_check

#endif
