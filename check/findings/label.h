// What a report says about a finding beyond where it happened, each
// conclusion drawn from running cases on a probe that depends on the
// finding's operation alone, and the words it says it in.
#ifndef PSX_GTE_CHECK_LABEL_H
#define PSX_GTE_CHECK_LABEL_H

#include "findings/finding.h"
#include "judge/session.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace psx::gte_check {

// What a differing finding shows, as its label says it.
struct Shows {
    uint64_t groups = 0;     // register groups that differ (FLAG never among them)
    uint32_t flag_bits = 0;  // FLAG's bits that differ
    uint64_t outside = 0;    // groups the command never writes
    bool noop = false;       // the command changes no register (but clears FLAG at most), where this model changes some
    bool clears_flag = false; // noop, and FLAG cleared where it held bits
    bool stale_flag = false; // confirmed: FLAG kept from before the command
    bool shared = false;     // a new coprocessor: what it reads follows the coprocessor before it
    bool unknown = false;    // the probe did not show it: nothing to say beyond where
};

// What the label's probe ran for one culprit: its cases and their verdicts.
struct Probe {
    std::vector<std::vector<Op>> cases;
    std::vector<Verdict> verdicts;
    std::vector<uint32_t> words; // the command word of each case (commands)
    bool shared = false;         // creation: two new coprocessors read what the ones before them wrote
};

class Labeller {
  public:
    // Runs its probes through `session`, keeping the run's `quarantined`
    // operations out of them; a label's hang is one of `timeout_ms`.
    Labeller(Session &session, const std::set<Culprit> &quarantined, uint32_t timeout_ms, bool has_divider,
             Progress progress)
        : session_(session), quarantined_(quarantined), timeout_ms_(timeout_ms), has_divider_(has_divider),
          progress_(std::move(progress)) {}

    // The probe of one operation, run once a run.
    const Probe &probe(const Culprit &culprit);
    // What the finding shows on its probe.
    Shows shows(const Finding &f);
    // "RTPS: differs in IR0, FLAG (IR0_SAT)": from the key and what the probe shows alone.
    std::string label(const Finding &f, const Shows &s);
    // Whether a command finding follows from the divider under test: what its division gives, or "".
    std::string divider_note(const Finding &f);

  private:
    std::string command_label(const Key &key);

    Session &session_;
    const std::set<Culprit> &quarantined_;
    uint32_t timeout_ms_;
    bool has_divider_;
    Progress progress_;
    std::map<Culprit, Probe> probes_;
    std::map<uint32_t, std::string> labels_; // a command's label by opcode
};

// Where a finding happens: "OP lm=1" (a command, its label given), "write
// to SXYP", "UNR divider", "a new coprocessor".
std::string where(const Key &key, const std::string &command_label);

// "crash (signal 11) in RTPT", "RTPS: differs in IR0, FLAG (IR0_SAT)", ...
std::string describe(const Key &key, const std::string &command_label, const Shows &shows, uint32_t timeout_ms);

// "IR0, SXY0-SXY2, FLAG (IR0_SAT ERROR)": groups by name, then FLAG with its bits.
std::string differing_text(uint64_t groups, uint32_t flag_bits);

// A command as "OP sf=1 lm=0", its fields limited to `fields`; MVMVA's
// operands by name, "mx=3 (reserved)" for the matrix that is none.
std::string command_text(uint32_t word, uint32_t fields);

} // namespace psx::gte_check

#endif
