// Shard reports of one run joined into the report the run would have given:
// the counts added up, each finding once, first seen where its earliest shard
// saw it, with the smallest of the shards' smallest cases (of two as small,
// the one shrunk from the earlier first case: what the unsplit run shrinks,
// whatever order the reports come in).
#include "engine.h"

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

} // namespace

bool merge_reports(std::vector<ReportData> shards, ReportData &merged, std::string &error) {
    if (shards.empty()) {
        error = "no report to merge";
        return false;
    }
    const ReportData &one = shards.front();
    std::vector<bool> seen(one.shards + 1, false);
    for (const ReportData &s : shards) {
        if (s.mode != ReportData::generated || s.merged != 0) {
            error = "only the shards of one run merge (not a capture file's or a trace's report, nor a merged one)";
            return false;
        }
        if (s.adapter != one.adapter || s.version != one.version || s.seed != one.seed || s.requested != one.requested ||
            s.only != one.only || s.shards != one.shards || s.has_divider != one.has_divider) {
            error = "the reports are not of one run: their adapter, checker version, --seed, --cases, --only or shard count differ";
            return false;
        }
        if (s.shard < 1 || s.shard > s.shards || seen[s.shard]) {
            error = "shard " + std::to_string(s.shard) + " of " + std::to_string(s.shards) + " is given twice";
            return false;
        }
        seen[s.shard] = true;
    }
    for (uint32_t k = 1; k <= one.shards; ++k)
        if (!seen[k]) {
            error = "shard " + std::to_string(k) + " of " + std::to_string(one.shards) + " is missing";
            return false;
        }
    // The run's description from any shard; the counts from all of them.
    merged = one;
    merged.shard = 1;
    merged.merged = static_cast<uint32_t>(shards.size());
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
