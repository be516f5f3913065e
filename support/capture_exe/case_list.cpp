/*
 * Turns case files into the list of cases a program will run: for each case its writes, one
 * command at most, its comments and the text that stood before it. Read-backs and the lines about
 * them are dropped. read_case_files adds file after file to one CaseList, and the text after one
 * file's last case is carried in out.after to the first case of the next. A line that does not fit
 * the order of writes, command, read-backs stops the reading with an error that gives file and
 * line.
 */
#include "capture_exe/case_list.h"

#include "support/capture_cases.h"
#include "support/capture_checksum.h"
#include "support/capture_format.h"
#include "support/input_file.h"
#include "support/suite_v2.h"

#include <array>
#include <cstdio>

namespace psx::capture_exe {
namespace {

using gte_support::CaptureLine;

// The lines about the file read and its read-backs (header lines, checksum lines, as the
// readers take them): the printed log has its own, and a copy would start a new part there
// or fail to verify.
bool about_read_backs(const std::string &comment) {
    return gte_support::capture_header_comment(comment) ||
           gte_support::checksum_comment(comment).kind != gte_support::ChecksumComment::none;
}

// Printable text and tabs: the program's templates take the bytes below 0x20 for themselves.
bool printable(const std::string &line) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control characters.
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    return true;
}

// Holds one open case and the text since the last one. It refers to the caller's name and list, so
// both must outlive it.
class Reader {
  public:
    Reader(const std::string &name, CaseList &out) : name_(name), out_(out) {}

    bool line(const std::string &text, long number) {
        const CaptureLine in = gte_support::parse_capture_line(text);
        if (in.kind == CaptureLine::bad)
            return fail(number, in.error);
        // Dropped lines are not tested for control characters, as they do not reach the list.
        const bool kept = in.kind != CaptureLine::read &&
                          !(in.kind == CaptureLine::comment && about_read_backs(in.comment_text));
        if (kept && !printable(text))
            return fail(number, "a control character: the printed log carries text and tabs alone");
        switch (in.kind) {
        case CaptureLine::bad: break;
        case CaptureLine::test:
            // Has to run before case_ is replaced, since it moves the previous case into the list.
            finish();
            open_ = true;
            case_ = ListedCase{};
            case_.before = std::move(pending_);
            // A moved-from string has no promised content, so it is cleared explicitly.
            pending_.clear();
            case_.group = group_;
            case_.opens_group = group_seen_;
            group_seen_ = false;
            case_.name = in.name;
            case_.where = name_ + ":" + std::to_string(number);
            break;
        case CaptureLine::write:
            if (!open_)
                return fail(number, "a write outside a case (no Test line before it)");
            if (case_.has_command)
                return fail(number, "Test " + case_.name + " writes after its command: the program writes, runs the command, then reads back");
            if (read_)
                return fail(number, "Test " + case_.name + " writes after a read-back: the program reads back only after its command");
            // Comments are held until the line they head is known: here they go in just before
            // this write.
            flush_comments();
            case_.lines.push_back({true, in.reg, in.value, in.comment_text});
            case_.writes += 1;
            break;
        case CaptureLine::command:
            if (!open_)
                return fail(number, "a command outside a case (no Test line before it)");
            if (case_.has_command)
                return fail(number, "Test " + case_.name + " has a second command: the program runs one command per case");
            if (!read_)
                flush_comments();
            comments_.clear();
            case_.has_command = true;
            case_.command = in.word;
            break;
        case CaptureLine::read:
            if (open_) {
                read_ = true;
                comments_.clear(); // a comment heading read-backs goes with them
            }
            break;
        case CaptureLine::comment:
            if (!kept)
                break;
            // Outside a case the text is kept for the next case's before. Inside one, a comment
            // counts up to the command or the first read-back and is dropped after that.
            if (!open_)
                pending_ += text + "\n";
            else if (!read_ && !case_.has_command)
                comments_.push_back(text);
            break;
        case CaptureLine::group:
            finish();
            group_ = text;
            // Stays set until a Test line takes it, so the first case after a group line opens the
            // group and the cases after it do not.
            group_seen_ = true;
            pending_ += text + "\n";
            break;
        case CaptureLine::end:
        case CaptureLine::blank:
            finish();
            pending_ += text + "\n";
            break;
        }
        return true;
    }

