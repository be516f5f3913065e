// The report for people: the text the output's report stream takes, and a
// finding's case in the capture format, as the report shows it and as it is saved.
#ifndef PSX_GTE_CHECK_REPORT_TEXT_H
#define PSX_GTE_CHECK_REPORT_TEXT_H

#include "report/report.h"

#include <string>

namespace psx::gte_check {

// A finding's case as the capture format writes it, under a group line
// naming `title`: its writes and command, and reads with this model's results
// (the registers that are not 0 or that differ; a crash or hang, marked
// "# found: crashed" or "# found: hung", all 64 when `saved`), each register
// named in a comment; a prelude first as a case of its own.
std::string capture_text(const FindingReport &f, const std::string &title, size_t number, bool saved);

// The report's text, the first `show` findings in full.
std::string report_text(const ReportData &report, uint32_t show);

} // namespace psx::gte_check

#endif
