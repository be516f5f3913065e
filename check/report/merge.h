// Shard reports of one run (--shard K/N, read back from their JSON) joined
// into the report the whole run would have given.
#ifndef PSX_GTE_CHECK_MERGE_H
#define PSX_GTE_CHECK_MERGE_H

#include "report/report.h"

#include <string>
#include <vector>

namespace psx::gte_check {

// The same findings, each with the smallest case among the shards'. False
// with `error` (naming the report and its member) when they are not every
// shard of one run, or one's counts do not add up.
bool merge_reports(std::vector<ReportData> shards, ReportData &merged, std::string &error);

} // namespace psx::gte_check

#endif