    // The end of the file: its last case, and what follows it, kept for the next file or the end.
    void end() {
        finish();
        out_.after += pending_;
        pending_.clear();
    }

    const std::string &error() const { return error_; }

  private:
    bool fail(long number, const std::string &why) {
        error_ = name_ + ":" + std::to_string(number) + ": " + why;
        return false;
    }

    void flush_comments() {
        for (std::string &c : comments_)
            case_.lines.push_back({false, 0, 0, std::move(c)});
        comments_.clear();
    }

    // Moves the open case into the list; without one it does nothing. Waiting comments are placed
    // first, so that a case without a command keeps those after its last write.
    void finish() {
        if (!open_)
            return;
        open_ = false;
        read_ = false;
        flush_comments();
        complete(case_);
        // The lines after the previous file's last case come before this file's first.
        case_.before.insert(0, out_.after);
        out_.after.clear();
        out_.cases.push_back(std::move(case_));
    }

    // Registers the case leaves unwritten are written 0 before its own writes, in suite v2's order.
    static void complete(ListedCase &c) {
        // Marks the registers the case writes, then lists the others as writes of 0, so the case
        // does not depend on what ran before it. A register written twice is marked once and keeps
        // both writes.
        std::array<bool, gte_support::CAPTURE_REGISTERS> written{};
        for (const ListedCase::Line &l : c.lines)
            if (l.write)
                written[static_cast<size_t>(l.reg)] = true;
        std::vector<ListedCase::Line> zeros;
        for (const int r : gte_support::SUITE_V2_WRITE_ORDER)
            if (!written[static_cast<size_t>(r)])
                zeros.push_back({true, r, 0, ""});
        if (zeros.empty())
            return;
        const std::string note = "# " + std::to_string(zeros.size()) + " register" + (zeros.size() == 1 ? "" : "s") +
                                 " the case leaves unwritten, written 0 first";
        zeros.insert(zeros.begin(), {false, 0, 0, note});
        // The zeros go in before the first write but after the comments that open the case; in a
        // case without writes they go at the end.
        size_t at = 0;
        while (at < c.lines.size() && !c.lines[at].write)
            ++at;
        // The note is in zeros but is not a write: with three registers unwritten, zeros holds
        // four lines and writes grows by 3.
        c.writes += zeros.size() - 1;
        c.lines.insert(c.lines.begin() + static_cast<long>(at), zeros.begin(), zeros.end());
    }

    const std::string &name_;
    CaseList &out_;
    std::string error_;
    std::string group_;
    std::string pending_; // lines since the last case
    std::vector<std::string> comments_; // in the case, not yet placed
    ListedCase case_;
    bool open_ = false;
    bool read_ = false;
    bool group_seen_ = false; // a group line since the last case
};

} // namespace

// Splits the text at newlines, drops one carriage return from the end of a line and numbers lines
// from 1. A last line without a newline is still read, and a newline at the very end adds no empty
// line. On failure, cases finished before the bad line stay in out.
bool read_case_text(const std::string &text, const std::string &name, CaseList &out, std::string &error) {
    Reader reader(name, out);
    long number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!reader.line(line, ++number)) {
            error = reader.error();
            return false;
        }
        at = end + 1;
    }
    reader.end();
    return true;
}

// Stops at the first file that cannot be read or parsed; cases from the files before it stay in
// out.
bool read_case_files(const std::vector<std::string> &paths, uint64_t max_bytes, CaseList &out, std::string &error) {
    for (const std::string &path : paths) {
        gte_support::ReadingFile reading(path);
        std::string text;
        if (!gte_support::read_input_file(path, max_bytes, text, error) || !read_case_text(text, path, out, error))
            return false;
    }
    return true;
}

} // namespace psx::capture_exe
