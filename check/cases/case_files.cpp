/*
 * Turns three kinds of input file into operations the checker can run: captures and suites become
 * lists of CaptureCase, a trace becomes one flat list of Op. Captures and traces are parsed from a
 * stream, so their read functions just open the file and hand it on; a suite is loaded whole, as
 * it may have to be inflated first. In a case, `expected` holds one value per read or division, in
 * the order these stand in `ops`, and the two must stay in step. Failure is a false return with a
 * message in `error`. trace_text goes the other way, from an Op to a trace line.
 */
#include "cases/case_files.h"

#include "cases/generate.h"

#include "support/capture_cases.h"
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/input_file.h"
#include "support/suite_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#if defined(PSX_GTE_CHECK_GZIP)
#include "support/gzip.h"
#endif

namespace psx::gte_check {
namespace {

// Takes the whole text as a 32-bit number. An embedded NUL is refused here because parse_number
// gets a C string and would see just the part before it; the bound passed to it keeps the cast
// below from losing bits.
bool number(const std::string &text, uint32_t &out) {
    unsigned long long v = 0;
    if (text.empty() || text[0] == '+' || text.find('\0') != std::string::npos ||
        !psx::gte_support::parse_number(text.c_str(), 0xFFFFFFFFull, v))
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Text that parses as a number is settled by its range alone, so 32 gives -1 without a look at the
// names. Other text is matched against the data or control names, as `control` says.
int register_number(const std::string &text, bool control) {
    uint32_t n = 0;
    if (number(text, n))
        return n < static_cast<uint32_t>(REGISTERS) ? static_cast<int>(n) : -1;
    for (int r = 0; r < REGISTERS; ++r)
        if (psx::gte_support::same_name(text, control ? psx_gte_control_register_name(r) : psx_gte_data_register_name(r)))
            return r;
    return -1;
}

std::string at_line(const std::string &path, long line, const std::string &what) {
    return path + " line " + std::to_string(line) + ": " + what;
}

} // namespace

bool read_captures(const std::string &path, uint64_t limit, std::vector<CaptureCase> &cases, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return parse_captures(in, path, limit, cases, error);
}

// Appends to `cases`, which should arrive empty: the check for a file without cases looks at the
// whole vector. After a failed read it may still hold the cases taken before the failure; after
// running out of memory it is cleared.
bool parse_captures(std::istream &in, const std::string &path, uint64_t limit, std::vector<CaptureCase> &cases,
                    std::string &error) {
    using psx::gte_support::CaptureLine;
    const auto take = [&](psx::gte_support::CapturedCase &c) {
        CaptureCase &cc = cases.emplace_back();
        // A case without a group counts as register moves. That group has no opcode to look a row
        // up by, hence the split on the next line.
        cc.group = c.group == psx::gte_support::NO_GROUP ? psx::gte_support::MOVES_GROUP : c.group;
        cc.c.row = cc.group >= psx::gte_support::MOVES_GROUP ? ROW_MOVES : row_of(cc.group);
        cc.origin = c.counts == 0 ? c.where() + ", outside its cases" : c.where();
        cc.damage = std::move(c.damage);
        cc.counts = static_cast<uint64_t>(c.counts);
        // Keeps the one word after the prefix: "found: hung at step 2" gives "hung". With no
        // further space, find returns npos and the huge length is cut to the end of the text. If
        // several comments match, the last one wins.
        for (const std::string &comment : c.comments)
            if (comment.rfind("found: ", 0) == 0) // a saved finding's "crashed" or "hung"
                cc.found = comment.substr(7, comment.find(' ', 7) - 7);
        for (const CaptureLine &l : c.steps) {
            if (l.kind == CaptureLine::write) {
                cc.c.ops.push_back(write_register(l.reg, l.value));
            } else if (l.kind == CaptureLine::command) {
                cc.c.ops.push_back(command(l.word));
            } else {
                // Captures number both register sets in one range, data first: 8 reads data
                // register 8, while 40 reads control register 40 - 32 = 8.
                cc.c.ops.push_back(l.reg < REGISTERS ? read_data(l.reg) : read_ctrl(l.reg - REGISTERS));
                cc.expected.push_back(l.value);
            }
        }
        return true;
    };
    try {
        if (!psx::gte_support::read_capture_cases(in, path, limit, take, error))
            return false;
    } catch (const std::bad_alloc &) {
        // Frees the cases first, so that there is memory again for building the message.
        cases.clear();
        error = "out of memory while reading " + path;
        return false;
    }
    if (cases.empty()) {
        error = path + ": no case in it";
        return false;
    }
    return true;
}

namespace {

// The 64 reads of a snapshot, each expecting its value.
void expect_all(CaptureCase &cc, const psx::gte_support::Registers &values) {
    for (int r = 0; r < 2 * REGISTERS; ++r) {
        cc.c.ops.push_back(r < REGISTERS ? read_data(r) : read_ctrl(r - REGISTERS));
        cc.expected.push_back(values[static_cast<size_t>(r)]);
    }
}

// A suite case as a capture case: its initial writes in the file's write
// order, the reads before the command, the command or moves, the reads after;
// a divider case's division.
CaptureCase suite_case(const psx::gte_support::SuiteRead &file, const psx::gte_support::SuiteCase &c) {
    using psx::gte_support::Move;
    using psx::gte_support::SuiteRead;
    CaptureCase cc;
    // The divider works on its two operands alone, so such a case has no register writes or
    // snapshots and returns early.
    if (file.kind == SuiteRead::divider) {
        cc.group = psx::gte_support::DIVIDER;
        cc.c.row = ROW_DIVIDER;
        cc.c.ops.push_back(divide(c.n, c.d));
        cc.expected.push_back(c.quotient);
        return cc;
    }
    // The order matters because a GTE register write can change other registers: one to SXYP, for
    // instance, shifts the screen coordinate FIFO.
    for (const int r : file.write_order)
        cc.c.ops.push_back(write_register(r, c.initial[static_cast<size_t>(r)]));
    // Reads ahead of the command show whether the writes themselves gave the right state, apart
    // from what the command then does.
    if (c.has_before)
        expect_all(cc, c.before);
    if (file.kind == SuiteRead::command) {
        cc.group = c.word & PSX_GTE_OPCODE_MASK;
        cc.c.row = row_of(c.word);
        cc.c.ops.push_back(command(c.word));
    } else {
        cc.group = psx::gte_support::MOVES_GROUP;
        cc.c.row = ROW_MOVES;
        for (const Move &m : c.operations) {
            switch (m.kind) {
            case Move::write_data: cc.c.ops.push_back(write_data(m.reg, m.value)); break;
            case Move::write_ctrl: cc.c.ops.push_back(write_ctrl(m.reg, m.value)); break;
            case Move::read_data: cc.c.ops.push_back(read_data(m.reg)); break;
            case Move::read_ctrl: cc.c.ops.push_back(read_ctrl(m.reg)); break;
            }
            // Writes add nothing to `expected`; a value pushed for one would shift every later
            // comparison.
            if (m.kind == Move::read_data || m.kind == Move::read_ctrl)
                cc.expected.push_back(m.value);
        }
    }
    expect_all(cc, c.final_reads);
    return cc;
}

} // namespace

bool read_suite(const std::string &path, uint64_t limit, std::vector<CaptureCase> &cases, std::string &error) {
    try {
        psx::gte_support::ReadingFile reading(path);
        std::string text;
        if (!psx::gte_support::read_input_file(path, limit, text, error))
            return false;
        if (psx::gte_support::gzipped(text)) {
#if defined(PSX_GTE_CHECK_GZIP)
            std::string inflated;
            // The limit applies again to the inflated text, since a small gzip file can grow far
            // beyond its own size.
            if (!psx::gte_support::gunzip(text, path, limit, inflated, error))
                return false;
            text = std::move(inflated);
#else
            error = path + " is gzipped, and this checker was built without zlib: gunzip it first";
            return false;
#endif
        }
        psx::gte_support::SuiteRead file;
        if (!psx::gte_support::parse_suite_text(text, path, file, error))
            return false;
        for (size_t i = 0; i < file.cases.size(); ++i) {
            CaptureCase cc = suite_case(file, file.cases[i]);
            const std::string &name = file.cases[i].name;
            // Counted from 1: the first case, if named "sat", becomes: case 1 ("sat").
            cc.origin = "case " + std::to_string(i + 1) + (name.empty() ? std::string() : " (\"" + name + "\")");
            cases.push_back(std::move(cc));
        }
    } catch (const std::bad_alloc &) {
        cases.clear();
        error = "out of memory while reading " + path;
        return false;
    }
    return true;
}

bool read_trace(const std::string &path, uint64_t limit, std::vector<Op> &steps, std::vector<long> &lines,
                std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return parse_trace(in, path, limit, steps, lines, error);
}

// Fills `steps` and `lines` in parallel: lines[i] is the line steps[i] came from, which blank and
// comment lines make differ from i + 1.
bool parse_trace(std::istream &in, const std::string &path, uint64_t limit, std::vector<Op> &steps,
                 std::vector<long> &lines, std::string &error) {
    psx::gte_support::LineReader reader(in, path, limit);
    std::string line;
    while (reader.next(line)) {
        const long n = reader.line_number();
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string op, a, b, extra;
        if (!(words >> op))
            continue;
        // A word that isn't there leaves its string empty, which the checks below rely on to spot
        // missing operands. `extra` needs to catch just the fourth word to show that a line is too
        // long.
        words >> a >> b >> extra;
        // Operation names match in either case. The cast to unsigned char is needed because
        // tolower is undefined for negative values, which a plain char can hold.
        for (char &ch : op)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const bool write = op == "mtc2" || op == "ctc2", read = op == "mfc2" || op == "cfc2";
        const bool control = op[0] == 'c' && op != "cop2";
        uint32_t value = 0;
        if (write || read) {
            const int r = register_number(a, control);
            if (r < 0) {
                error = at_line(path, n, "register " + (a.empty() ? std::string("missing") : "'" + a + "' unknown"));
                return false;
            }
            // A read needs no test of `extra`: it can't be filled unless `b` is.
            if ((write && (!number(b, value) || !extra.empty())) || (read && !b.empty())) {
                error = at_line(path, n, write ? "expected '" + op + " REG VALUE'" : "expected '" + op + " REG'");
                return false;
            }
            steps.push_back(write ? (control ? write_ctrl(r, value) : write_data(r, value))
                                  : (control ? read_ctrl(r) : read_data(r)));
        } else if (op == "unr") { // the divider alone, as gte-check saves a divider finding
            uint32_t d = 0;
            if (!number(a, value) || !number(b, d) || !extra.empty()) {
                error = at_line(path, n, "expected 'unr DIVIDEND DIVISOR'");
                return false;
            }
            steps.push_back(divide(value, d));
        } else if (op == "cop2") {
            if (!number(a, value) || !b.empty()) {
                error = at_line(path, n, "expected 'cop2 WORD'");
                return false;
            }
            steps.push_back(command(value));
        } else {
            error = at_line(path, n, "unknown operation '" + op + "' (mtc2, ctc2, mfc2, cfc2, cop2 or unr)");
            return false;
        }
        // Reached just by lines that added a step, which keeps the two vectors the same length.
        lines.push_back(n);
    }
    // next() ends the loop both at the end of the input and on a reading error, so the error has
    // to be asked for before the steps are accepted.
    if (!reader.error().empty()) {
        error = reader.error();
        return false;
    }
    if (steps.empty()) {
        error = path + ": no operation in it";
        return false;
    }
    return true;
}

// Writes the forms parse_trace takes, with values as eight hex digits: dividing 1 by 2 gives "unr
// 0x00000001 0x00000002". A read carries no value, so an expected one isn't part of the line.
std::string trace_text(const Op &op) {
    char text[48];
    switch (op.action) {
    case Action::write_data: std::snprintf(text, sizeof text, "mtc2 %s 0x%08x", psx_gte_data_register_name(op.reg), op.a); break;
    case Action::write_ctrl: std::snprintf(text, sizeof text, "ctc2 %s 0x%08x", psx_gte_control_register_name(op.reg), op.a); break;
    case Action::read_data: std::snprintf(text, sizeof text, "mfc2 %s", psx_gte_data_register_name(op.reg)); break;
    case Action::read_ctrl: std::snprintf(text, sizeof text, "cfc2 %s", psx_gte_control_register_name(op.reg)); break;
    case Action::command: std::snprintf(text, sizeof text, "cop2 0x%08x", op.a); break;
    case Action::divide: std::snprintf(text, sizeof text, "unr 0x%08x 0x%08x", op.a, op.b); break;
    // An action without a trace form gives "?", which parse_trace rejects as an unknown operation.
    default: std::snprintf(text, sizeof text, "?"); break;
    }
    return text;
}

} // namespace psx::gte_check
