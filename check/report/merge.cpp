// Shard reports of one run joined into the report the run would have given:
// the counts added up, each finding once, first seen where its earliest shard
// saw it, with the smallest of the shards' smallest cases (of two as small,
// the one shrunk from the earlier first case: what the unsplit run shrinks,
// whatever order the reports come in).
#include "report/merge.h"

#include <algorithm>
#include <bit>
#include <map>

namespace psx::gte_check {
namespace {

// How large a case is: its steps, then the bits its writes set.
std::pair<size_t, size_t> case_size(const CaseRun &run) {
    size_t bits = 0;
    for (const Op &op : run.steps)
        bits += static_cast<size_t>(std::popcount(op.a) + std::popcount(op.b));
    return {run.steps.size(), bits};
}

// Why a report cannot be a shard, or why its counts do not add up, naming
// its member; "" when it can be.
std::string not_a_shard(const ReportData &s) {
    if (s.mode != ReportData::generated)
        return std::string("not a shard's report: it checks ") + (s.mode == ReportData::captures ? "a file's cases" : "a trace") +
               " (\"mode\" is \"" + (s.mode == ReportData::captures ? "captures" : "trace") + "\")";
    if (s.merged != 0)
        return "not a shard's report: it merges " + std::to_string(s.merged) + " (\"merged\" is " + std::to_string(s.merged) + ")";
    if (s.shards < 2)
        return "not a shard's report: a whole run's (\"shards\" is " + std::to_string(s.shards) + "; --shard K/N runs one)";
    if (s.shard < 1 || s.shard > s.shards)
        return "\"shard\" is " + std::to_string(s.shard) + ", outside 1 to its \"shards\", " + std::to_string(s.shards);
    RowCounts rows;
    for (const RowCounts &r : s.rows) {
        rows.cases += r.cases;
        rows.differing += r.differing;
        rows.skipped += r.skipped;
    }
    const struct {
        const char *member;
        uint64_t value, sum;
        const char *column;
    } sums[] = {{"cases", s.cases, rows.cases, "cases"},
                {"differing", s.differing, rows.differing, "differ"},
                {"not_run", s.skipped, rows.skipped, "not_run"}};
    for (const auto &m : sums)
        if (m.value != m.sum)
            return "\"" + std::string(m.member) + "\" is " + with_commas(m.value) + ", but the \"" + m.column +
                   "\" of its \"table\" add up to " + with_commas(m.sum);
    // Every case planned was run, kept out ("not run"), or not started when the time was up.
    if (s.planned != UNLIMITED && !s.out_of_time && s.cases + s.skipped != s.planned)
        return "\"cases\" and \"not_run\" add up to " + with_commas(s.cases + s.skipped) + ", not its \"planned\", " +
               with_commas(s.planned);
    if (s.planned != UNLIMITED && s.out_of_time && s.cases + s.skipped >= s.planned)
        return "\"out_of_time\" says --time stopped it before its \"planned\" " + with_commas(s.planned) +
               " cases, but \"cases\" and \"not_run\" add up to " + with_commas(s.cases + s.skipped);
    // Each differing case is counted in one finding.
    uint64_t counted = 0;
    std::map<Key, size_t> signatures;
    for (size_t i = 0; i < s.findings.size(); ++i) {
        const FindingReport &f = s.findings[i];
        const auto [it, fresh] = signatures.try_emplace(f.key, i);
        if (!fresh)
            return "finding " + std::to_string(i + 1) + " has the signature of finding " + std::to_string(it->second + 1) +
                   " (\"findings\" holds each once)";
        if (f.count == 0)
            return "finding " + std::to_string(i + 1) + " has a \"count\" of 0";
        counted += f.count;
    }
    if (counted != s.differing)
        return "its findings' \"count\"s add up to " + with_commas(counted) + ", not its \"differing\", " +
               with_commas(s.differing);
    return "";
}

// A member of two reports, as the message names it.
struct Member {
    const char *name;
    std::string ours, theirs;
};

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace

bool merge_reports(std::vector<ReportData> shards, ReportData &merged, std::string &error) {
    if (shards.empty()) {
        error = "no report to merge";
        return false;
    }
    for (const ReportData &s : shards) {
        const std::string why = not_a_shard(s);
        if (!why.empty()) {
            error = s.file + ": " + why;
            return false;
        }
    }
    // One run's: the same options, checker and adapter library in each.
    const ReportData &one = shards.front();
    for (const ReportData &s : shards) {
        const Member members[] = {
            {"shards", std::to_string(s.shards), std::to_string(one.shards)},
            {"seed", std::to_string(s.seed), std::to_string(one.seed)},
            {"cases_requested", std::to_string(s.requested), std::to_string(one.requested)},
            {"only", quoted(s.only), quoted(one.only)},
            {"version", quoted(s.version), quoted(one.version)},
            {"adapter", quoted(s.adapter), quoted(one.adapter)},
            {"has_divider", s.has_divider ? "true" : "false", one.has_divider ? "true" : "false"},
            {"timeout_ms", s.timeout_ms == 0 || one.timeout_ms == 0 ? "" : std::to_string(s.timeout_ms),
             s.timeout_ms == 0 || one.timeout_ms == 0 ? "" : std::to_string(one.timeout_ms)},
            {"adapter_sha256", s.adapter_sha256.empty() || one.adapter_sha256.empty() ? "" : s.adapter_sha256,
             s.adapter_sha256.empty() || one.adapter_sha256.empty() ? "" : one.adapter_sha256},
        };
        for (const Member &m : members)
            if (m.ours != m.theirs) {
                error = s.file + ": \"" + m.name + "\" is " + m.ours + ", where " + one.file + " has " + m.theirs +
                        ": not shards of one run";
                return false;
            }
    }
    std::vector<const ReportData *> by_shard(one.shards + 1, nullptr);
    for (const ReportData &s : shards) {
        if (by_shard[s.shard] != nullptr) {
            error = s.file + ": shard " + std::to_string(s.shard) + " of " + std::to_string(s.shards) + " again (" +
                    by_shard[s.shard]->file + " is that shard)";
            return false;
        }
        by_shard[s.shard] = &s;
    }
    for (uint32_t k = 1; k <= one.shards; ++k)
        if (by_shard[k] == nullptr) {
            error = "shard " + std::to_string(k) + " of " + std::to_string(one.shards) + " is missing";
            return false;
        }
    // The run's planned cases, dealt out to the shards as a run deals them;
    // where they are not, the shard that stands out from the middle one is named.
    uint64_t all = 0;
    for (const ReportData &s : shards)
        all = all == UNLIMITED || s.planned == UNLIMITED ? UNLIMITED : all + s.planned;
    bool dealt = true;
    for (uint32_t k = 1; k <= one.shards; ++k)
        dealt = dealt && by_shard[k]->planned == shard_share(all, one.shards, k);
    if (!dealt) {
        std::vector<const ReportData *> order(by_shard.begin() + 1, by_shard.end());
        std::stable_sort(order.begin(), order.end(),
                         [](const ReportData *a, const ReportData *b) { return a->planned < b->planned; });
        const ReportData &middle = *order[order.size() / 2];
        const auto off = [&](const ReportData *s) {
            return s->planned > middle.planned ? s->planned - middle.planned : middle.planned - s->planned;
        };
        const ReportData *odd = by_shard[1];
        for (uint32_t k = 2; k <= one.shards; ++k)
            if (off(by_shard[k]) > off(odd))
                odd = by_shard[k];
        const auto text = [](uint64_t n) { return n == UNLIMITED ? std::string("unlimited") : with_commas(n); };
        const ReportData &other = odd == &middle ? *order[(order.size() / 2 + 1) % order.size()] : middle;
        error = odd->file + ": \"planned\" is " + text(odd->planned) + ", where shard " + std::to_string(other.shard) + " (" +
                other.file + ") plans " + text(other.planned) + ": the shards of one run plan as many cases each, or one more";
        return false;
    }
    // The run's description from any shard; the counts from all of them.
    merged = one;
    merged.shard = 1;
    merged.merged = static_cast<uint32_t>(shards.size());
    merged.file.clear();
    for (const ReportData &s : shards)
        if (s.adapter_sha256.empty())
            merged.unhashed.push_back(s.file);
    if (!merged.unhashed.empty())
        merged.adapter_sha256.clear();
    merged.memory = MemoryGrowth{};
    merged.findings.clear();
    for (RowCounts &r : merged.rows)
        r = RowCounts{};
    merged.cases = merged.differing = merged.skipped = merged.wide_divisions = merged.planned = 0;
    merged.out_of_time = false;
    std::map<Key, size_t> index;
    std::vector<uint64_t> kept_first; // per merged finding: the first case of the shard whose smallest case it holds
    for (ReportData &s : shards) {
        for (int r = 0; r < ROWS; ++r) {
            merged.rows[r].cases += s.rows[r].cases;
            merged.rows[r].differing += s.rows[r].differing;
            merged.rows[r].skipped += s.rows[r].skipped;
        }
        merged.cases += s.cases;
        merged.differing += s.differing;
        merged.skipped += s.skipped;
        merged.wide_divisions += s.wide_divisions;
        merged.planned = merged.planned == UNLIMITED || s.planned == UNLIMITED ? UNLIMITED : merged.planned + s.planned;
        merged.out_of_time = merged.out_of_time || s.out_of_time;
        if (s.memory.bytes > merged.memory.bytes)
            merged.memory = s.memory;
        for (FindingReport &f : s.findings) {
            f.case_file.clear(); // saved on the shard's machine: saved again from here
            f.json_file.clear();
            f.rerun.clear();
            const auto [it, fresh] = index.try_emplace(f.key, merged.findings.size());
            if (fresh) {
                kept_first.push_back(f.first);
                merged.findings.push_back(std::move(f));
                continue;
            }
            FindingReport &m = merged.findings[it->second];
            m.count += f.count;
            if (f.first < m.first) {
                m.first = f.first;
                m.origin = f.origin;
            }
            if (f.has_case && (!m.has_case || std::pair(case_size(f.smallest), f.first) <
                                                  std::pair(case_size(m.smallest), kept_first[it->second]))) {
                kept_first[it->second] = f.first;
                m.has_case = true;
                m.smallest = std::move(f.smallest);
                m.divider_note = f.divider_note;
                m.suite_case = f.suite_case;
            }
        }
    }
    order_findings(merged.findings);
    return true;
}

} // namespace psx::gte_check
