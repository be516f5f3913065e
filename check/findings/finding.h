// A finding as a run gathers it, before it is shrunk and labelled.
#ifndef PSX_GTE_CHECK_FINDING_H
#define PSX_GTE_CHECK_FINDING_H

#include "judge/judge.h"

#include <functional>
#include <string>
#include <vector>

namespace psx::gte_check {

// One distinct fault: its signature, how often it was seen, the first case
// that showed it and, once shrunk, the smallest.
struct Finding {
    Key key;
    uint64_t count = 0;
    uint64_t first = 0;        // the first case's index among the run's cases
    int row = 0;               // its own row: where its operation belongs
    std::string origin;        // where the first case came from
    std::vector<Op> example;   // the first case, as run
    long culprit_step = -1;    // the culprit among its steps
    std::vector<Op> smallest;  // steps of the smallest case
};

// What the run's progress line is to say meanwhile: "shrinking", "labelling".
using Progress = std::function<void(const char *what)>;

} // namespace psx::gte_check

#endif
