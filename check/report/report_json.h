// The report for machines (--json FILE, format gte-check-report/1, its
// members in docs/conformance.md), and reading it back for --merge.
#ifndef PSX_GTE_CHECK_REPORT_JSON_H
#define PSX_GTE_CHECK_REPORT_JSON_H

#include "report/report.h"

#include <string>

namespace psx::gte_check {

std::string report_json(const ReportData &report);
// False with `error` (naming `name` and the member) when the text is no such report.
bool read_report_json(const std::string &text, const std::string &name, ReportData &report, std::string &error);

} // namespace psx::gte_check

#endif
