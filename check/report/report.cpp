// The report's data apart from its forms: the table's rows, the findings'
// order, counts as the report words them.
#include "report/report.h"

#include "support/command_names.h"

#include <algorithm>

namespace psx::gte_check {

// Works out what the report's forms share: row labels, the rows worth listing, counts in words and
// the order of findings. table_rows sees a finding only through its row, so it gives the same rows
// before and after order_findings has moved the findings about.
std::string row_label(int row) {
    if (row == ROW_UNRECOGNISED)
        return "unrecognised";
    if (row == ROW_MOVES)
        return "moves (0x40)";
    if (row == ROW_DIVIDER)
        return "UNR";
    if (row == ROW_CREATE)
        return "new coprocessor";
    return psx::gte_support::mnemonic(static_cast<uint32_t>(row));
}

std::vector<TableRow> table_rows(const ReportData &report) {
    size_t own[ROWS] = {};
    for (const FindingReport &f : report.findings)
        own[f.row] += 1;
    std::vector<TableRow> rows;
    for (int row = 0; row < ROWS; ++row) {
        const RowCounts &r = report.rows[row];
        // A row without cases is still listed when a finding belongs to it.
        if (r.cases != 0 || r.skipped != 0 || own[row] != 0)
            rows.push_back({row, r, own[row]});
    }
    return rows;
}

std::string with_commas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 9340 three are left at
        // i = 1, giving 9,340. The test for i = 0 keeps 123456 from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string count_of(uint64_t n, const char *noun) {
    return with_commas(n) + " " + noun + (n == 1 ? "" : "s");
}

void order_findings(std::vector<FindingReport> &findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const FindingReport &a, const FindingReport &b) { return a.first < b.first; });
    const auto divider = std::find_if(findings.begin(), findings.end(), [](const FindingReport &f) {
        return f.key.judgement == Judgement::differs && !f.key.culprit.create && f.key.culprit.action == Action::divide;
    });
    const auto explained = std::find_if(findings.begin(), findings.end(),
                                        [](const FindingReport &f) { return !f.divider_note.empty(); });
    // The divider's finding before the first it explains, whose lines point to it.
    if (divider != findings.end() && explained < divider)
        std::rotate(explained, divider, divider + 1);
}

} // namespace psx::gte_check
