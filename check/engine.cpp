#include "engine.h"

#include "inputs.h"

#include "support/command_fields.h"
#include "support/command_names.h"

#include <chrono>

namespace psx::gte_check {
namespace {

constexpr size_t BATCH = 2048;            // cases per trip to the implementation
constexpr uint64_t CRASHES_BEFORE_QUARANTINE = 16;
constexpr size_t TRACE_MAX_STEPS = size_t{1} << 21;

} // namespace

void Output::report(const std::string &text) const {
    fn_(user_, PSX_GTE_CHECK_REPORT, text.c_str());
}
void Output::message(const std::string &line) const {
    fn_(user_, PSX_GTE_CHECK_MESSAGE, (line + "\n").c_str());
}
void Output::progress(const std::string &line) const {
    fn_(user_, PSX_GTE_CHECK_PROGRESS, line.c_str());
}

Engine::Engine(Executor &theirs, const Settings &settings, const Output &out)
    : session_(theirs), settings_(settings), out_(out) {}

psx_gte_check_summary Engine::summary() const {
    psx_gte_check_summary s{};
    s.cases = cases_;
    s.differing = differing_;
    s.findings = static_cast<uint32_t>(findings_.size());
    return s;
}

void Engine::stopped(const Verdict &v) {
    // A hang costs the whole timeout each time: one is enough. Crashes cost a
    // new child each; after a few the op is known to crash.
    Key id = v.key;
    if (v.key.kind == Kind::hung || ++stops_[id] >= CRASHES_BEFORE_QUARANTINE)
        session_.quarantine(v.key.culprit);
}

uint32_t Engine::fields_that_matter(const Key &raw, const std::vector<Op> &ops) {
    const auto cached = fields_cache_.find(raw);
    if (cached != fields_cache_.end())
        return cached->second;
    uint32_t keep = raw.fields;
    const uint32_t word = raw.culprit.word;
    for (const psx::gte_support::CommandField &f : psx::gte_support::COMMAND_FIELDS) {
        if ((raw.fields & f.mask) == 0)
            continue;
        // The case again with this field at each of its other values, in every
        // command that has the culprit's word.
        std::vector<std::vector<Op>> variants;
        for (uint32_t value = 0; value <= f.largest(); ++value) {
            if (f.with(word, value) == word)
                continue;
            std::vector<Op> v = ops;
            for (Op &op : v)
                if (op.kind == OpKind::command && (op.a & raw.fields) == word)
                    op.a = f.with(op.a, value);
            variants.push_back(std::move(v));
        }
        std::vector<const std::vector<Op> *> pointers;
        for (const auto &v : variants)
            pointers.push_back(&v);
        bool matters = false;
        for (const Verdict &v : session_.judge_all(pointers, [this](const Verdict &s) { stopped(s); }))
            matters = matters || generalised(v.key, raw.fields & ~f.mask) != generalised(raw, raw.fields & ~f.mask);
        if (!matters)
            keep &= ~f.mask;
    }
    fields_cache_[raw] = keep;
    return keep;
}

void Engine::add(const Verdict &verdict, const std::vector<Op> &ops, int row, const std::string &origin) {
    Key key = verdict.key;
    if (key.kind == Kind::differs && key.culprit.kind == OpKind::command && !key.culprit.create &&
        key.culprit.word != ANY_UNRECOGNISED)
        key = generalised(key, fields_that_matter(key, ops));
    auto [it, fresh] = index_.try_emplace(key, findings_.size());
    if (fresh) {
        Finding f;
        f.key = key;
        f.row = row;
        f.origin = origin;
        f.example = ops;
        f.culprit_step = verdict.culprit_step;
        findings_.push_back(std::move(f));
    }
    findings_[it->second].count += 1;
    rows_[row].findings.insert(it->second);
}

void Engine::check(const std::vector<Case> &cases, const std::vector<std::string> &origins,
                   const std::function<void()> &meanwhile) {
    std::vector<const std::vector<Op> *> pointers;
    for (const Case &c : cases)
        pointers.push_back(&c.ops);
    const std::vector<Verdict> verdicts =
        session_.judge_all(pointers, [this](const Verdict &v) { stopped(v); }, true, meanwhile);
    for (size_t i = 0; i < cases.size(); ++i) {
        Row &row = rows_[cases[i].row];
        const Verdict &v = verdicts[i];
        if (v.key.kind == Kind::skipped) {
            row.skipped += 1;
            skipped_ += 1;
            continue;
        }
        row.cases += 1;
        cases_ += 1;
        if (v.key.kind == Kind::same)
            continue;
        row.differing += 1;
        differing_ += 1;
        add(v, cases[i].ops, cases[i].row, origins.empty() ? "case " + std::to_string(cases_) : origins[i]);
    }
}

int Engine::generated() {
    const auto start = std::chrono::steady_clock::now();
    const auto out_of_time = [&] {
        return settings_.seconds != 0 &&
               std::chrono::steady_clock::now() - start >= std::chrono::seconds(settings_.seconds);
    };
    Generator generator(settings_.seed, settings_.only, session_.theirs().has_divider());
    if (generator.empty()) {
        out_.message("nothing to check: the list names only the divider, and \"" + session_.theirs().name() +
                     "\" offers none");
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    const std::vector<Case> systematic = generator.systematic();
    // Unlimited cases (a run bounded by time only) leave the total open.
    const uint64_t total = settings_.cases > UNLIMITED - systematic.size() ? UNLIMITED : systematic.size() + settings_.cases;
    uint64_t done = 0;
    for (size_t i = 0; i < systematic.size() && !out_of_time(); i += BATCH) {
        const size_t n = std::min(BATCH, systematic.size() - i);
        check(std::vector<Case>(systematic.begin() + static_cast<long>(i), systematic.begin() + static_cast<long>(i + n)), {});
        done += n;
        progress(done, total);
    }
    // The next batch is drawn while the implementation runs this one.
    uint64_t drawn = 0;
    const auto draw = [&](std::vector<Case> &batch) {
        batch.clear();
        for (; batch.size() < BATCH && drawn < settings_.cases && !out_of_time(); ++drawn)
            batch.push_back(generator.next());
    };
    std::vector<Case> batch, next;
    for (draw(batch); !batch.empty(); batch.swap(next)) {
        check(batch, {}, [&] { draw(next); });
        done += batch.size();
        progress(done, total);
    }
    out_.progress("");
    const Executor &theirs = session_.theirs();
    report("gte-check: \"" + theirs.name() + "\" against this model (psx_gte " + psx_gte_version() + "), seed " +
               std::to_string(settings_.seed) + " (--seed " + std::to_string(settings_.seed) + " repeats this run)" +
               (theirs.has_divider() ? "" : "; it offers no divider, so the divider is not compared"),
           "no differences in " + std::to_string(cases_) + " cases");
    return findings_.empty() ? PSX_GTE_CHECK_SAME : PSX_GTE_CHECK_DIFFERENT;
}

int Engine::captures(const std::string &path) {
    std::vector<CaptureCase> file;
    std::string error;
    if (!read_captures(path, file, error)) {
        out_.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    std::vector<Case> cases;
    std::vector<std::string> origins;
    std::vector<const CaptureCase *> disputed; // cases whose recorded results this model does not give either
    for (const CaptureCase &cc : file) {
        const unsigned bit = cc.group <= psx::gte_support::MOVES_GROUP ? cc.group : psx::gte_support::MOVES_GROUP;
        if (settings_.only.any() && !settings_.only.test(bit))
            continue;
        std::vector<uint32_t> ours(yields(cc.c.ops));
        run_model(cc.c.ops.data(), cc.c.ops.size(), ours.data());
        if (ours == cc.expected) {
            cases.push_back(cc.c);
            origins.push_back(cc.origin);
        } else {
            disputed.push_back(&cc);
        }
    }
    for (size_t i = 0; i < cases.size(); i += BATCH) {
        const size_t n = std::min(BATCH, cases.size() - i);
        check(std::vector<Case>(cases.begin() + static_cast<long>(i), cases.begin() + static_cast<long>(i + n)),
              std::vector<std::string>(origins.begin() + static_cast<long>(i), origins.begin() + static_cast<long>(i + n)));
        progress(i + n, cases.size());
    }
    // Recorded results this model disagrees with: compared with the file only, not shrunk.
    for (const CaptureCase *cc : disputed) {
        const Run r = session_.run_one(cc->c.ops);
        Row &row = rows_[cc->c.row];
        row.cases += 1;
        cases_ += 1;
        if (r.outcome.kind == Outcome::ran && r.theirs == cc->expected)
            continue;
        row.differing += 1;
        differing_ += 1;
        Verdict v = r.verdict;
        if (v.key.kind != Kind::crashed && v.key.kind != Kind::hung) {
            v = Verdict{};
            v.key.kind = Kind::disputed;
        }
        add(v, cc->c.ops, cc->c.row, cc->origin);
    }
    out_.progress("");
    report("gte-check: \"" + session_.theirs().name() + "\" against the recorded results of " + path,
           "every case of " + std::to_string(cases_) + " gives the recorded results");
    return findings_.empty() ? PSX_GTE_CHECK_SAME : PSX_GTE_CHECK_DIFFERENT;
}

int Engine::trace(const std::string &path) {
    std::vector<Op> steps;
    std::vector<long> lines;
    std::string error;
    if (!read_trace(path, steps, lines, error)) {
        out_.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    if (steps.size() > TRACE_MAX_STEPS) {
        out_.message(path + ": " + std::to_string(steps.size()) + " operations; at most " +
                     std::to_string(TRACE_MAX_STEPS) + " fit one run, so split the trace");
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    // The whole trace on one coprocessor, compared after every operation, or
    // every few in a trace too long for that to fit one trip...
    const size_t every = std::max<size_t>(1, (steps.size() * SNAPSHOT_VALUES + TRIP_VALUES / 2 - 1) / (TRIP_VALUES / 2));
    std::vector<Op> ops;
    for (size_t i = 0; i < steps.size(); ++i) {
        ops.push_back(steps[i]);
        if ((i + 1) % every == 0 || i + 1 == steps.size())
            ops.push_back(snapshot());
    }
    Run run = session_.run_one(ops);
    cases_ = 1;
    rows_[ROW_MOVES].cases = 1;
    const std::string title = "gte-check: \"" + session_.theirs().name() + "\" replaying " + path + " (" +
                              std::to_string(steps.size()) + " operations)";
    if (run.verdict.key.kind == Kind::same) {
        report(title, "no divergence in " + std::to_string(steps.size()) + " operations", false);
        return PSX_GTE_CHECK_SAME;
    }
    // ...then, from the last matching comparison on, after every operation.
    Verdict v = run.verdict;
    if (v.key.kind == Kind::differs) {
        size_t at = 0, steps_before = 0, window = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            const size_t n = yields(ops[i].kind);
            if (n != 0 && !std::equal(run.theirs.begin() + static_cast<long>(at), run.theirs.begin() + static_cast<long>(at + n),
                                      run.ours.begin() + static_cast<long>(at)))
                break;
            at += n;
            if (ops[i].kind == OpKind::snapshot)
                window = steps_before;
            else
                ++steps_before;
        }
        const size_t last = steps_before; // the first differing read, or the step after the window
        std::vector<Op> narrowed(steps.begin(), steps.begin() + static_cast<long>(window));
        narrowed.push_back(snapshot());
        for (size_t i = window; i <= last && i < steps.size(); ++i) {
            narrowed.push_back(steps[i]);
            narrowed.push_back(snapshot());
        }
        v = session_.run_one(narrowed).verdict;
        if (v.key.kind == Kind::same || v.needs_trace) {
            v = Verdict{};
            v.key.kind = Kind::unsteady;
        }
    }
    rows_[ROW_MOVES].differing = 1;
    differing_ = 1;
    const long step = v.culprit_step;
    std::vector<Op> prefix(steps.begin(), steps.begin() + (step >= 0 ? step + 1 : static_cast<long>(steps.size())));
    const std::string origin = step >= 0 ? "line " + std::to_string(lines[static_cast<size_t>(step)]) + " (`" +
                                               trace_text(steps[static_cast<size_t>(step)]) + "`, operation " +
                                               std::to_string(step + 1) + ")"
                                         : "the trace";
    add(v, prefix, ROW_MOVES, origin);
    report(title, "", false);
    return PSX_GTE_CHECK_DIFFERENT;
}

} // namespace psx::gte_check
