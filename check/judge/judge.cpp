/*
 * Compares what two sides gave for the same ops and names what to blame for the first difference.
 * theirs and ours are flat arrays with the values of each op one after another, so judge walks
 * both along with the op list, then looks back to the last snapshot. If that leaves one suspect,
 * it becomes the culprit; otherwise needs_trace is set, and traced(steps_of(ops)) builds a run
 * with enough snapshots to narrow it down.
 */
#include "judge/judge.h"

#include "judge/registers.h"

#include "support/command_fields.h"

#include <algorithm>
#include <cstring>

namespace psx::gte_check {
namespace {

constexpr uint32_t OPCODE_BITS = PSX_GTE_OPCODE_MASK;

// FLAG is the last value of a snapshot, so a loop or memcmp bounded by this index covers the other
// registers and leaves FLAG out.
constexpr int FLAG_INDEX = SNAPSHOT_VALUES - 1;

// Where a snapshot differs: the register groups but FLAG, and FLAG's bits.
void snapshot_difference(const uint32_t *theirs, const uint32_t *ours, Verdict &v, uint64_t &registers) {
    registers = 0;
    for (int r = 0; r < FLAG_INDEX; ++r)
        if (theirs[r] != ours[r])
            registers |= uint64_t{1} << r;
    v.groups = groups_of(registers);
    v.flag_bits = theirs[FLAG_INDEX] ^ ours[FLAG_INDEX];
}

// Index of ops[i] among the steps (the ops that are not snapshots).
long step_index(const std::vector<Op> &ops, long i) {
    // In snapshot, write, snapshot, command, the command is op 3 but step 1.
    long steps = 0;
    for (long k = 0; k < i; ++k)
        steps += ops[static_cast<size_t>(k)].action != Action::snapshot ? 1 : 0;
    return steps;
}

} // namespace

Culprit culprit_of(const Op &op) {
    Culprit c;
    c.action = op.action;
    // Commands and divides leave reg at its default, so a stray value there cannot split one
    // culprit into two.
    if (op.action != Action::command && op.action != Action::divide)
        c.reg = op.reg;
    if (op.action == Action::command)
        c.word = psx_gte_command_cycles(op.a) == 0 ? ANY_UNRECOGNISED : op.a & OPCODE_BITS;
    return c;
}

uint32_t used_fields(uint32_t word) { return OPCODE_BITS | psx::gte_support::fields_read(word); }

Verdict judge(const std::vector<Op> &ops, const uint32_t *theirs, const uint32_t *ours, const Outcome &outcome) {
    Verdict v;
    if (outcome.ended == Outcome::crashed || outcome.ended == Outcome::hung) {
        v.key.judgement = outcome.ended == Outcome::crashed ? Judgement::crashed : Judgement::hung;
        v.key.signal = outcome.signal;
        v.key.exit_status = outcome.exit_status;
        if (outcome.op < ops.size()) {
            v.culprit_step = step_index(ops, static_cast<long>(outcome.op));
            v.key.culprit = culprit_of(ops[outcome.op]);
        } else {
            v.key.culprit.create = true; // in create or destroy: the coprocessor's own life
        }
        return v;
    }
    if (outcome.ended != Outcome::ran) {
        v.key.judgement = Judgement::skipped;
        return v;
    }
    // The first op whose values differ.
    size_t at = 0;
    long first = -1;
    for (size_t i = 0; i < ops.size() && first < 0; ++i) {
        // at moves on only past ops that match, so it ends at the first value of the differing op,
        // in both arrays.
        const size_t n = yields(ops[i].action);
        if (n != 0 && std::memcmp(theirs + at, ours + at, n * sizeof(uint32_t)) != 0)
            first = static_cast<long>(i);
        else
            at += n;
    }
    if (first < 0)
        return v; // the same
    v.key.judgement = Judgement::differs;
    const Op &op = ops[static_cast<size_t>(first)];
    if (op.action == Action::divide) {
        v.key.culprit = culprit_of(op);
        v.culprit_step = step_index(ops, first);
        v.wide_divisor = op.b > 0xFFFF;
        return v;
    }
    // What ran since the last snapshot (all of whose values matched).
    long last_snapshot = -1;
    size_t last_at = 0; // where its values start
    // values grows by what ops[i] yields before i steps on, so inside the loop it is where the
    // values of ops[i] start.
    for (long i = 0, values = 0; i < first; values += static_cast<long>(yields(ops[static_cast<size_t>(i)].action)), ++i)
        if (ops[static_cast<size_t>(i)].action == Action::snapshot) {
            last_snapshot = i;
            last_at = static_cast<size_t>(values);
        }
    long between = 0, only = -1;
    // Counts the ops other than divides since both sides last agreed. only is the last of them, so
    // it names a single suspect just when between is 1. Snapshot, write, command, snapshot gives
    // 2, and a trace is needed.
    for (long i = last_snapshot + 1; i < first; ++i)
        if (ops[static_cast<size_t>(i)].action != Action::divide) {
            ++between;
            only = i;
        }
    if (last_snapshot < 0 && between == 0 && op.action == Action::snapshot) {
        v.key.culprit.create = true; // the first look at a new coprocessor
    } else if (last_snapshot >= 0 && between == 1 && op.action == Action::snapshot) {
        v.culprit_step = step_index(ops, only);
        v.key.culprit = culprit_of(ops[static_cast<size_t>(only)]);
    } else if (last_snapshot >= 0 && between == 0 && op.action != Action::snapshot) {
        v.culprit_step = step_index(ops, first); // a read whose view differs while every register matched
        v.key.culprit = culprit_of(op);
    } else {
        v.needs_trace = true;
        return v;
    }
    if (op.action == Action::snapshot) {
        uint64_t registers = 0;
        snapshot_difference(theirs + at, ours + at, v, registers);
        // only is -1 when the coprocessor's creation is to blame; max keeps the index valid, and
        // the create test below keeps that op from being used.
        const Op &culprit = ops[static_cast<size_t>(std::max(only, 0L))];
        if (!v.key.culprit.create && culprit.action == Action::command) {
            // Before the command both sides read the same: compare each with it.
            const uint32_t *before = theirs + last_at;
            // Differing registers that the command is not listed as writing.
            v.outside = groups_of(registers & ~written_registers(culprit.a));
            const uint32_t flag_before = before[FLAG_INDEX], flag_after = theirs[at + FLAG_INDEX];
            // A command counts as a no-op on their side even if it cleared FLAG, as long as the
            // other registers kept their values.
            v.their_noop = std::memcmp(before, theirs + at, FLAG_INDEX * sizeof(uint32_t)) == 0 &&
                           (flag_after == flag_before || flag_after == 0);
            v.their_flag_cleared = v.their_noop && flag_after != flag_before;
            v.our_change = std::memcmp(before, ours + at, FLAG_INDEX * sizeof(uint32_t)) != 0;
        }
    } else {
        const int r = op.reg + (op.action == Action::read_ctrl ? REGISTERS : 0);
        if (r == REGISTERS + PSX_GTE_FLAG)
            v.flag_bits = theirs[at] ^ ours[at];
        else
            v.groups = uint64_t{1} << register_group(r);
    }
    return v;
}

std::vector<Op> steps_of(const std::vector<Op> &ops) {
    std::vector<Op> steps;
    for (const Op &op : ops)
        if (op.action != Action::snapshot)
            steps.push_back(op);
    return steps;
}

std::vector<Op> traced(const std::vector<Op> &steps) {
    std::vector<Op> ops;
    ops.reserve(2 * steps.size() + 1);
    ops.push_back(snapshot());
    for (const Op &op : steps) {
        ops.push_back(op);
        // A divide yields its own value and judge leaves it out of its count, so it needs no
        // snapshot. That makes the reserved size an upper bound.
        if (op.action != Action::divide)
            ops.push_back(snapshot());
    }
    return ops;
}

uint64_t written_registers(uint32_t word) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    uint64_t mask = info.data_writes | uint64_t{info.ctrl_writes} << REGISTERS;
    // IRGB and ORGB show IR1-IR3 in packed form, and SXYP reads as SXY2. They change along with
    // those registers, so without these bits judge would report them as changes outside the
    // command's reach.
    constexpr uint64_t ir = uint64_t{1} << PSX_GTE_IR1 | uint64_t{1} << PSX_GTE_IR2 | uint64_t{1} << PSX_GTE_IR3;
    if ((mask & ir) != 0)
        mask |= uint64_t{1} << PSX_GTE_IRGB | uint64_t{1} << PSX_GTE_ORGB;
    if ((mask >> PSX_GTE_SXY2 & 1) != 0)
        mask |= uint64_t{1} << PSX_GTE_SXYP;
    return mask;
}

} // namespace psx::gte_check
