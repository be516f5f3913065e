// Telling whether a case differs, where, and how: the signature that groups
// differences into findings.
#ifndef PSX_GTE_CHECK_JUDGE_H
#define PSX_GTE_CHECK_JUDGE_H

#include "executor.h"

#include <compare>
#include <string>

namespace psx::gte_check {

// disputed: a capture case whose recorded results this model does not give either.
enum class Kind : uint8_t { same, differs, crashed, hung, unsteady, disputed, skipped };

// A culprit word that stands for every unrecognised opcode: they all only
// clear FLAG, so one fault in them is one finding. (Bit 6 is no command bit.)
inline constexpr uint32_t ANY_UNRECOGNISED = 0x40;

// Where a difference first shows: the op after which the registers a CPU can
// see differ (or whose own value differs), or the coprocessor's creation.
struct Culprit {
    bool create = false;
    OpKind kind = OpKind::command;
    uint8_t reg = 0;
    uint32_t word = 0; // a command's word, reduced to the fields that matter, or ANY_UNRECOGNISED
    auto operator<=>(const Culprit &) const = default;
};

// A finding's signature: what went wrong at which op, with which command
// fields, in which registers.
struct Key {
    Kind kind = Kind::same;
    Culprit culprit;
    uint32_t fields = 0;    // command: the word's bits kept in culprit.word (opcode and fields that matter)
    uint64_t groups = 0;    // register groups that differ; FLAG is left out when anything else differs
    uint32_t flag_bits = 0; // only FLAG differs: the bits that do
    bool stale_flag = false; // only FLAG differs: a command left bits of the FLAG before it
    int signal = 0;         // crashed: the signal (0: the process exited)
    int exit_status = 0;    // crashed without a signal: the status it exited with
    auto operator<=>(const Key &) const = default;
};

struct Verdict {
    Key key;                  // raw: every field of a command word kept
    long culprit_step = -1;   // the culprit's index among the case's steps (its ops but snapshots); -1: none
    bool needs_trace = false; // the ops do not tell which op is at fault
};

// The command word's bits that are its opcode and the fields it uses.
uint32_t used_fields(uint32_t word);

// The culprit an op is: its kind, register and command word as findings tell them apart.
Culprit culprit_of(const Op &op);

// Judges one case from both sides' values.
Verdict judge(const std::vector<Op> &ops, const uint32_t *theirs, const uint32_t *ours, const Outcome &outcome);

// The steps of a case (its ops without snapshots), and a case that runs them
// with a snapshot at the start and after every step.
std::vector<Op> steps_of(const std::vector<Op> &ops);
std::vector<Op> traced(const std::vector<Op> &steps);

// The key with a command's word reduced to the bits of `fields`.
Key generalised(Key key, uint32_t fields);

// "OP lm=1: IR1-IR3 differ", "write to SXYP: SXY0-SXY2 differ", ...
std::string describe(const Key &key, uint32_t timeout_ms);

// A command as "OP sf=1 lm=0", its fields limited to `fields`.
std::string command_text(uint32_t word, uint32_t fields);

} // namespace psx::gte_check

#endif
