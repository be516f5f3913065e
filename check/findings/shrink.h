// Shrinking a finding's case: the smallest case found that still shows the
// same finding.
#ifndef PSX_GTE_CHECK_SHRINK_H
#define PSX_GTE_CHECK_SHRINK_H

#include "findings/finding.h"
#include "judge/session.h"

#include <functional>
#include <vector>

namespace psx::gte_check {

class Shrinker {
  public:
    // Runs its candidates through `session`, quarantine or not.
    Shrinker(Session &session, Progress progress) : session_(session), progress_(std::move(progress)) {}

    // Sets f.smallest: the steps of its first case, shrunk within a budget of operations.
    void shrink(Finding &f);
    // Whether `steps`, traced, give the finding's signature.
    bool same_finding(const Finding &f, const std::vector<Op> &steps);

  private:
    long first_same(const Finding &f, size_t count, const std::function<std::vector<Op>(size_t)> &candidate);

    Session &session_;
    Progress progress_;
    uint64_t budget_ = 0; // operations the finding's candidates may still run
};

} // namespace psx::gte_check

#endif
