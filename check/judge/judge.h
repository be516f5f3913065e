// Telling whether a case differs, where, and how: the signature that groups
// differences into findings.
#ifndef PSX_GTE_CHECK_JUDGE_H
#define PSX_GTE_CHECK_JUDGE_H

#include "execute/executor.h"

#include <compare>
#include <string>

namespace psx::gte_check {

// What the judge makes of a case. unsteady: a trace's difference that a second
// run does not repeat; disputed: a capture case whose recorded results this
// model does not give either; skipped: not run, for an operation kept out.
enum class Judgement : uint8_t { same, differs, crashed, hung, unsteady, disputed, skipped };

// A culprit word that stands for every unrecognised opcode: they all only
// clear FLAG, so one fault in them is one finding. (Bit 6 is no command bit.)
inline constexpr uint32_t ANY_UNRECOGNISED = 0x40;

// Where a difference first shows: the op after which the registers a CPU can
// see differ (or whose own value differs), or the coprocessor's creation. Its
// identity: a command by its opcode (every unrecognised one as one), a move by
// its register, the divider.
struct Culprit {
    bool create = false;
    Action action = Action::command;
    uint8_t reg = 0;
    uint32_t word = 0; // a command's opcode, or ANY_UNRECOGNISED
    auto operator<=>(const Culprit &) const = default;
};

// A finding's signature: what went wrong at which operation. Never the
// registers it shows in, nor the fields of the case that showed it: one
// mistake in a command is one finding, whatever case shows it.
struct Key {
    Judgement judgement = Judgement::same;
    Culprit culprit;
    int signal = 0;      // crashed: the signal (0: the process exited)
    int exit_status = 0; // crashed without a signal: the status it exited with
    auto operator<=>(const Key &) const = default;
};

struct Verdict {
    Key key;
    long culprit_step = -1;   // the culprit's index among the case's steps (its ops but snapshots); -1: none
    bool needs_trace = false; // the ops do not tell which op is at fault
    bool wide_divisor = false; // the divider differs for a divisor above 0xFFFF, which no command divides by
    // Where it shows, as information: the register groups that differ (FLAG
    // never among them), FLAG's bits that differ, and the groups that a
    // culprit command never writes.
    uint64_t groups = 0;
    uint32_t flag_bits = 0;
    uint64_t outside = 0;
    // A command culprit between two snapshots: the implementation changed no
    // register but FLAG, which it cleared at most (what an unrecognised word
    // does: a stub), and this model changed one besides FLAG.
    bool their_noop = false;
    bool their_flag_cleared = false; // their_noop, and FLAG went from bits set to 0
    bool our_change = false;
};

// The command word's bits that are its opcode and the fields it uses.
uint32_t used_fields(uint32_t word);

// The culprit an op is: its action, register and command word as findings tell them apart.
Culprit culprit_of(const Op &op);

// Judges one case from both sides' values.
Verdict judge(const std::vector<Op> &ops, const uint32_t *theirs, const uint32_t *ours, const Outcome &outcome);

// The steps of a case (its ops without snapshots), and a case that runs them
// with a snapshot at the start and after every step.
std::vector<Op> steps_of(const std::vector<Op> &ops);
std::vector<Op> traced(const std::vector<Op> &steps);

// The registers (bit r for capture-format register r: data 0-31, control
// 32-63) a command word may write, with the views that follow them (IRGB and
// ORGB from IR1-IR3, SXYP from SXY2).
uint64_t written_registers(uint32_t word);

} // namespace psx::gte_check

#endif
