/*
 * Cuts a capture log into cases, judges each one by the checksums and read-back rule of its part
 * of the file, and hands it to a callback; replay_case then runs such a case through the GTE and
 * lists the registers that differ. read_capture_cases feeds the lines in order to Reader, which
 * holds one open case or one stretch of lines outside cases and passes it on when a later line
 * ends it. Damage in the log does not stop the reading: it travels with the case as text. The
 * callback stops the reading by returning false, which still counts as success.
 */
#include "support/capture_cases.h"

#include "support/capture_checksum.h"
#include "support/input_file.h"

#include <bitset>
#include <cstring>
#include <fstream>

namespace psx::gte_support {
namespace {

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(v));
    return text;
}

std::string at_line(long n, const std::string &what) { return "line " + std::to_string(n) + ": " + what; }

// The reading of one file: its cases, the part of the file they are in, and what that part promises.
class Reader {
  public:
    explicit Reader(const std::function<bool(CapturedCase &)> &take) : take_(take) {}

    // One line; false once `take` asks to stop.
    bool line(const std::string &raw, long n, bool terminated) {
        const CaptureLine l = parse_capture_line(raw);
        switch (l.kind) {
        case CaptureLine::comment: return comment(l, raw, n);
        case CaptureLine::blank:
        // A blank or end line closes the open case but not a stretch of lines outside cases, so a
        // stretch broken by blank lines is still reported once.
        case CaptureLine::end: return end_case();
        case CaptureLine::group:
            group_ = l.op;
            // The case or stretch being closed took its group when it was opened, so setting
            // group_ first does not change it.
            return end_case() && end_outside();
        case CaptureLine::test: {
            if (!end_case() || !end_outside())
                return false;
            open_ = true;
            case_ = CapturedCase{};
            case_.name = l.name;
            case_.line = n;
            case_.group = group_;
            // The Test line itself is part of what the case's checksum covers.
            pending_.assign(1, raw);
            if (file_line_seen_)
                damage(at_line(n, "a case after the file's checksum line (# cases ...)"));
            return true;
        }
        case CaptureLine::write:
        case CaptureLine::read:
        case CaptureLine::command:
            if (!open_) { // a case's lines whose Test line is lost or damaged: they stand for that case
                outside(n, "a register or command line outside a case (no Test line before it)");
                // A stretch counts as one lost case however many lines it has: the first of three
                // stray writes raises strays_ by 1 and sets counts to 1, and the other two add
                // nothing.
                strays_ += outside_.counts == 0;
                outside_.counts = 1;
                return true;
            }
            if (sealed_)
                damage(at_line(n, "a line after the case's checksum line"));
            case_.steps.push_back(l);
            pending_.push_back(raw);
            // Lines wait in pending_ until a read-back follows, because the checksum covers the
            // case up to its last read-back. For Test, write, command, read, the first three are
            // summed together with the read; a comment after the last read is left out.
            if (l.kind == CaptureLine::read && !sealed_) { // the case's lines so far count toward its checksums
                for (const std::string &p : pending_)
                    sums_.add_line(p);
                pending_.clear();
            }
            if (!terminated)
                damage(at_line(n, "the file ends inside this line (no newline after it): cut short?"));
            last_was_read_ = l.kind == CaptureLine::read;
            return true;
        case CaptureLine::bad:
            if (raw.rfind("----", 0) == 0)
                group_ = NO_GROUP; // the cases after a group line that does not parse are of no group
            if (!open_)
                return outside(n, l.error);
            damage(at_line(n, l.error));
            // A line that does not parse is still summed as raw text if a read-back follows it.
            pending_.push_back(raw);
            last_was_read_ = false;
            return true;
        }
        return true;
    }

    // The end of the file at line `n`.
    bool finish(long n) { return end_case() && end_outside() && end_part(n); }

