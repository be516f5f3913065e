// From a run's findings to its report: each shrunk, labelled, its smallest
// case run on both sides, the ones the divider explains marked, in the
// report's order.
#include "engine.h"

#include "support/sha256.h"
#include "support/suite_v2.h"

#include <algorithm>

namespace psx::gte_check {

std::vector<CaseRun> Engine::run_cases(const std::vector<std::vector<Op>> &cases) {
    std::vector<std::vector<Op>> ops;
    for (const std::vector<Op> &steps : cases) {
        const bool division = steps.size() == 1 && steps[0].kind == OpKind::divide;
        ops.push_back(division ? steps : traced(steps));
    }
    std::vector<const std::vector<Op> *> pointers;
    for (const auto &o : ops)
        pointers.push_back(&o);
    const std::vector<Run> runs = session().run_all(pointers);
    std::vector<CaseRun> out;
    for (size_t i = 0; i < cases.size(); ++i)
        out.push_back(CaseRun{cases[i], runs[i].outcome.kind, runs[i].theirs, runs[i].ours});
    return out;
}

// The smallest case as a JSON suite v2 case: the record before its last step
// (a command or a move), written back in the v2 order, then that step; "" when
// it is no such case, or when written so it no longer shows the finding (a
// record the v2 order cannot write: LZCR not LZCS's count, say).
std::string Engine::suite_case(const Finding &f, const std::string &name) {
    const std::vector<Op> &steps = f.smallest;
    if (steps.empty() || f.key.kind != Kind::differs || f.key.culprit.create)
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
    if (!same_finding(f, written))
        return "";
    using psx::gte_support::Move;
    const std::vector<std::string> tags = {"gte-check"};
    switch (last.kind) {
    case OpKind::command: return psx::gte_support::command_case_v2(name, tags, initial, last.a);
    case OpKind::write_data: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::write_data, last.reg, last.a}});
    case OpKind::write_ctrl: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::write_ctrl, last.reg, last.a}});
    case OpKind::read_data: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::read_data, last.reg, 0}});
    case OpKind::read_ctrl: return psx::gte_support::move_case_v2(name, tags, initial, {{Move::read_ctrl, last.reg, 0}});
    default: return "";
    }
}

void Engine::finish(ReportData &report, ReportData::Mode mode) {
    report.mode = mode;
    report.adapter = theirs().name();
    report.adapter_path = settings_.adapter_path;
    report.timeout_ms = settings_.timeout_ms;
    if (!settings_.adapter_path.empty()) // which library this was, so that shards of another do not merge with it
        report.adapter_sha256 = psx::gte_support::sha256_file_hex(settings_.adapter_path);
    report.version = psx_gte_version();
    report.has_divider = theirs().has_divider();
    for (int r = 0; r < ROWS; ++r)
        report.rows[r] = rows_[r];
    report.cases = cases_;
    report.differing = differing_;
    report.skipped = skipped_;
    report.wide_divisions = wide_divisions_;
    report.planned = planned_;
    report.out_of_time = out_of_time_;
    for (size_t i = 0; i < findings_.size(); ++i) {
        Finding &f = findings_[i];
        out_.progress("gte-check: shrinking finding " + std::to_string(i + 1) + " of " + std::to_string(findings_.size()));
        shrink(f);
    }
    for (const Finding &f : findings_) {
        FindingReport r;
        r.key = f.key;
        const Shows s = shows(f);
        r.label = label(f, s);
        r.noop = s.noop;
        const auto found = found_.find(f.first);
        r.again = found != found_.end() && ((f.key.kind == Kind::crashed && found->second == "crashed") ||
                                            (f.key.kind == Kind::hung && found->second == "hung"));
        r.count = f.count;
        r.first = f.first;
        r.origin = f.origin;
        r.row = f.row;
        r.has_case = f.key.kind != Kind::disputed && f.key.kind != Kind::unsteady;
        if (s.shared) { // the case shows it after a coprocessor that wrote its registers: both in one process, in order
            const std::vector<CaseRun> runs = run_cases({steps_of(probe(f.key.culprit).cases.front()), f.smallest});
            r.prelude = runs[0];
            r.smallest = runs[1];
        } else if (r.has_case) {
            r.smallest = run_cases({f.smallest}).front();
        }
        r.divider_note = divider_note(f);
        r.suite_case = suite_case(f, "gte-check: " + r.label);
        report.findings.push_back(std::move(r));
    }
    order_findings(report.findings);
    for (const Worker &w : workers_) {
        const MemoryGrowth m = w.executor->memory_growth();
        if (m.bytes > report.memory.bytes)
            report.memory = m;
    }
    out_.progress("");
}

void order_findings(std::vector<FindingReport> &findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const FindingReport &a, const FindingReport &b) { return a.first < b.first; });
    const auto divider = std::find_if(findings.begin(), findings.end(), [](const FindingReport &f) {
        return f.key.kind == Kind::differs && !f.key.culprit.create && f.key.culprit.kind == OpKind::divide;
    });
    const auto explained = std::find_if(findings.begin(), findings.end(),
                                        [](const FindingReport &f) { return !f.divider_note.empty(); });
    // The divider's finding before the first it explains, whose lines point to it.
    if (divider != findings.end() && explained < divider)
        std::rotate(explained, divider, divider + 1);
}

} // namespace psx::gte_check
