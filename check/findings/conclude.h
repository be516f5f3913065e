// From a run's finding, once shrunk, to the report's: labelled, its smallest
// case run on both sides, the divider finding it follows from, and the case
// as a JSON suite v2 case.
#ifndef PSX_GTE_CHECK_CONCLUDE_H
#define PSX_GTE_CHECK_CONCLUDE_H

#include "findings/label.h"
#include "findings/shrink.h"
#include "report/report.h"

#include <string>

namespace psx::gte_check {

// `found`: the "# found:" comment of the saved case the finding was first
// seen in ("crashed", "hung"; "" for none), so that a rerun says "again".
FindingReport conclude(const Finding &f, const std::string &found, Session &session, Shrinker &shrinker,
                       Labeller &labeller);

} // namespace psx::gte_check

#endif
