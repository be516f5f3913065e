// Shrinking a finding's case: the smallest case found that still shows the
// same finding. Steps go first (a transplant of the state before the culprit,
// then runs of steps and single steps dropped), then each value moves toward 0.
#include "findings/shrink.h"

#include "support/records.h"

#include <algorithm>
#include <cstdlib>

namespace psx::gte_check {
namespace {

constexpr uint64_t SHRINK_OPS = 100000000; // operations run on each side per finding, at most
// Candidates run together: a trip's cases after the first that crashes each
// cost a new child, so a crash's candidates go one at a time.
constexpr size_t CANDIDATES_PER_TRIP = 64;

// A register word's size: its 16-bit halves' magnitudes first (most registers
// hold two signed halves or one), then the whole word's.
std::pair<uint32_t, uint32_t> size_of(uint32_t v) {
    const int32_t hi = static_cast<int16_t>(v >> 16), lo = static_cast<int16_t>(v & 0xFFFF);
    const int64_t whole = static_cast<int32_t>(v);
    return {static_cast<uint32_t>(std::abs(hi) + std::abs(lo)), static_cast<uint32_t>(whole < 0 ? -whole : whole)};
}

// Smaller words to try in place of v, smallest first.
std::vector<uint32_t> smaller_words(uint32_t v) {
    const int32_t hi = static_cast<int16_t>(v >> 16), lo = static_cast<int16_t>(v & 0xFFFF);
    std::vector<uint32_t> tries = {0,
                                   v & 0xFFFF,
                                   v & 0xFFFF0000u,
                                   static_cast<uint32_t>(static_cast<int32_t>(v) / 2),
                                   psx::gte_support::pack(lo, hi / 2),
                                   psx::gte_support::pack(lo / 2, hi),
                                   psx::gte_support::pack(lo, hi - (hi > 0) + (hi < 0)),
                                   psx::gte_support::pack(lo - (lo > 0) + (lo < 0), hi)};
    for (int bit = 31; bit >= 0; --bit)
        if ((v >> bit & 1) != 0)
            tries.push_back(v & ~(1u << bit));
    std::vector<uint32_t> out;
    for (const uint32_t t : tries)
        if (size_of(t) < size_of(v) && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    return out;
}

// Smaller unsigned operands of the divider.
std::vector<uint32_t> smaller_operands(uint32_t v) {
    std::vector<uint32_t> out;
    for (const uint32_t t : {0u, v / 2, v - 1})
        if (t < v && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    for (int bit = 31; bit >= 0; --bit)
        if ((v >> bit & 1) != 0 && std::find(out.begin(), out.end(), v & ~(1u << bit)) == out.end())
            out.push_back(v & ~(1u << bit));
    return out;
}

// The state of this model after `steps`, written back as the capture format
// writes a record, less the registers whose writes do more than store (SXYP
// pushes, IRGB sets IR1-IR3, ORGB and LZCR ignore writes) but LZCS (it sets
// LZCR to what the state holds): the same registers a CPU can see, in 60
// writes or fewer.
std::vector<Op> state_writes(const std::vector<Op> &steps) {
    constexpr uint32_t stored = PSX_GTE_PLAIN_DATA_WRITES | 1u << PSX_GTE_LZCS;
    Model model;
    std::vector<uint32_t> reads(yields(steps)); // what the steps read changes nothing
    uint32_t *at = reads.data();
    for (const Op &op : steps)
        at = apply(model, op, at);
    const psx_gte_state &s = model.state();
    std::vector<Op> out;
    for (int r = 0; r < REGISTERS; ++r)
        if ((stored >> r & 1) != 0 && s.data[r] != 0)
            out.push_back(write_data(r, static_cast<uint32_t>(s.data[r])));
    for (int r = 0; r < REGISTERS; ++r)
        if (s.ctrl[r] != 0)
            out.push_back(write_ctrl(r, static_cast<uint32_t>(s.ctrl[r])));
    return out;
}

} // namespace

bool Shrinker::same_finding(const Finding &f, const std::vector<Op> &steps) {
    const std::vector<Op> ops = traced(steps);
    return session_.judge_all({&ops}, {}, false).front().key == f.key;
}

// The first of `count` candidates (made one trip's worth at a time) that
// still shows the finding, or -1.
long Shrinker::first_same(const Finding &f, size_t count, const std::function<std::vector<Op>(size_t)> &candidate) {
    const size_t per_trip = f.key.judgement == Judgement::crashed ? 1 : CANDIDATES_PER_TRIP;
    size_t next = 0;
    while (next < count && budget_ > 0) {
        const size_t start = next;
        std::vector<std::vector<Op>> runs;
        size_t ops = 0;
        for (; next < count && runs.size() < per_trip && ops < TRIP_OPS / 2; ++next) {
            runs.push_back(traced(candidate(next)));
            ops += runs.back().size();
        }
        budget_ -= std::min<uint64_t>(budget_, ops);
        std::vector<const std::vector<Op> *> pointers;
        for (const auto &r : runs)
            pointers.push_back(&r);
        const std::vector<Verdict> verdicts = session_.judge_all(pointers, {}, false);
        progress_("shrinking");
        for (size_t i = 0; i < verdicts.size(); ++i)
            if (verdicts[i].key == f.key)
                return static_cast<long>(start + i);
    }
    return -1;
}

void Shrinker::shrink(Finding &f) {
    budget_ = SHRINK_OPS;
    std::vector<Op> steps = steps_of(f.example);
    f.smallest = steps;
    if (f.key.judgement == Judgement::unsteady || f.key.judgement == Judgement::disputed || f.key.judgement == Judgement::skipped)
        return;
    // Nothing after the culprit matters, and the state before it can be
    // written directly (a long trace becomes a record and one operation).
    if (f.culprit_step >= 0 && static_cast<size_t>(f.culprit_step) < steps.size()) {
        std::vector<Op> before(steps.begin(), steps.begin() + f.culprit_step);
        const Op culprit = steps[static_cast<size_t>(f.culprit_step)];
        std::vector<Op> transplant = state_writes(before);
        transplant.push_back(culprit);
        before.push_back(culprit);
        if (f.key.judgement == Judgement::hung) { // each try may cost the whole timeout: the culprit alone, or as found
            steps = same_finding(f, {culprit}) ? std::vector<Op>{culprit} : before;
            f.smallest = steps;
            return;
        }
        if (transplant.size() < before.size() && same_finding(f, transplant))
            steps = std::move(transplant);
        else if (before.size() < steps.size() && same_finding(f, before))
            steps = std::move(before);
    }
    for (bool progress = true; progress && budget_ > 0;) {
        progress = false;
        // Runs of steps, then single steps, dropped.
        for (size_t size = std::max<size_t>(steps.size() / 2, 1); size >= 1 && budget_ > 0; size /= 2) {
            for (bool dropped = true; dropped && steps.size() > 1;) {
                const size_t chunks = (steps.size() + size - 1) / size;
                const auto without = [&](size_t chunk) {
                    std::vector<Op> c(steps.begin(), steps.begin() + static_cast<long>(chunk * size));
                    c.insert(c.end(), steps.begin() + static_cast<long>(std::min((chunk + 1) * size, steps.size())),
                             steps.end());
                    return c;
                };
                const long k = first_same(f, chunks, without);
                dropped = k >= 0;
                if (dropped) {
                    steps = without(static_cast<size_t>(k));
                    progress = true;
                }
            }
            if (size == 1)
                break;
        }
        // Each value toward 0; a command's ignored bits and the fields the finding does not depend on cleared.
        for (size_t i = 0; i < steps.size() && budget_ > 0; ++i) {
            for (bool smaller = true; smaller && budget_ > 0;) {
                std::vector<std::vector<Op>> candidates;
                const Op op = steps[i];
                auto with = [&](Op changed) {
                    std::vector<Op> c = steps;
                    c[i] = changed;
                    candidates.push_back(std::move(c));
                };
                switch (op.action) {
                case Action::write_data:
                case Action::write_ctrl:
                    for (const uint32_t v : smaller_words(op.a))
                        with(Op{op.action, op.reg, v, 0});
                    break;
                case Action::command:
                    // Ignored bits, then every field, then bit by bit: a field the
                    // difference depends on makes it vanish and stays.
                    for (const uint32_t w : {op.a & used_fields(op.a), op.a & PSX_GTE_OPCODE_MASK})
                        if (w != op.a)
                            with(command(w));
                    for (int bit = 31; bit >= 6; --bit)
                        if ((op.a >> bit & 1) != 0)
                            with(command(op.a & ~(1u << bit)));
                    break;
                case Action::divide:
                    for (const uint32_t n : smaller_operands(op.a))
                        with(divide(n, op.b));
                    for (const uint32_t d : smaller_operands(op.b))
                        with(divide(op.a, d));
                    break;
                default: break;
                }
                const long k = first_same(f, candidates.size(), [&](size_t i) { return candidates[i]; });
                smaller = k >= 0;
                if (smaller) {
                    steps = candidates[static_cast<size_t>(k)];
                    progress = true;
                }
            }
        }
    }
    f.smallest = steps;
}

} // namespace psx::gte_check
