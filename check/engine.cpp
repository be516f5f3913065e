// A run from its cases to its report: the stages in check/README.md.
#include "engine.h"

#include "cases/case_files.h"
#include "findings/conclude.h"

#include "support/command_names.h"
#include "support/sha256.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>

namespace psx::gte_check {
namespace {

// Draws cases in batches, judges them on one or more workers and turns what differs into a report.
// Generated runs and capture files feed check_all(), which hands batches to idle workers and
// passes their verdicts to count(), oldest batch first; a trace is run as one long case on a
// single session instead. Verdicts with equal keys merge into one entry of findings_, and finish()
// shrinks, labels and orders those entries, so it has to come after all counting. Counters,
// findings and the run's quarantine change on the calling thread alone; a worker's thread is given
// just its own session and batch.
constexpr uint64_t CRASHES_BEFORE_QUARANTINE = 16;
constexpr size_t TRACE_MAX_STEPS = size_t{1} << 21;
// A batch is sized to take about this long on one worker, so that a time
// limit ends the run on time and progress moves, whatever a case costs.
constexpr double BATCH_SECONDS = 0.1;
constexpr size_t FIRST_BATCH = 32, LARGEST_BATCH = 8192;

// A batch is limited by its commands as well as its cases, and this count is what a case spends of
// the command limit. A case of moves or divisions alone counts 0, so only the case limit holds
// those back.
size_t commands_in(const Case &c) {
    return static_cast<size_t>(std::count_if(c.ops.begin(), c.ops.end(), [](const Op &op) { return op.action == Action::command; }));
}

using Clock = std::chrono::steady_clock;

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

Engine::Engine(std::vector<std::unique_ptr<Executor>> theirs, const Settings &settings, const Output &out)
    : settings_(settings), out_(out) {
    for (auto &executor : theirs) {
        Worker w;
        // The session has to be built before the move on the next line, which leaves `executor`
        // null. Moving the unique_ptr does not move the Executor itself, so a reference to it
        // stays good.
        w.session = std::make_unique<Session>(*executor);
        w.executor = std::move(executor);
        workers_.push_back(std::move(w));
    }
}

// Crashes are tallied per whole key but quarantine is by culprit: the 16th crash under one key
// bars every later case that touches that culprit. A hang short-circuits the test and leaves the
// tally alone.
void Engine::stopped(const Verdict &v) {
    // A hang costs the whole timeout each time: one is enough. Crashes cost a
    // new child each; after a few the op is known to crash.
    if (v.key.judgement == Judgement::hung || ++stops_[v.key] >= CRASHES_BEFORE_QUARANTINE)
        quarantined_.insert(v.key.culprit);
}

namespace {

// The row a finding's operation belongs to, whatever case showed it.
int own_row(const Key &key, int case_row) {
    const Culprit &c = key.culprit;
    // These two judgements do not rest on one operation, so the culprit says nothing about the row
    // and the case's own row is used.
    if (key.judgement == Judgement::unsteady || key.judgement == Judgement::disputed)
        return case_row;
    if (c.create)
        return ROW_CREATE;
    switch (c.action) {
    // ANY_UNRECOGNISED is a marker shared by the unrecognised opcodes, not a word to decode, so it
    // is tested before row_of() sees it.
    case Action::command: return c.word == ANY_UNRECOGNISED ? ROW_UNRECOGNISED : row_of(c.word);
    case Action::divide: return ROW_DIVIDER;
    default: return ROW_MOVES;
    }
}

} // namespace

// index_ maps a key to a position in findings_, so that vector may grow but must not be reordered
// or erased from. The first verdict with a key supplies the example, origin and row; later ones
// only raise the count.
void Engine::add(const Verdict &verdict, const Case &c, const std::string &origin) {
    auto [it, fresh] = index_.try_emplace(verdict.key, findings_.size());
    if (fresh) {
        Finding f;
        f.key = verdict.key;
        f.row = own_row(verdict.key, c.row);
        f.first = c.index;
        f.origin = origin;
        f.example = c.ops;
        f.culprit_step = verdict.culprit_step;
        findings_.push_back(std::move(f));
    }
    findings_[it->second].count += 1;
}

// In the cases' order, whichever worker ran them: a case after a hang (or
// after the crash that made a command's crashes too many) that touches the
// same op is not run, or its result not taken, so that every job count
// gives the same counts and findings.
void Engine::count(const std::vector<Case> &cases, const std::vector<std::string> &origins,
                   const std::vector<Verdict> &verdicts) {
    // `verdicts` runs parallel to `cases`, and so does `origins` unless it is empty.
    for (size_t i = 0; i < cases.size(); ++i) {
        RowCounts &row = rows_[cases[i].row];
        const Verdict &v = verdicts[i];
        // The quarantine is tested again here because a batch may have started before an earlier
        // batch's verdicts added to it. Entries added by stopped() further down this loop also
        // apply to the remaining cases of the same batch.
        if (v.key.judgement == Judgement::skipped || Session::touches(quarantined_, cases[i].ops)) {
            row.skipped += 1;
            skipped_ += 1;
            continue;
        }
        row.cases += 1;
        cases_ += 1;
        if (v.key.judgement == Judgement::same)
            continue;
        // Such a case counts as run, in its row and in the total, but is tallied apart and makes
        // no finding.
        if (v.wide_divisor) {
            wide_divisions_ += 1;
            continue;
        }
        if (v.key.judgement == Judgement::crashed || v.key.judgement == Judgement::hung)
            stopped(v);
        row.differing += 1;
        differing_ += 1;
        // Generated cases carry no origins and are named by their place counted from 1: index 0 is
        // "case 1".
        add(v, cases[i], origins.empty() ? "case " + with_commas(cases[i].index + 1) : origins[i]);
    }
}

void Engine::Budget::take(std::vector<Case> &batch, const Case &c) {
    batch.push_back(c);
    used += commands_in(c);
}

// Calls `draw` for a batch whenever a worker is idle, until it returns false and no job is left
// running. It is called again after each finished batch even once it has returned false, so it
// must cope with being asked again at the end.
void Engine::check_all(const Draw &draw, uint64_t total) {
    struct Job {
        size_t worker;
        // Held by pointer so that the vector keeps its address when the Job is moved into and out
        // of the deque; the running task holds a reference to it.
        std::unique_ptr<std::vector<Case>> cases;
        std::vector<std::string> origins;
        std::future<std::pair<std::vector<Verdict>, double>> result; // the verdicts and the seconds they took
    };
    // Each worker's own: the judging of its batch, a hang keeping the rest of
    // the batch away from the op that hung.
    const auto run = [](Session &session, const std::vector<Case> &cases) {
        const auto start = Clock::now();
        std::vector<const std::vector<Op> *> pointers;
        pointers.reserve(cases.size());
        for (const Case &c : cases)
            pointers.push_back(&c.ops);
        std::vector<Verdict> verdicts = session.judge_all(pointers, [&session](const Verdict &v) {
            if (v.key.judgement == Judgement::hung)
                session.quarantine(v.key.culprit);
        });
        return std::make_pair(std::move(verdicts), std::chrono::duration<double>(Clock::now() - start).count());
    };
    std::deque<Job> running;
    std::vector<size_t> idle;
    // Pushed from the last down so that worker 0 is at the back and is taken first.
    for (size_t w = workers_.size(); w-- > 0;)
        idle.push_back(w);
    Budget next{FIRST_BATCH, FIRST_BATCH};
    uint64_t done = 0;
    for (;;) {
        while (!idle.empty()) {
            Job job{idle.back(), std::make_unique<std::vector<Case>>(), {}, {}};
            // A copy, because drawing spends the budget and `next` must stay whole for the other
            // workers filled in this loop.
            Budget budget = next;
            // The worker leaves the idle list only after a successful draw, so a false here leaves
            // it available.
            if (!draw(*job.cases, job.origins, budget))
                break;
            idle.pop_back();
            Session &session = *workers_[job.worker].session;
            // The session is idle and its task not yet started, so the run's quarantine can be set
            // without a lock.
            session.set_quarantine(quarantined_);
            const std::vector<Case> &cases = *job.cases;
            // One job runs here, in order; more run beside it on threads of their own.
            job.result = workers_.size() == 1 ? std::async(std::launch::deferred, run, std::ref(session), std::cref(cases))
                                              : std::async(std::launch::async, run, std::ref(session), std::cref(cases));
            running.push_back(std::move(job));
        }
        if (running.empty())
            break;
        // The oldest job is awaited even if a later one is done already, which keeps count() in
        // the order the cases were drawn.
        Job job = std::move(running.front());
        running.pop_front();
        // With one worker the deferred task runs inside this call. An exception thrown while
        // judging comes out here too.
        const auto result = job.result.get();
        const double seconds = result.second;
        count(*job.cases, job.origins, result.first);
        idle.push_back(job.worker);
        done += job.cases->size();
        // Cheap cases (moves alone) may come before dear ones: the next batch's
        // cases and commands at most double this one's.
        const auto fit = [&](double n, double most) {
            // Scales n to fill BATCH_SECONDS, between 1 and the smaller of 2n + 16 and `most`. 32
            // cases in 0.01 s would allow 320 but are held to 80; 32 cases in 0.4 s give 8. The 16
            // lets a limit grow from n = 0, as after a batch without commands, and a time of zero
            // takes the upper bound.
            const double each = seconds / std::max(n, 1.0);
            return static_cast<size_t>(std::clamp(each > 0 ? BATCH_SECONDS / each : most, 1.0, std::min(2 * n + 16, most)));
        };
        size_t commands = 0;
        for (const Case &c : *job.cases)
            commands += commands_in(c);
        next = Budget{fit(double(job.cases->size()), LARGEST_BATCH), fit(double(commands), LARGEST_BATCH * 12)};
        progress(done, total);
    }
}

void Engine::progress(uint64_t done, uint64_t total, const std::string &what) {
    const auto now = std::chrono::steady_clock::now(); // ten lines a second are plenty
    if (now - last_progress_ < std::chrono::milliseconds(100))
        return;
    last_progress_ = now;
    const std::string found = with_commas(differing_) + " differing, " + count_of(findings_.size(), "finding");
    // With `what` given, `done` and `total` are ignored, which is why finish() can pass zeros.
    if (!what.empty())
        out_.progress("gte-check: " + what + ", " + count_of(findings_.size(), "finding"));
    else
        out_.progress("gte-check: " + with_commas(done) + (total == UNLIMITED ? "" : "/" + with_commas(total)) +
                      " cases, " + found);
}


// Closes a run of any mode: copies the counters, then shrinks every finding in place before the
// first is labelled and concluded. The callers set the fields particular to their mode, such as
// seed or source, themselves.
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
    const Progress working = [this](const char *what) { progress(0, 0, what); };
    Shrinker shrinker(session(), working);
    for (size_t i = 0; i < findings_.size(); ++i) {
        out_.progress("gte-check: shrinking finding " + std::to_string(i + 1) + " of " + std::to_string(findings_.size()));
        shrinker.shrink(findings_[i]);
    }
    Labeller labeller(session(), quarantined_, settings_.timeout_ms, theirs().has_divider(), working);
    for (const Finding &f : findings_) {
        // found_ is keyed by a case's index in its capture file, the same number add() stored as
        // `first`, so a comment is looked up for the case that first showed the finding.
        const auto found = found_.find(f.first);
        report.findings.push_back(conclude(f, found != found_.end() ? found->second : "", session(), shrinker, labeller));
    }
    // The report's copy is sorted, not findings_, whose positions index_ still refers to.
    order_findings(report.findings);
    for (const Worker &w : workers_) {
        const MemoryGrowth m = w.executor->memory_growth();
        // The report takes the largest growth of a single worker, not the sum over workers.
        if (m.bytes > report.memory.bytes)
            report.memory = m;
    }
    out_.progress("");
}

int Engine::generated(ReportData &report) {
    const auto start = Clock::now();
    const auto out_of_time = [&] {
        // A setting of 0 seconds means no time limit. The limit is tested only when a batch is
        // drawn, so batches already running are finished and counted.
        return settings_.seconds != 0 && Clock::now() - start >= std::chrono::seconds(settings_.seconds);
    };
    const Generator generator(settings_.seed, settings_.only, theirs().has_divider());
    if (generator.empty()) {
        out_.message("nothing to check: the list names only the divider, and \"" + theirs().name() +
                     "\" offers none");
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    // This shard's cases: every shards-th of the run's, systematic and random alike.
    const uint64_t shards = settings_.shards, mine = settings_.shard - 1;
    // The whole systematic set is built even for one shard, because both the indexes and the start
    // of the random cases depend on its full size.
    std::vector<Case> every = generator.systematic(), systematic;
    const uint64_t fixed = every.size();
    for (Case &c : every)
        if (c.index % shards == mine)
            systematic.push_back(std::move(c));
    // Held at UNLIMITED, since adding `fixed` to a very large request would wrap round to a small
    // total.
    const uint64_t all = settings_.cases > UNLIMITED - fixed ? UNLIMITED : fixed + settings_.cases;
    // Unlimited cases (a run bounded by time only) leave the total open.
    planned_ = shard_share(all, shards, settings_.shard);
    size_t next_systematic = 0;
    // The smallest index from `fixed` up that leaves `mine` modulo `shards`. With 10 fixed cases
    // and shard 2 of 4, mine is 1 and 10 % 4 is 2, so 3 is added: 13, and 13 % 4 is 1. Adding
    // `shards` first keeps the unsigned subtraction from going below zero.
    uint64_t next = fixed + (mine + shards - fixed % shards) % shards; // this shard's first random case
    uint64_t drawn = 0;
    check_all(
        [&](std::vector<Case> &batch, std::vector<std::string> &, Budget &budget) {
            if (out_of_time()) {
                // Time running out counts only if planned cases were still undrawn; a run with an
                // open total has no plan to fall short of.
                out_of_time_ = planned_ != UNLIMITED && next_systematic + drawn < planned_;
                return false;
            }
            for (; budget.room(batch) && next_systematic < systematic.size(); ++next_systematic)
                budget.take(batch, systematic[next_systematic]);
            for (; budget.room(batch) && next < all; next += shards, ++drawn) {
                // The generator takes the place among the random cases, not a count of this
                // shard's own, so a case is the same however the run is sharded.
                Case c = generator.random(next - fixed);
                c.index = next;
                budget.take(batch, c);
            }
            return !batch.empty();
        },
        planned_);
    report.seed = settings_.seed;
    report.requested = settings_.cases;
    report.only = settings_.only_text;
    report.shard = settings_.shard;
    report.shards = settings_.shards;
    finish(report, ReportData::generated);
    return findings_.empty() ? PSX_GTE_CHECK_SAME : PSX_GTE_CHECK_DIFFERENT;
}

int Engine::captures(const std::string &path, bool suite, ReportData &report) {
    std::vector<CaptureCase> file;
    std::string error;
    if (!(suite ? read_suite(path, settings_.max_input, file, error) : read_captures(path, settings_.max_input, file, error))) {
        out_.message(error);
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    std::vector<Case> cases;
    std::vector<std::string> origins;
    // These point into `file`, which must not be resized from here on.
    std::vector<const CaptureCase *> disputed; // cases whose recorded results this model does not give either
    uint64_t no_reads = 0, selected = 0, no_divider = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        CaptureCase &cc = file[i];
        // The index is the place in the file, with damaged and unselected cases counted, so it
        // does not shift with the selection.
        cc.c.index = i;
        const unsigned bit = cc.group <= psx::gte_support::DIVIDER ? cc.group : psx::gte_support::MOVES_GROUP;
        // Tested before the selection, so damage is reported whatever opcodes were asked for. An
        // entry with `counts` 0 is listed but adds nothing to the total.
        if (!cc.damage.empty()) { // its lines cannot be trusted: named, never run
            report.damaged_cases.push_back(cc.origin + ": " + cc.damage);
            report.damaged += cc.counts;
            continue;
        }
        if (settings_.only.any() && !settings_.only.test(bit))
            continue;
        if (bit == psx::gte_support::DIVIDER && !theirs().has_divider()) {
            no_divider += 1;
            continue;
        }
        selected += 1;
        if (!cc.found.empty())
            found_[i] = cc.found;
        if (cc.expected.empty()) { // nothing to compare: neither passed nor failed
            no_reads += 1;
            continue;
        }
        // The model is run first to sort the cases. Where it gives the recorded values, comparing
        // the adapter with the model is the same as comparing it with the file, so the case can go
        // through check_all() and be shrunk.
        std::vector<uint32_t> ours(yields(cc.c.ops));
        run_model(cc.c.ops.data(), cc.c.ops.size(), ours.data());
        if (ours == cc.expected) {
            cases.push_back(cc.c);
            origins.push_back(cc.origin);
        } else {
            disputed.push_back(&cc);
        }
    }
    // Refused only if divider cases were all there was to run; beside other selected cases or
    // reported damage they are passed over.
    if (selected == 0 && no_divider != 0 && report.damaged_cases.empty()) {
        out_.message(path + ": the adapter exports no divider: nothing to check");
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    // Only a file in which every selected case lacks reads is refused. In a mixed file they are
    // counted in no_reads and the others are run.
    if (selected != 0 && no_reads == selected) {
        out_.message(path + ": " + (selected == 1 ? std::string("its case has no") : "none of its " + count_of(selected, "case") + " has a") +
                     " read-back (a '<' line): nothing to compare");
        return PSX_GTE_CHECK_BAD_INPUT;
    }
    planned_ = cases.size() + disputed.size();
    size_t next = 0;
    check_all(
        [&](std::vector<Case> &batch, std::vector<std::string> &batch_origins, Budget &budget) {
            for (; budget.room(batch) && next < cases.size(); ++next) {
                budget.take(batch, cases[next]);
                batch_origins.push_back(origins[next]);
            }
            return !batch.empty();
        },
        cases.size());
    // Recorded results this model disagrees with: compared with the file only, not shrunk.
    for (const CaptureCase *cc : disputed) {
        const Run r = session().run_one(cc->c.ops);
        RowCounts &row = rows_[cc->c.row];
        row.cases += 1;
        cases_ += 1;
        // Matching the file is a pass, although the verdict, which compares with the model, may
        // say it differs.
        if (r.outcome.ended == Outcome::ran && r.theirs == cc->expected)
            continue;
        row.differing += 1;
        differing_ += 1;
        Verdict v = r.verdict;
        // A crash or hang stands whatever the right values are. Otherwise the verdict is against a
        // model that disagrees with the file, so it is replaced by an empty one; these share one
        // key and gather in a single finding.
        if (v.key.judgement != Judgement::crashed && v.key.judgement != Judgement::hung) {
            v = Verdict{};
            v.key.judgement = Judgement::disputed;
        }
        add(v, cc->c, cc->origin);
    }
    report.source = path;
    report.no_reads = no_reads;
    finish(report, ReportData::captures);
    return findings_.empty() ? PSX_GTE_CHECK_SAME : PSX_GTE_CHECK_DIFFERENT;
}

// Runs the trace once with spaced comparisons, and if that differs runs it again with close ones
// around the first difference, so that one step can be named without a snapshot after every step
// of a long trace.
int Engine::trace(const std::string &path, ReportData &report) {
    std::vector<Op> steps;
    std::vector<long> lines;
    std::string error;
    if (!read_trace(path, settings_.max_input, steps, lines, error)) {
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
        // The last step gets a snapshot even when it falls between intervals, so its effect is
        // compared too.
        if ((i + 1) % every == 0 || i + 1 == steps.size())
            ops.push_back(snapshot());
    }
    Run run = session().run_one(ops);
    cases_ = 1;
    rows_[ROW_MOVES].cases = 1;
    report.source = path;
    report.operations = steps.size();
    if (run.verdict.key.judgement == Judgement::same) {
        finish(report, ReportData::trace);
        return PSX_GTE_CHECK_SAME;
    }
    // ...then, from the last matching comparison on, after every operation.
    Verdict v = run.verdict;
    if (v.key.judgement == Judgement::differs) {
        // `at` is the offset into the yielded values, `steps_before` the trace steps passed, and
        // `window` the steps before the last snapshot that matched.
        size_t at = 0, steps_before = 0, window = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            const size_t n = yields(ops[i].action);
            if (n != 0 && !std::equal(run.theirs.begin() + static_cast<long>(at), run.theirs.begin() + static_cast<long>(at + n),
                                      run.ours.begin() + static_cast<long>(at)))
                break;
            at += n;
            if (ops[i].action == Action::snapshot)
                window = steps_before;
            else
                ++steps_before;
        }
        // With a snapshot every 4 steps and the second one differing, window is 4 and last is 8,
        // so steps 4 to 8 are compared singly. If the read at step 6 differs first, last is 6.
        const size_t last = steps_before; // the first differing read, or the step after the window
        std::vector<Op> narrowed(steps.begin(), steps.begin() + static_cast<long>(window));
        narrowed.push_back(snapshot());
        for (size_t i = window; i <= last && i < steps.size(); ++i) {
            narrowed.push_back(steps[i]);
            // A division changes no register and its result is compared directly, so a snapshot
            // after it would show nothing new.
            if (steps[i].action != Action::divide)
                narrowed.push_back(snapshot());
        }
        v = session().run_one(narrowed).verdict;
        // A difference that does not come back in the second run cannot be pinned to a step, so
        // the verdict is replaced by an unsteady one without a culprit.
        if (v.key.judgement == Judgement::same || v.needs_trace) {
            v = Verdict{};
            v.key.judgement = Judgement::unsteady;
        }
    }
    rows_[ROW_MOVES].differing = 1;
    differing_ = 1;
    const long step = v.culprit_step;
    Case c;
    // The example ends with the culprit step, or holds the whole trace when the step is negative,
    // meaning that none was named.
    c.ops.assign(steps.begin(), steps.begin() + (step >= 0 ? step + 1 : static_cast<long>(steps.size())));
    // `lines` runs parallel to `steps` and is needed because comments and blank lines make the two
    // numberings differ. Operations are shown from 1: step 41 is "operation 42".
    const std::string origin = step >= 0 ? "line " + std::to_string(lines[static_cast<size_t>(step)]) + " (`" +
                                               trace_text(steps[static_cast<size_t>(step)]) + "`, operation " +
                                               std::to_string(step + 1) + ")"
                                         : "the trace";
    add(v, c, origin);
    finish(report, ReportData::trace);
    return PSX_GTE_CHECK_DIFFERENT;
}

} // namespace psx::gte_check
