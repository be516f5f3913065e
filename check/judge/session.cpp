/*
 * Packs cases into trips, runs each trip through the implementation and the model, and judges the
 * values both give. judge_all does this once for the whole list and again, traced, for the cases
 * that stay unclear; run_one and run_all use the same run_batch with the quarantine off. A
 * `stopped` callback may quarantine an op in the middle of a trip, and the cases left are then
 * packed anew. Callbacks must not run cases on the same session, because batch_, our_values_ and
 * outcomes_ are still in use.
 */
#include "judge/session.h"

#include <cstring>

namespace psx::gte_check {

bool Session::touches(const std::set<Culprit> &quarantined, const std::vector<Op> &ops) {
    if (quarantined.empty())
        return false;
    // Culprits compare by all their members, so creation is found only in this exact form.
    if (quarantined.count(Culprit{true, Action::command, 0, 0}) != 0)
        return true;
    for (const Op &op : ops)
        if (op.action != Action::snapshot && quarantined.count(culprit_of(op)) != 0)
            return true;
    return false;
}

// Results go to each case's own index, so verdicts, and runs where given, must already be as long
// as cases.
void Session::run_batch(const std::vector<const std::vector<Op> *> &cases, std::vector<Verdict> &verdicts,
                        const std::function<void(const Verdict &)> &stopped, std::vector<Run> *runs,
                        bool honour_quarantine, const std::function<void()> &meanwhile) {
    bool meanwhile_done = false;
    std::vector<size_t> pending;
    for (size_t i = 0; i < cases.size(); ++i) {
        // A case too big for a trip is skipped even with the quarantine off. What is left fits a
        // trip by itself, which is why the packing below can take the first case unchecked.
        const bool too_big = cases[i]->size() > TRIP_OPS || yields(*cases[i]) > TRIP_VALUES;
        if (too_big || (honour_quarantine && touches_quarantine(*cases[i])))
            verdicts[i].key.judgement = Judgement::skipped;
        else
            pending.push_back(i);
    }
    while (!pending.empty()) {
        // As many cases as one trip holds.
        batch_.clear();
        size_t take = 0;
        for (; take < pending.size() && take < TRIP_CASES; ++take) {
            const std::vector<Op> &ops = *cases[pending[take]];
            if (take > 0 && (batch_.ops.size() + ops.size() > TRIP_OPS || batch_.values() + yields(ops) > TRIP_VALUES))
                break;
            batch_.add(ops);
        }
        const size_t quarantined = quarantined_.size();
        theirs_.submit(batch_, 0);
        run_model(batch_, 0, our_values_); // while the child runs theirs
        if (meanwhile && !meanwhile_done) {
            meanwhile();
            meanwhile_done = true;
        }
        std::vector<size_t> next;
        // Each pass judges up to the first case that did not run. If case 2 of 5 crashes, the pass
        // covers 0 to 2 and the next submits from 3; the model's values for the whole trip are
        // kept.
        for (size_t first = 0; first < take;) {
            if (first > 0)
                theirs_.submit(batch_, first); // on after a crash or hang
            const uint32_t *their_values = theirs_.wait(outcomes_);
            size_t resume = take;
            for (size_t k = first; k < take; ++k) {
                const size_t i = pending[k];
                const Outcome &o = outcomes_[k];
                if (o.ended == Outcome::not_run) {
                    resume = k;
                    break;
                }
                const uint32_t *theirs = their_values + batch_.out_starts[k];
                const uint32_t *ours = our_values_.data() + batch_.out_starts[k];
                const size_t n = batch_.out_starts[k + 1] - batch_.out_starts[k];
                // Matching values are not enough: a case that crashed or hung still goes to judge.
                if (o.ended == Outcome::ran && std::memcmp(theirs, ours, n * sizeof(uint32_t)) == 0)
                    verdicts[i] = Verdict{}; // the same: the common case, without a closer look
                else
                    verdicts[i] = judge(*cases[i], theirs, ours, o);
                if (runs != nullptr) {
                    Run &r = (*runs)[i];
                    r.outcome = o;
                    r.theirs.assign(theirs, theirs + n);
                    r.ours.assign(ours, ours + n);
                }
                if ((o.ended == Outcome::crashed || o.ended == Outcome::hung) && stopped)
                    stopped(verdicts[i]);
            }
            first = resume;
            // Quarantining an op already in the set leaves the size as it was, and the trip simply
            // goes on.
            if (first < take && honour_quarantine && quarantined_.size() != quarantined) {
                // Newly quarantined: the rest is filtered and packed again.
                for (size_t k = first; k < take; ++k) {
                    if (touches_quarantine(*cases[pending[k]]))
                        verdicts[pending[k]].key.judgement = Judgement::skipped;
                    else
                        next.push_back(pending[k]);
                }
                break;
            }
        }
        // Cases put back come before those this trip never took, so the order stays.
        next.insert(next.end(), pending.begin() + static_cast<long>(take), pending.end());
        pending = std::move(next);
    }
    // With no case to run there was no trip, but the caller's work must still be done once.
    if (meanwhile && !meanwhile_done)
        meanwhile();
}

std::vector<Verdict> Session::judge_all(const std::vector<const std::vector<Op> *> &cases,
                                        const std::function<void(const Verdict &)> &stopped, bool honour_quarantine,
                                        const std::function<void()> &meanwhile) {
    std::vector<Verdict> verdicts(cases.size());
    run_batch(cases, verdicts, stopped, nullptr, honour_quarantine, meanwhile);
    // Cases whose snapshots do not tell which op went wrong run again, traced.
    std::vector<size_t> unclear;
    std::vector<std::vector<Op>> retraced;
    for (size_t i = 0; i < cases.size(); ++i)
        if (verdicts[i].needs_trace) {
            unclear.push_back(i);
            retraced.push_back(traced(steps_of(*cases[i])));
        }
    if (unclear.empty())
        return verdicts;
    // Pointers are taken only once retraced is complete, as its growth could move the elements.
    std::vector<const std::vector<Op> *> pointers;
    for (const auto &ops : retraced)
        pointers.push_back(&ops);
    std::vector<Verdict> again(pointers.size());
    // The first round's quarantine applies here too, so a traced case can come back skipped.
    run_batch(pointers, again, stopped, nullptr, honour_quarantine, {});
    for (size_t k = 0; k < unclear.size(); ++k) {
        Verdict &v = verdicts[unclear[k]];
        v = again[k];
        // A difference that is gone, or still has no op to blame, keeps nothing of either verdict
        // but the word unsteady.
        if (v.key.judgement == Judgement::same || v.needs_trace) {
            v = Verdict{};
            v.key.judgement = Judgement::unsteady;
        }
    }
    return verdicts;
}

Run Session::run_one(const std::vector<Op> &ops) { return run_all({&ops}).front(); }

std::vector<Run> Session::run_all(const std::vector<const std::vector<Op> *> &cases) {
    std::vector<Verdict> verdicts(cases.size());
    std::vector<Run> runs(cases.size());
    run_batch(cases, verdicts, {}, &runs, false, {});
    // run_batch fills only the outcome and the values of a Run, so the verdict is added here.
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i].verdict = verdicts[i];
    return runs;
}

} // namespace psx::gte_check
