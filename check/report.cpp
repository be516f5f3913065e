// The report: a table per command, then each finding with its smallest case
// in the capture format (this model's results, so gte-replay passes it and the
// implementation under test fails it) and the registers that differ.
#include "engine.h"

#include "registers.h"

#include "support/capture_format.h"
#include "support/command_names.h"

#include <chrono>
#include <cstdio>

namespace psx::gte_check {
namespace {

// The ten characters and the terminating null fit the buffer for any 32-bit value.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

// Text already at or over the width comes back whole: a long label pushes its row to the right and
// is never cut.
std::string pad(std::string s, size_t width) {
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}
std::string pad_left(const std::string &s, size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

} // namespace

// The special rows are tested first, since any other row number is taken as a command number and
// passed to mnemonic.
std::string Engine::row_label(int row) const {
    if (row == ROW_UNRECOGNISED)
        return "unrecognised";
    if (row == ROW_MOVES)
        return "moves (0x40)";
    if (row == ROW_DIVIDER)
        return "UNR";
    return psx::gte_support::mnemonic(static_cast<uint32_t>(row));
}

// A comma goes before a digit when the count of digits from there to the end is a multiple of
// three: 1234567 has 6 left at i = 1 and 3 left at i = 4, giving 1,234,567. The test for i = 0
// keeps 123 from becoming ",123".
std::string with_commas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Only 1 is singular, so zero reads "0 cases". The plural just adds an s, so the noun must be one
// that allows it.
std::string count_of(uint64_t n, const char *noun) {
    return with_commas(n) + " " + noun + (n == 1 ? "" : "s");
}

// A call within 100 ms of the last line shown is dropped, not queued, and leaves last_progress_
// alone. The time is checked before any text is built, which keeps frequent calls cheap. A
// nonempty what replaces the case counts.
void Engine::progress(uint64_t done, uint64_t total, const std::string &what) {
    const auto now = std::chrono::steady_clock::now(); // ten lines a second are plenty
    if (now - last_progress_ < std::chrono::milliseconds(100))
        return;
    last_progress_ = now;
    const std::string found = with_commas(differing_) + " differing, " + count_of(findings_.size(), "finding");
    if (!what.empty())
        out_.progress("gte-check: " + what + ", " + count_of(findings_.size(), "finding"));
    else
        out_.progress("gte-check: " + with_commas(done) + (total == UNLIMITED ? "" : "/" + with_commas(total)) +
                      " cases, " + found);
}

// Writes the table, if asked for, then either empty_line or the findings. With table false the
// heading announces a single first divergence and gives no counts.
void Engine::report(const std::string &title, const std::string &empty_line, bool table) {
    std::string text = title + "\n";
    if (table) {
        const bool skips = skipped_ != 0;
        text += "\n" + pad("command", 14) + pad_left("cases", 10) + pad_left("differ", 10) + pad_left("findings", 10) +
                (skips ? pad_left("not run", 10) : "") + "\n";
        for (int row = 0; row < ROWS; ++row) {
            const Row &r = rows_[row];
            // A row whose cases were all skipped is still listed, so that the "not run" column
            // accounts for them.
            if (r.cases == 0 && r.skipped == 0)
                continue;
            text += pad(row_label(row), 14) + pad_left(std::to_string(r.cases), 10) +
                    pad_left(std::to_string(r.differing), 10) + pad_left(std::to_string(r.findings.size()), 10) +
                    (skips ? pad_left(std::to_string(r.skipped), 10) : "") + "\n";
        }
        // Totals come from the engine's own counters, not from adding up the rows.
        text += pad("total", 14) + pad_left(std::to_string(cases_), 10) + pad_left(std::to_string(differing_), 10) +
                pad_left(std::to_string(findings_.size()), 10) + (skips ? pad_left(std::to_string(skipped_), 10) : "") +
                "\n\n";
        if (skips)
            text += "not run: " + count_of(skipped_, "case") +
                    " holding an operation that hung, or crashed many times, before them\n";
        if (wide_divisions_ != 0)
            text += "not findings: the divider differs in " + count_of(wide_divisions_, "case") +
                    " with a divisor above 0xFFFF, which no command divides by (this model shifts both operands right "
                    "until the divisor fits 16 bits)\n";
        if (skips || wide_divisions_ != 0)
            text += "\n";
    }
    // A run that ended before its planned cases says so in its last line.
    std::string ended;
    // Running out of time takes precedence over skipped cases, which then count as passed over:
    // 900 run and 100 skipped of 5000 planned reads "stopped by --time after 1,000 of 5,000
    // cases". An unlimited plan has no total to fall short of, so the other branch leaves it out.
    if (out_of_time_)
        ended = ", stopped by --time after " + with_commas(cases_ + skipped_) + " of " + count_of(planned_, "case");
    else if (skipped_ != 0 && planned_ != UNLIMITED)
        ended = "; " + with_commas(skipped_) + " of " + count_of(planned_, "planned case") + " not run";
    if (findings_.empty())
        text += (table ? "" : "\n") + empty_line + ended + "\n";
    // Goes out before the findings are handled, so the table is already visible while
    // print_finding shrinks cases.
    out_.report(text);
    if (findings_.empty())
        return;
    // Findings keep their position plus one as their number in both lists: with 12 findings and a
    // limit of 10, numbers 1 to 10 are printed in full and 11 and 12 get one line each, without
    // being shrunk here.
    const size_t shown = std::min<size_t>(settings_.show, findings_.size());
    text = !table ? "\nthe first divergence:"
                  : count_of(findings_.size(), "finding") + " in " + with_commas(differing_) + " of " +
                        count_of(cases_, "case") + ended;
    if (table && shown < findings_.size())
        text += "; the first " + std::to_string(shown) + " follow (--show " + std::to_string(findings_.size()) +
                " shows all)";
    out_.report(text + "\n");
    for (size_t i = 0; i < shown; ++i)
        print_finding(i + 1, findings_[i]);
    if (shown < findings_.size()) {
        text = "\nnot shown:\n";
        for (size_t i = shown; i < findings_.size(); ++i)
            text += "  finding " + std::to_string(i + 1) + ": " + describe(findings_[i]) + " (" +
                    count_of(findings_[i].count, "case") + ")\n";
        out_.report(text);
    }
}

// Shrinking comes before printing because print_case shows f.smallest as it stands then. Disputed
// and unsteady findings are neither shrunk nor given a case, just a description, a count and an
// origin.
void Engine::print_finding(size_t number, Finding &f) {
    if (f.key.kind != Kind::disputed && f.key.kind != Kind::unsteady)
        shrink(f);
    out_.report("\nfinding " + std::to_string(number) + ": " + describe(f) + "\n  " + count_of(f.count, "case") +
                "; first seen in " + f.origin + "\n");
    if (f.key.kind == Kind::disputed || f.key.kind == Kind::unsteady)
        return;
    print_case(f, number);
}

// Runs the case again for the values it prints, so the outcome may differ from the one that led to
// the finding; the branches below allow for a crash, a hang or no difference at all.
void Engine::print_case(const Finding &f, size_t number) {
    const std::vector<Op> &steps = f.smallest;
    // A lone division has no registers to list, so it is shown as a call and skips the capture
    // format.
    if (steps.size() == 1 && steps[0].kind == OpKind::divide) {
        const Run run = session().run_one(steps);
        out_.report("  smallest case: unr_divide(" + hex(steps[0].a) + ", " + hex(steps[0].b) + ") gives " +
                    (run.outcome.kind == Outcome::ran ? hex(run.theirs[0]) : std::string("nothing")) +
                    ", this model " + hex(run.ours[0]) + "\n");
        return;
    }
    const std::vector<Op> ops = traced(steps);
    const Run run = session().run_one(ops);
    const bool ran = run.outcome.kind == Outcome::ran;
    // The header names a command only if the culprit is one and the case ends in it. Otherwise the
    // case is filed under the moves group with "---" as its name; an empty name is kept for
    // commands without a mnemonic, printed as UNRECOGNISED.
    const bool command_case = f.key.culprit.kind == OpKind::command && !f.key.culprit.create &&
                              !steps.empty() && steps.back().kind == OpKind::command;
    const uint32_t op = command_case ? steps.back().a & PSX_GTE_OPCODE_MASK : psx::gte_support::MOVES_GROUP;
    const std::string name = command_case ? psx::gte_support::mnemonic(op) : "---";
    // Counted over steps rather than ops, so anything traced adds is left out of the number.
    size_t writes = 0;
    for (const Op &s : steps)
        writes += s.kind == OpKind::write_data || s.kind == OpKind::write_ctrl ? 1 : 0;
    std::string text = "  smallest case (" + std::to_string(writes) + (writes == 1 ? " register" : " registers") +
                       " written), in the capture format gte-replay reads, with this model's results:\n\n";
    char header[96];
    std::snprintf(header, sizeof header, "-------------- GTE 0x%02x %s (gte-check finding %zu)\nTest %zu\n", op,
                  name.empty() ? "UNRECOGNISED" : name.c_str(), number, number);
    text += header;
    // Index of the current op's first value in run.ours and run.theirs, which hold the results of
    // all ops end to end.
    size_t at = 0;
    long differs_at = -1; // values index of the first differing observation
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &o = ops[i];
        const size_t n = yields(o.kind);
        // Compares the op's whole span of values and keeps the first span that differs. Their
        // values are read only if the run completed.
        if (ran && differs_at < 0 && n != 0 &&
            !std::equal(run.theirs.begin() + static_cast<long>(at), run.theirs.begin() + static_cast<long>(at + n),
                        run.ours.begin() + static_cast<long>(at)))
            differs_at = static_cast<long>(at);
        switch (o.kind) {
        case OpKind::write_data: text += psx::gte_support::capture_register_line('>', o.reg, o.a); break;
        case OpKind::write_ctrl: text += psx::gte_support::capture_register_line('>', o.reg + REGISTERS, o.a); break;
        case OpKind::read_data: text += psx::gte_support::capture_register_line('<', o.reg, run.ours[at]); break;
        case OpKind::read_ctrl: text += psx::gte_support::capture_register_line('<', o.reg + REGISTERS, run.ours[at]); break;
        case OpKind::command: text += psx::gte_support::capture_command_line(o.a); break;
        // Only a snapshot that ends the case is printed. Registers where this model has zero are
        // left out unless the other side differs there.
        case OpKind::snapshot:
            if (i + 1 == ops.size())
                for (int r = 0; r < SNAPSHOT_VALUES; ++r)
                    if (run.ours[at + r] != 0 || (ran && run.theirs[at + r] != run.ours[at + r]))
                        text += psx::gte_support::capture_register_line('<', r, run.ours[at + r]);
            break;
        case OpKind::divide: break;
        }
        // Must follow the switch, which reads values at the op's own start, and must also count
        // snapshots that were not printed.
        at += n;
    }
    text += "\n";
    if (!ran) {
        text += run.outcome.kind == Outcome::hung ? "  the implementation under test hangs in its last operation\n"
                                                  : "  the implementation under test crashes in its last operation\n";
    } else if (differs_at < 0) {
        text += "  (this case no longer differs when run again)\n";
    } else {
        // The registers of the first differing observation.
        size_t first = static_cast<size_t>(differs_at), count = 1, base = 0;
        // Walks the ops again to find the one whose values start at first. An op that yields
        // nothing shares its offset with the op after it, hence the second test.
        for (size_t i = 0, a = 0; i < ops.size(); a += yields(ops[i].kind), ++i)
            if (a == first && yields(ops[i].kind) != 0) {
                if (ops[i].kind == OpKind::snapshot)
                    count = SNAPSHOT_VALUES;
                else
                    base = ops[i].reg + (ops[i].kind == OpKind::read_ctrl ? REGISTERS : 0);
                break;
            }
        text += "  where it differs:    theirs      ours\n";
        for (size_t k = 0; k < count; ++k) {
            const uint32_t t = run.theirs[first + k], o = run.ours[first + k];
            if (t == o)
                continue;
            // In a snapshot the position is the register number; a single read has its number in
            // base.
            const int r = static_cast<int>(count == 1 ? base : k);
            char line[128];
            // The starred width pads by two spaces after a one-digit number and one after two
            // digits, so r[5] and r[12] leave the values in line.
            std::snprintf(line, sizeof line, "    %-9s r[%d]%*s %s  %s", psx::gte_support::register_name(r), r, r < 10 ? 2 : 1, "",
                          hex(t).c_str(), hex(o).c_str());
            text += line;
            // The exclusive or names the bits that differ, not those set: 0x81000000 against
            // 0x80000000 names bit 24 alone.
            if (register_group(r) == FLAG_GROUP)
                text += "  bits " + flag_bit_names(t ^ o);
            text += "\n";
        }
    }
    out_.report(text);
}

} // namespace psx::gte_check