  private:
    // Sorts a comment into header line, checksum line or plain comment. A header line closes the
    // part before it, a case's checksum line seals the open case, and the file's checksum line
    // closes the open case before it compares the totals.
    bool comment(const CaptureLine &l, const std::string &raw, long n) {
        if (capture_header_comment(l.comment_text)) {
            if (!end_case() || !end_outside() || !end_part(n))
                return false;
            *this = Reader(take_);
            // The part starts from a fresh Reader, so no count, sum, group or rule carries over
            // from the part before. A header that matches neither text leaves the rule unstated,
            // and the first case then sets it.
            if (raw == CAPTURE_HEADER_ALL)
                rule_ = all;
            else if (raw == CAPTURE_HEADER_PARTIAL)
                rule_ = partial;
            else
                return outside(n, std::string("a header line neither \"") + CAPTURE_HEADER_ALL + "\" nor \"" +
                                      CAPTURE_HEADER_PARTIAL + "\"");
            return true;
        }
        const ChecksumComment sum = checksum_comment(l.comment_text);
        switch (sum.kind) {
        case ChecksumComment::none:
            if (open_) {
                pending_.push_back(raw);
                case_.comments.push_back(l.comment_text);
            }
            // A plain comment between the last read-back and the checksum line makes that checksum
            // line misplaced.
            last_was_read_ = false;
            return true;
        case ChecksumComment::malformed:
            return open_ ? (damage(at_line(n, "a malformed checksum line")), true) : outside(n, "a malformed checksum line");
        case ChecksumComment::of_case: {
            if (!open_)
                return outside(n, "a checksum line outside a case");
            // Right after a read-back pending_ is empty and the running sum holds the whole case;
            // elsewhere the comparison would cover the wrong lines. The sealed_ test catches a
            // second checksum line, as last_was_read_ stays true after the first.
            if (!last_was_read_ || sealed_) {
                damage(at_line(n, "a checksum line not right after the case's last read-back"));
                return true;
            }
            // Set even when the sum turns out wrong: the line was there, so end_case must neither
            // report it missing nor close the sum a second time.
            sealed_ = true;
            case_sum_ = true;
            const uint32_t crc = sums_.end_case();
            if (crc != sum.crc)
                damage(at_line(n, "the checksum " + hex(sum.crc) + " does not verify (its lines give " + hex(crc) + ")"));
            return true;
        }
        case ChecksumComment::of_file:
            // The open case has to be closed first, so that it is in cases_ and in the file's sum
            // before they are compared.
            if (!end_case() || !end_outside())
                return false;
            if (file_line_seen_)
                return outside(n, "a second checksum line of the file");
            file_line_seen_ = true;
            if (const long seen = cases_ + strays_; sum.cases != seen || sum.crc != sums_.file()) {
                group_ = NO_GROUP; // the file's, no group's
                // Fewer cases than it counts, and lines that do not verify: whole cases lost between the others.
                const long missing = sum.cases > seen && sum.crc != sums_.file() ? sum.cases - seen : 0;
                outside(n, "the file's checksum line says " + std::to_string(sum.cases) + " cases, crc32 " + hex(sum.crc) +
                               "; its " + std::to_string(seen) + (seen == 1 ? " case gives " : " cases give ") +
                               hex(sums_.file()) +
                               (missing == 0 ? "" : ": " + std::to_string(missing) + (missing == 1 ? " case" : " cases") +
                                                        " missing"));
                // The record stands for the cases that are gone. If the line says 10 and 8 were
                // seen with a different sum, counts is 2; if the sum agrees, or more cases were
                // seen than stated, it is 0.
                outside_.counts = missing;
                return end_outside();
            }
            return true;
        }
        return true;
    }

    // Keeps the first reason, since later ones are often its consequences.
    void damage(const std::string &why) {
        if (case_.damage.empty())
            case_.damage = why;
    }

    // The 64 registers read back after the case's last write or command: none missing.
    static int first_unread(const CapturedCase &c) {
        // Gives the lowest register not read since the last write or command, or -1 if none is
        // missing. A write or command empties the set, as earlier read-backs say nothing of the
        // state after it: 64 read-backs followed by one write give 0.
        std::bitset<CAPTURE_REGISTERS> read;
        for (const CaptureLine &s : c.steps) {
            if (s.kind == CaptureLine::read)
                read.set(static_cast<size_t>(s.reg));
            else
                read.reset();
        }
        for (int r = 0; r < CAPTURE_REGISTERS; ++r)
            if (!read.test(static_cast<size_t>(r)))
                return r;
        return -1;
    }

    // Judges the open case and passes it to take_, whose answer it returns. Without an open case
    // it does nothing and returns true, so it can be called at any boundary.
    bool end_case() {
        if (!open_)
            return true;
        open_ = false;
        const int unread = first_unread(case_);
        if (cases_ == 0) { // the first case of the part sets what the others keep to
            if (rule_ == unstated)
                rule_ = unread < 0 ? all : partial;
            sums_required_ = case_sum_;
        }
        if (rule_ == all && unread >= 0)
            damage("its read-backs stop short of the 64 this file reads back (r[" + std::to_string(unread) +
                   "] is not read after its last write or command): cut short?");
        if (sums_required_ && !case_sum_)
            damage("no checksum line (# crc32) after its read-backs, as the file's first case has");
        // Without a checksum line the case's sum is still open. A case with no read-back has all
        // its lines in pending_, so they are added here; otherwise what waits there came after the
        // last read-back and is dropped. The closing call clears the case's sum for the next one.
        if (!case_sum_) { // its lines count toward the file's checksum all the same
            if (case_.reads() == 0)
                for (const std::string &p : pending_)
                    sums_.add_line(p);
            sums_.end_case();
        }
        pending_.clear();
        // Raised after the test for the first case above, which relies on it being 0 there.
        cases_ += 1;
        sealed_ = case_sum_ = last_was_read_ = false;
        return take_(case_);
    }

