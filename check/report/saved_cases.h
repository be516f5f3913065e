// Each finding's smallest case saved to files that run it again.
#ifndef PSX_GTE_CHECK_SAVED_CASES_H
#define PSX_GTE_CHECK_SAVED_CASES_H

#include "report/report.h"

#include <string>

namespace psx::gte_check {

// Writes each finding's smallest case to `dir` (created): a capture file, or
// a trace for a divider finding, and its JSON suite v2 case where it has one;
// fills in where they went and how to run them again (`program`, the adapter
// path; in process, the options field). Files of an earlier run's findings
// there are removed first, but the file the run read. False, with `error`,
// when a file cannot be written.
bool save_cases(ReportData &report, const std::string &dir, const std::string &program, std::string &error);

} // namespace psx::gte_check

#endif
