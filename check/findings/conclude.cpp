// A finding as the report gives it, from what the probe shows and from its
// smallest case run again on both sides.
#include "findings/conclude.h"

#include "support/suite_v2.h"

namespace psx::gte_check {
namespace {

// Each case's steps as run, traced, in one trip (a division alone untraced).
std::vector<CaseRun> run_cases(Session &session, const std::vector<std::vector<Op>> &cases) {
    std::vector<std::vector<Op>> ops;
    for (const std::vector<Op> &steps : cases) {
        const bool division = steps.size() == 1 && steps[0].action == Action::divide;
        ops.push_back(division ? steps : traced(steps));
    }
    std::vector<const std::vector<Op> *> pointers;
    for (const auto &o : ops)
        pointers.push_back(&o);
    const std::vector<Run> runs = session.run_all(pointers);
    std::vector<CaseRun> out;
    for (size_t i = 0; i < cases.size(); ++i)
        out.push_back(CaseRun{cases[i], runs[i].outcome.ended, runs[i].theirs, runs[i].ours});
    return out;
}

// The smallest case as a JSON suite v2 case: the record before its last step
// (a command or a move), written back in the v2 order, then that step; "" when
// it is no such case, or when written so it no longer shows the finding (a
// record the v2 order cannot write: LZCR not LZCS's count, say).
std::string suite_case(const Finding &f, const std::string &name, Shrinker &shrinker) {
    const std::vector<Op> &steps = f.smallest;
    if (steps.empty() || f.key.judgement != Judgement::differs || f.key.culprit.create)
        return "";
    const Op &last = steps.back();
    Model model;
    std::vector<uint32_t> reads(yields(steps));
    uint32_t *at = reads.data();
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        at = apply(model, steps[i], at);
    psx::gte_support::Registers initial{};
    for (int r = 0; r < REGISTERS; ++r) { // storage: data 0-31, control 0-31
        initial[static_cast<size_t>(r)] = static_cast<uint32_t>(model.state().data[r]);
        initial[static_cast<size_t>(REGISTERS + r)] = static_cast<uint32_t>(model.state().ctrl[r]);
    }
    std::vector<Op> written;
    for (const int r : psx::gte_support::SUITE_V2_WRITE_ORDER)
        written.push_back(write_register(r, initial[static_cast<size_t>(r)]));
    written.push_back(last);
    if (!shrinker.same_finding(f, written))
        return "";
    using psx::gte_support::Move;
    const std::vector<std::string> tags = {"gte-check"};
    switch (last.action) {
    case Action::command: return psx::gte_support::command_case_v2(name, tags, initial, last.a);
    case Action::write_data: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::write_data, last.reg, last.a}});
    case Action::write_ctrl: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::write_ctrl, last.reg, last.a}});
    case Action::read_data: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::read_data, last.reg, 0}});
    case Action::read_ctrl: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::read_ctrl, last.reg, 0}});
    default: return "";
    }
}

} // namespace

FindingReport conclude(const Finding &f, const std::string &found, Session &session, Shrinker &shrinker,
                       Labeller &labeller) {
    FindingReport r;
    r.key = f.key;
    const Shows s = labeller.shows(f);
    r.label = labeller.label(f, s);
    r.noop = s.noop;
    r.again = (f.key.judgement == Judgement::crashed && found == "crashed") || (f.key.judgement == Judgement::hung && found == "hung");
    r.count = f.count;
    r.first = f.first;
    r.origin = f.origin;
    r.row = f.row;
    r.has_case = f.key.judgement != Judgement::disputed && f.key.judgement != Judgement::unsteady;
    if (s.shared) { // the case shows it after a coprocessor that wrote its registers: both in one process, in order
        const std::vector<CaseRun> runs = run_cases(session, {steps_of(labeller.probe(f.key.culprit).cases.front()), f.smallest});
        r.prelude = runs[0];
        r.smallest = runs[1];
    } else if (r.has_case) {
        r.smallest = run_cases(session, {f.smallest}).front();
    }
    r.divider_note = labeller.divider_note(f);
    r.suite_case = suite_case(f, "gte-check: " + r.label, shrinker);
    return r;
}

} // namespace psx::gte_check