    // Opens a record for lines outside cases, or joins the one already open, which keeps its first
    // line number and reason. Returns true so that callers can return it directly and go on
    // reading.
    bool outside(long n, const std::string &why) {
        if (!in_outside_) {
            in_outside_ = true;
            outside_ = CapturedCase{};
            outside_.outside = true;
            outside_.line = n;
            outside_.group = group_;
            outside_.damage = why;
            outside_.counts = 0; // damage of the file alone, until a register or command line shows a case's
        }
        return true;
    }

    // Passes the open stretch to take_, if there is one, and returns its answer.
    bool end_outside() {
        if (!in_outside_)
            return true;
        in_outside_ = false;
        return take_(outside_);
    }

    // The end of a part (the file's, or before a header line): its checksum line, if its cases have them.
    bool end_part(long n) {
        // Holds the part to a file checksum line if its first case had a checksum line; a part
        // without cases passes.
        if (sums_required_ && !file_line_seen_) {
            group_ = NO_GROUP;
            outside(n, "the file ends without its checksum line (# cases N crc32 0x...), which its cases' checksums "
                       "call for: cut short?");
            return end_outside();
        }
        return true;
    }

    enum Rule { unstated, all, partial };

    std::function<bool(CapturedCase &)> take_;
    Rule rule_ = unstated;
    unsigned group_ = NO_GROUP;
    // sealed_ and case_sum_ are set together by a case's checksum line and cleared together in
    // end_case.
    bool open_ = false, sealed_ = false, case_sum_ = false, last_was_read_ = false;
    bool sums_required_ = false, file_line_seen_ = false;
    CapturedCase case_;
    std::vector<std::string> pending_; // the case's lines since its last read-back
    // Not true while a case is open: a Test line ends the stretch before it opens its case.
    bool in_outside_ = false;
    CapturedCase outside_;
    CaptureChecksum sums_;
    long cases_ = 0;
    long strays_ = 0; // stretches of lines outside any case that stand for a case
};

} // namespace

long CapturedCase::reads() const {
    long n = 0;
    for (const CaptureLine &s : steps)
        n += s.kind == CaptureLine::read;
    return n;
}

std::string CapturedCase::where() const {
    return outside ? "line " + std::to_string(line) : "Test " + name + " (line " + std::to_string(line) + ")";
}

// Replays the steps in order from a reset state. Each read-back is compared at its own place, so
// one that stands before a later command is checked against the state before that command.
std::vector<ReadDifference> replay_case(const CapturedCase &c,
                                        const std::function<void(uint32_t, const psx_gte_state &)> &on_command) {
    psx_gte_state state;
    psx_gte_reset(&state);
    std::vector<ReadDifference> out;
    for (const CaptureLine &s : c.steps) {
        if (s.kind == CaptureLine::write) {
            write_register(state, s.reg, s.value);
        } else if (s.kind == CaptureLine::command) {
            // Called before the command runs, so the callback sees its input registers.
            if (on_command)
                on_command(s.word, state);
            psx_gte_command(&state, s.word);
        } else if (const uint32_t got = read_register(state, s.reg); got != s.value) {
            out.push_back({s.reg, s.value, got});
        }
    }
    return out;
}

bool read_capture_cases(const std::string &path, uint64_t limit, const std::function<bool(CapturedCase &)> &take,
                        std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return read_capture_cases(in, path, limit, take, error);
}

bool read_capture_cases(std::istream &in, const std::string &name, uint64_t limit,
                        const std::function<bool(CapturedCase &)> &take, std::string &error) {
    ReadingFile reading(name);
    LineReader lines(in, name, limit);
    Reader reader(take);
    std::string line;
    // A false from the reader means take asked to stop: nothing more is passed on and error is
    // left as it was.
    while (lines.next(line))
        if (!reader.line(line, lines.line_number(), lines.terminated()))
            return true;
    // After a failed read the last case may be incomplete, so finish is not called and that case
    // is not passed on.
    if (!lines.error().empty()) {
        error = lines.error();
        return false;
    }
    // The answer is ignored, as there is nothing left to stop.
    reader.finish(lines.line_number());
    return true;
}

} // namespace psx::gte_support
