// The report's text: a table per command, then each finding with its label,
// its smallest case in the capture format (this model's results, so the
// implementation under test fails it), the registers that differ, and where
// the case was saved with the command that runs it again.
#include "report/report_text.h"

#include "judge/registers.h"

#include "support/capture_format.h"
#include "support/command_names.h"

#include <algorithm>
#include <cstdio>

namespace psx::gte_check {
namespace {

// Builds the text report from a ReportData: title, table, notes, a summary line, then the
// findings, in full up to the limit and one line each after it. report_text leads, finding_text
// and case_text write one finding, and capture_text prints its case in the capture format, for the
// report or for saving. A finding's number is its place in the list, so the list must be in its
// final order beforehand. Values are found by walking traced(steps) and moving an offset on by
// yields() for each operation, so `theirs` and `ours` must come from running those same steps.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

std::string pad(std::string s, size_t width) {
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}
std::string pad_left(const std::string &s, size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string ordinal(uint64_t n) {
    // A tens digit of 1 is tested first, because 11, 12 and 13 take "th" in spite of their last
    // digit: 112 gives 112 % 100 / 10 = 1 and so "112th", while 22 gives "22nd".
    const char *suffix = n % 100 / 10 == 1 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// A command case ends in its command: its group is the command's.
bool command_case(const CaseRun &run) { return !run.steps.empty() && run.steps.back().action == Action::command; }

// The registers where the first differing observation of a run differs.
std::string where_it_differs(const CaseRun &run) {
    const std::vector<Op> ops = traced(run.steps);
    size_t at = 0;
    // `at` is the offset of operation i's first value. It moves in the loop header, before i does,
    // so that the `continue` below cannot skip it and it counts the operation just passed, not the
    // next.
    for (size_t i = 0; i < ops.size(); at += yields(ops[i].action), ++i) {
        const size_t n = yields(ops[i].action);
        // Operations that read nothing are passed over, and so are those whose values `theirs`
        // does not hold in full, as it ends where their side stopped. `ours` has no such test and
        // must reach at least as far as `theirs`.
        if (n == 0 || at + n > run.theirs.size() ||
            std::equal(run.theirs.begin() + static_cast<long>(at), run.theirs.begin() + static_cast<long>(at + n),
                       run.ours.begin() + static_cast<long>(at)))
            continue;
        // Registers are numbered in one range, data registers first and control registers from
        // REGISTERS on: a read_ctrl of register 5 is REGISTERS + 5. A snapshot starts at 0, so
        // there k itself is the register.
        const int base = ops[i].action == Action::snapshot ? 0 : ops[i].reg + (ops[i].action == Action::read_ctrl ? REGISTERS : 0);
        std::string text = "  where it differs:    theirs      ours\n";
        for (size_t k = 0; k < n; ++k) {
            const uint32_t t = run.theirs[at + k], o = run.ours[at + k];
            if (t == o)
                continue;
            const int r = base + static_cast<int>(k);
            char line[128];
            // The "%*s" with an empty string prints only padding, two spaces after a one-digit
            // number and one after a two-digit number. So "r[7]" and "r[31]" both fill six columns
            // and the values line up.
            std::snprintf(line, sizeof line, "    %-9s r[%d]%*s %s  %s", psx::gte_support::register_name(r), r, r < 10 ? 2 : 1,
                          "", hex(t).c_str(), hex(o).c_str());
            text += line;
            // The exclusive or leaves the bits in which the two differ, and only those are named:
            // 0x80001000 against 0x00001000 leaves 0x80000000.
            if (register_group(r) == FLAG_GROUP)
                text += "  bits " + flag_bit_names(t ^ o);
            text += "\n";
        }
        // Later observations are not looked at, since a difference there may only follow from this
        // one.
        return text;
    }
    return "  (this case no longer differs when run again)\n";
}

// One case of the capture format: "Test NAME", then its lines; a crash's or
// hang's with this model's every read-back, or (in the report) those not 0.
std::string test_text(const CaseRun &run, const std::string &name, bool saved) {
    using psx::gte_support::capture_register_line;
    using psx::gte_support::register_name;
    // traced() gives the operations whose reads filled `ours`, so the walk goes over these and not
    // over run.steps, or the offsets would not fit.
    const std::vector<Op> ops = traced(run.steps);
    const bool ran = run.outcome == Outcome::ran;
    std::string text = "Test " + name + "\n";
    size_t at = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &o = ops[i];
        // The same single numbering of registers as in where_it_differs, here for writes as well
        // as reads.
        const int reg = o.reg + (o.action == Action::write_ctrl || o.action == Action::read_ctrl ? REGISTERS : 0);
        switch (o.action) {
        case Action::write_data:
        case Action::write_ctrl: text += capture_register_line('>', reg, o.a, register_name(reg)); break;
        case Action::read_data:
        case Action::read_ctrl: text += capture_register_line('<', reg, run.ours[at], register_name(reg)); break;
        case Action::command: text += psx::gte_support::capture_command_line(o.a); break;
        case Action::snapshot:
            // Only a snapshot that ends the case is printed. This break leaves the switch alone,
            // so `at` below still moves past the values of an earlier one.
            if (i + 1 != ops.size())
                break;
            // A crash or hang compares every register when the case runs again.
            if (!ran)
                text += run.outcome == Outcome::hung ? "# found: hung\n" : "# found: crashed\n";
            for (int r = 0; r < SNAPSHOT_VALUES; ++r) {
                const size_t k = at + static_cast<size_t>(r);
                const bool differs = ran && k < run.theirs.size() && run.theirs[k] != run.ours[k];
                // A register that reads 0 here is left out unless it matters: when the other side
                // read something else, say 1 against 0, dropping the line would hide the very
                // difference. For a crash or hang there is nothing to compare, so a saved case
                // lists every register instead.
                if (run.ours[k] != 0 || differs || (!ran && saved))
                    text += capture_register_line('<', r, run.ours[k], register_name(r));
            }
            // True because the loop above has, in this form, left out only registers that read 0.
            if (!ran && !saved)
                text += "# every other register reads 0 (the saved case reads back all 64)\n";
            break;
        case Action::divide: break;
        }
        at += yields(o.action);
    }
    return text;
}

std::string case_text(const FindingReport &f, size_t number) {
    const CaseRun &run = f.smallest;
    std::string text;
    // A lone division touches no register, so it is shown as a call with its two operands and both
    // results. "nothing" stands for a side without a value, as after a crash.
    if (run.steps.size() == 1 && run.steps[0].action == Action::divide) {
        text = "  smallest case: unr_divide(" + hex(run.steps[0].a) + ", " + hex(run.steps[0].b) + ") gives " +
               (run.outcome == Outcome::ran && !run.theirs.empty() ? hex(run.theirs[0]) : std::string("nothing")) +
               ", this model " + (run.ours.empty() ? std::string("nothing") : hex(run.ours[0])) + "\n";
    } else {
        size_t writes = 0;
        for (const Op &s : run.steps)
            writes += s.action == Action::write_data || s.action == Action::write_ctrl ? 1 : 0;
        // Passing false for `saved` asks for the short form, where a crash or hang lists only the
        // registers that are not 0.
        text = "  smallest case (" + count_of(writes, "register") + " written), with this model's results:\n\n" +
               capture_text(f, "gte-check finding " + std::to_string(number), number, false) + "\n";
        const std::string again = f.again ? " again" : "";
        // With hangs taken out first, any outcome left other than `ran` is worded as a crash. Only
        // a case that ran to its end has differences to list.
        if (run.outcome == Outcome::hung)
            text += "  the implementation under test hangs" + again + " in its last operation\n";
        else if (run.outcome != Outcome::ran)
            text += "  the implementation under test crashes" + again + " in its last operation\n";
        else
            text += where_it_differs(run);
    }
    if (!f.case_file.empty())
        text += "  saved: " + f.case_file + (f.json_file.empty() ? "" : " (as a JSON suite v2 case: " + f.json_file + ")") + "\n";
    if (!f.rerun.empty())
        text += "  rerun: " + f.rerun + "\n";
    return text;
}

// Where the finding the divider explains points: its number in the report.
size_t divider_number(const ReportData &report) {
    // The test must stay the same as the one in order_findings: that one moves the divider's
    // finding ahead of those it explains, and this one finds the number they point to. Numbers
    // start at 1, which leaves 0 to mean that the report has no such finding.
    for (size_t i = 0; i < report.findings.size(); ++i) {
        const Key &k = report.findings[i].key;
        if (k.judgement == Judgement::differs && !k.culprit.create && k.culprit.action == Action::divide)
            return i + 1;
    }
    return 0;
}

std::string finding_text(const ReportData &report, size_t i) {
    const FindingReport &f = report.findings[i];
    std::string text = "\nfinding " + std::to_string(i + 1) + ": " + f.label + "\n";
    const size_t divider = divider_number(report);
    // A note can be there without a divider finding in this report. Then there is no number to
    // point to, and the other wording is used.
    if (!f.divider_note.empty())
        text += divider != 0 ? "  follows from finding " + std::to_string(divider) + " (UNR divider): " + f.divider_note + "\n"
                             : "  the divider under test differs here: " + f.divider_note + "\n";
    text += "  " + count_of(f.count, "case") + "; first seen in " + f.origin + "\n";
    if (f.has_case)
        text += case_text(f, i + 1);
    return text;
}

std::string title(const ReportData &r) {
    const std::string no_divider = r.has_divider ? "" : "; it offers no divider, so the divider is not compared";
    // Captures and traces return from within the switch. Only a generated run goes on to the seed
    // and the shard lines.
    switch (r.mode) {
    case ReportData::captures:
        return "gte-check: \"" + r.adapter + "\" against the recorded results of " + r.source + no_divider;
    case ReportData::trace:
        return "gte-check: \"" + r.adapter + "\" replaying " + r.source + " (" + count_of(r.operations, "operation") + ")";
    case ReportData::generated: break;
    }
    std::string text = "gte-check: \"" + r.adapter + "\" against this model (psx_gte " + r.version + "), seed " +
                       std::to_string(r.seed) + " (--seed " + std::to_string(r.seed) + " repeats this run)" + no_divider;
    // Tested before the plain shard case, because a merged report uses `shards` too, as the N of
    // "1/N to N/N", and would otherwise be described as a single shard.
    if (r.merged != 0) {
        text += "\nmerged from " + std::to_string(r.merged) + " shard reports (--shard 1/" + std::to_string(r.shards) +
                " to " + std::to_string(r.shards) + "/" + std::to_string(r.shards) + ")";
        std::string unhashed;
        for (const std::string &file : r.unhashed)
            unhashed += (unhashed.empty() ? "" : ", ") + file;
        if (!unhashed.empty())
            text += "\nnot compared: the adapter library's SHA-256, which " + unhashed + (r.unhashed.size() == 1 ? " does" : " do") +
                    " not hold (a report of gte-check before 2.1)";
    }
    else if (r.shards > 1)
        text += "\nshard " + std::to_string(r.shard) + " of " + std::to_string(r.shards) + ": every " + ordinal(r.shards) +
                " case from the " + ordinal(r.shard) + " (--merge joins the shards' --json reports)";
    return text;
}

} // namespace

std::string capture_text(const FindingReport &f, const std::string &title, size_t number, bool saved) {
    const CaseRun &main = f.smallest;
    // A case that ends in a command goes under that command's opcode, its other bits masked off.
    // Any other case goes under the group for moves, with "---" for a name.
    const uint32_t op = command_case(main) ? main.steps.back().a & PSX_GTE_OPCODE_MASK : psx::gte_support::MOVES_GROUP;
    const std::string name = command_case(main) ? psx::gte_support::mnemonic(op) : "---";
    char header[64];
    // An empty mnemonic marks an opcode without a name. The title is added to the string
    // afterwards and not formatted here, so its length cannot overrun the 64 characters.
    std::snprintf(header, sizeof header, "-------------- GTE 0x%02x %s (", op, name.empty() ? "UNRECOGNISED" : name.c_str());
    std::string text = header + title + ")\n";
    // The prelude comes before the case itself, as it did in the run, and under the same header.
    // It bears the finding's number too, with words that tell the two tests apart.
    if (!f.prelude.steps.empty())
        text += test_text(f.prelude, std::to_string(number) + " (the coprocessor made before it, written whole)", saved);
    return text + test_text(main, std::to_string(number), saved);
}

// `show` limits only how many findings are written in full. The totals and the list of commands
// that change nothing cover all of them.
std::string report_text(const ReportData &report, uint32_t show) {
    const bool table = report.mode != ReportData::trace;
    std::string text = title(report) + "\n";
    if (table) {
        // The last column appears only when something was skipped. Header, rows and total all go
        // by this one flag, so that their columns agree.
        const bool skips = report.skipped != 0;
        text += "\n" + pad("command", 16) + pad_left("cases", 10) + pad_left("differ", 10) + pad_left("findings", 10) +
                (skips ? pad_left("not run", 10) : "") + "\n";
        for (const TableRow &t : table_rows(report))
            text += pad(row_label(t.row), 16) + pad_left(std::to_string(t.counts.cases), 10) +
                    pad_left(std::to_string(t.counts.differing), 10) + pad_left(std::to_string(t.findings), 10) +
                    (skips ? pad_left(std::to_string(t.counts.skipped), 10) : "") + "\n";
        text += pad("total", 16) + pad_left(std::to_string(report.cases), 10) + pad_left(std::to_string(report.differing), 10) +
                pad_left(std::to_string(report.findings.size()), 10) +
                (skips ? pad_left(std::to_string(report.skipped), 10) : "") + "\n\n";
        std::string notes;
        if (skips)
            notes += "not run: " + count_of(report.skipped, "case") +
                     " holding an operation that hung, or crashed many times, before them\n";
        if (report.wide_divisions != 0)
            notes += "not findings: the divider differs in " + count_of(report.wide_divisions, "case") +
                     " with a divisor above 0xFFFF, which no command divides by (this model shifts both operands right "
                     "until the divisor fits 16 bits)\n";
        if (report.no_reads != 0)
            notes += count_of(report.no_reads, "case") + (report.no_reads == 1 ? " has" : " have") +
                     " no read-backs: nothing to compare\n";
        if (report.damaged != 0)
            notes += "damaged " + std::to_string(report.damaged) + ": not run, the file cannot vouch for " +
                     (report.damaged == 1 ? "its lines" : "their lines") + "\n";
        for (const std::string &d : report.damaged_cases)
            notes += "  damaged: " + d + "\n";
        // Growth of exactly the limit is not mentioned. The shift drops the fraction of a
        // megabyte, so 64 MB and one byte reads as 64 MB.
        if (report.memory.bytes > MEMORY_GROWTH_SHOWN)
            notes += "memory grew by " + with_commas(report.memory.bytes >> 20) + " MB over " +
                     count_of(report.memory.commands, "command") +
                     " (an adapter process's resident memory, from the end of its first 1,000 commands; a leak?)\n";
        if (!notes.empty())
            text += notes + "\n";
    }
    // A run that ended before its planned cases says so in its last line.
    std::string ended;
    if (report.out_of_time)
        ended = ", stopped by --time after " + with_commas(report.cases + report.skipped) + " of " +
                count_of(report.planned, "case");
    else if (report.skipped != 0 && report.planned != UNLIMITED)
        ended = "; " + with_commas(report.skipped) + " of " + count_of(report.planned, "planned case") + " not run";
    if (report.damaged != 0)
        ended += "; " + count_of(report.damaged, "damaged case") + " not run";
    // The same comparison as for the note above, so the last line does not blame memory growth
    // that the notes leave out.
    if (report.strict && report.memory.bytes > MEMORY_GROWTH_SHOWN)
        ended += "; --strict fails the run: memory grew by " + with_commas(report.memory.bytes >> 20) + " MB";
    // With no findings this sentence is the last line, so `ended` is joined to it. The trace
    // wording brings its own line break for the blank line that the table otherwise leaves above.
    if (report.findings.empty()) {
        const std::string empty = report.mode == ReportData::captures ? "every case of " + with_commas(report.cases) +
                                                                             " gives the recorded results"
                                  : report.mode == ReportData::trace ? "\nno divergence in " +
                                                                           count_of(report.operations, "operation")
                                                                     : "no differences in " + count_of(report.cases, "case");
        return text + empty + ended + "\n";
    }
    // `show` may be larger than the number of findings, and the minimum keeps the loops below
    // within the list. With 0, each finding goes to the short list at the end.
    const size_t shown = std::min<size_t>(show, report.findings.size());
    if (!table) {
        text += "\nthe first divergence:\n";
    } else {
        text += count_of(report.findings.size(), "finding") + " in " + with_commas(report.differing) + " of " +
                count_of(report.cases, "case") + ended;
        if (shown < report.findings.size())
            text += "; the first " + std::to_string(shown) + " follow (--show " + std::to_string(report.findings.size()) +
                    " shows all)";
        text += "\n";
    }
    // The commands that change nothing: most likely not written yet.
    std::string noops;
    size_t noop_count = 0;
    for (const FindingReport &f : report.findings)
        if (f.noop) {
            // The command's name is the label up to its colon: "RTPS: differs in IR0" gives
            // "RTPS", and a label without a colon is taken whole. The increment within the
            // condition counts the finding and leaves out the comma before the first.
            noops += (noop_count++ == 0 ? "" : ", ") + f.label.substr(0, f.label.find(':'));
        }
    if (noop_count != 0)
        text += (noop_count == 1 ? "1 command changes" : std::to_string(noop_count) + " commands change") +
                " no register where this model changes some (not implemented?): " + noops + "\n";
    for (size_t i = 0; i < shown; ++i)
        text += finding_text(report, i);
    if (shown < report.findings.size()) {
        text += "\nnot shown:\n";
        // The numbering goes on from the findings above: with 5 of 8 shown, i starts at 5 and the
        // lines read finding 6 to finding 8.
        for (size_t i = shown; i < report.findings.size(); ++i) {
            const FindingReport &f = report.findings[i];
            text += "  finding " + std::to_string(i + 1) + ": " + f.label + " (" + count_of(f.count, "case") + ")" +
                    (f.rerun.empty() ? "" : "; rerun: " + f.rerun) + "\n";
        }
    }
    return text;
}

} // namespace psx::gte_check
