/*
 * Turns three kinds of text into ops: capture files, the JSON suite and plain traces. Captures and
 * traces are parsed line by line from a stream, while the suite is loaded whole, unzipped if need
 * be, and walked as one JSON tree. Captures and suite cases both end as CaptureCase entries, in
 * which expected gets one value for each op that reads or divides, in op order. Failures return
 * false with a message that names the path, and trace_text writes an op back in the form
 * parse_trace reads.
 */
#include "inputs.h"

#include "generate.h"

#include "support/capture_format.h"
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/json_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(PSX_GTE_CHECK_GZIP)
#include "support/gzip.h"
#endif

namespace psx::gte_check {
namespace {

// Accepts at most 0xFFFFFFFF and leaves out untouched on failure. An embedded NUL is refused first
// because parse_number gets a C string, which ends at the NUL, so whatever follows it would go
// unnoticed.
bool number(const std::string &text, uint32_t &out) {
    unsigned long long v = 0;
    if (text.empty() || text[0] == '+' || text.find('\0') != std::string::npos ||
        !psx::gte_support::parse_number(text.c_str(), 0xFFFFFFFFull, v))
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Tries the text as a number first, then as a name from the bank that control picks. A number of
// REGISTERS or more gives -1 at once and is not looked up as a name. The result counts within one
// bank, so the caller still has to choose between data and control ops.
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

bool read_captures(const std::string &path, std::vector<CaptureCase> &cases, std::string &error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return parse_captures(in, path, cases, error);
}

// Works as a small state machine over the lines: group holds for the Test lines that follow, and
// open is the case that reads, writes and commands add to. Cases are appended, and those read
// before a bad line stay in the vector when the result is false.
bool parse_captures(std::istream &in, const std::string &path, std::vector<CaptureCase> &cases, std::string &error) {
    using psx::gte_support::CaptureLine;
    unsigned group = psx::gte_support::MOVES_GROUP;
    // Points into cases, so it holds only until the vector grows. The one place that grows it sets
    // open again right after.
    CaptureCase *open = nullptr;
    bool good = true;
    const auto take = [&](const CaptureLine &l, long n) {
        switch (l.kind) {
        // The assignment is also the return value: take hands false to the stream reader, and good
        // keeps the failure for the check after the call.
        case CaptureLine::bad: error = at_line(path, n, l.error); return good = false;
        case CaptureLine::group:
            group = l.op;
            open = nullptr;
            break;
        case CaptureLine::test:
            cases.emplace_back();
            open = &cases.back();
            open->group = group;
            open->c.row = group >= psx::gte_support::MOVES_GROUP ? ROW_MOVES : row_of(group);
            open->origin = "Test " + l.name + " (line " + std::to_string(n) + ")";
            break;
        case CaptureLine::write:
        case CaptureLine::read:
        case CaptureLine::command:
            if (open == nullptr) {
                error = at_line(path, n, "outside a case (no Test line before it)");
                return good = false;
            }
            if (l.kind == CaptureLine::write) {
                open->c.ops.push_back(write_register(l.reg, l.value));
            } else if (l.kind == CaptureLine::command) {
                open->c.ops.push_back(command(l.word));
            } else {
                // A capture numbers both banks in one run, data first. With 32 registers to a
                // bank, 40 becomes read_ctrl(8). Push the op and its value together: expected
                // holds no index, so order alone ties a value to its read.
                open->c.ops.push_back(l.reg < REGISTERS ? read_data(l.reg) : read_ctrl(l.reg - REGISTERS));
                open->expected.push_back(l.value);
            }
            break;
        case CaptureLine::end:
        case CaptureLine::blank: open = nullptr; break;
        case CaptureLine::comment:
            if (open != nullptr && l.comment_text.rfind("found: ", 0) == 0) // "crashed" or "hung"
                open->found = l.comment_text.substr(7, l.comment_text.find(' ', 7) - 7);
            break;
        }
        return true;
    };
    psx::gte_support::read_capture_stream(in, take);
    if (!good)
        return false;
    if (cases.empty()) {
        error = path + ": no case in it";
        return false;
    }
    return true;
}

namespace {

// A file's bytes, gunzipped when they are gzip's (where this checker has zlib).
bool read_maybe_gzipped(const std::string &path, std::string &text, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    // A gzip file starts with 0x1F 0x8B. The casts matter where char is signed, since 0x8B would
    // then compare as a negative number.
    if (text.size() < 2 || static_cast<unsigned char>(text[0]) != 0x1F || static_cast<unsigned char>(text[1]) != 0x8B)
        return true;
#if defined(PSX_GTE_CHECK_GZIP)
    std::string why;
    if (!psx::gte_support::read_gzip_file(path, text, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
#else
    error = path + " is gzipped, and this checker was built without zlib: gunzip it first";
    return false;
#endif
}

using psx::gte_support::JsonValue;

// The 64 registers of a case's "initial", "before" or "final": {"data": [32], "ctrl": [32]}.
bool registers_of(const JsonValue &c, const char *key, std::vector<uint32_t> &out) {
    const JsonValue *v = c.find(key);
    if (v == nullptr || !v->is(JsonValue::object))
        return false;
    // Filled data first, then ctrl, so index r is a data register below REGISTERS and control
    // register r - REGISTERS from there on. expect_all and the initial writes count on this order.
    // A failure part way can leave some values in out.
    out.clear();
    for (const char *bank : {"data", "ctrl"}) {
        const JsonValue *words = v->find(bank);
        if (words == nullptr || !words->all_numbers() || words->size() != REGISTERS)
            return false;
        for (const int64_t w : words->numbers()) {
            // The numbers arrive as signed 64-bit values, so -1 or 0x100000000 has to be refused
            // here, before the cast would wrap it.
            if (w < 0 || w > 0xFFFFFFFF)
                return false;
            out.push_back(static_cast<uint32_t>(w));
        }
    }
    return true;
}

// good is carried through, not set afresh: once false it stays false, so a caller can read several
// words in a row and test it once. A missing, non-numeric or out-of-range member gives 0.
uint32_t word_of(const JsonValue &c, const char *key, bool &good) {
    const JsonValue *v = c.find(key);
    good = good && v != nullptr && v->is(JsonValue::number) && v->as_int() >= 0 && v->as_int() <= 0xFFFFFFFF;
    return good ? static_cast<uint32_t>(v->as_int()) : 0;
}

// The 64 reads of a snapshot, each expecting its value.
void expect_all(CaptureCase &cc, const std::vector<uint32_t> &values) {
    for (int r = 0; r < 2 * REGISTERS; ++r) {
        cc.c.ops.push_back(r < REGISTERS ? read_data(r) : read_ctrl(r - REGISTERS));
        cc.expected.push_back(values[static_cast<size_t>(r)]);
    }
}

// One suite case as a capture case; false when it is of no known shape.
bool suite_case(const JsonValue &c, const std::vector<int> &order, CaptureCase &cc) {
    bool good = c.is(JsonValue::object);
    if (good && c.find("quotient") != nullptr) { // the divider alone
        const uint32_t n = word_of(c, "n", good), d = word_of(c, "d", good), q = word_of(c, "quotient", good);
        cc.group = psx::gte_support::DIVIDER;
        cc.c.row = ROW_DIVIDER;
        cc.c.ops.push_back(divide(n, d));
        cc.expected.push_back(q);
        return good;
    }
    std::vector<uint32_t> initial, before, final_values;
    if (!good || !registers_of(c, "initial", initial) || !registers_of(c, "final", final_values))
        return false;
    // The order of these writes matters on the GTE: a write to SXYP shifts the SXY registers and
    // one to IRGB sets IR1-IR3, so a later write can change what an earlier one stored.
    for (const int r : order)
        cc.c.ops.push_back(write_register(r, initial[static_cast<size_t>(r)]));
    if (registers_of(c, "before", before))
        expect_all(cc, before);
    if (c.find("word") != nullptr) {
        const uint32_t word = word_of(c, "word", good);
        cc.group = word & PSX_GTE_OPCODE_MASK;
        cc.c.row = row_of(word);
        cc.c.ops.push_back(command(word));
    } else if (const JsonValue *moves = c.find("operations");
               moves != nullptr && moves->is(JsonValue::array) && !moves->all_numbers()) {
        // Each move needs op, reg and value, reads included: for a write, value is what to store,
        // and for a read, what it should give. reg counts within one bank, as the name of the op
        // already tells data from control.
        for (size_t i = 0; i < moves->size(); ++i) {
            const JsonValue &m = moves->item(i);
            const JsonValue *op = m.find("op");
            const uint32_t reg = word_of(m, "reg", good), value = word_of(m, "value", good);
            if (!good || op == nullptr || reg >= static_cast<uint32_t>(REGISTERS))
                return false;
            const int r = static_cast<int>(reg);
            const std::string &name = op->as_string();
            if (name == "write_data" || name == "write_ctrl") {
                cc.c.ops.push_back(name == "write_data" ? write_data(r, value) : write_ctrl(r, value));
            } else if (name == "read_data" || name == "read_ctrl") {
                cc.c.ops.push_back(name == "read_data" ? read_data(r) : read_ctrl(r));
                cc.expected.push_back(value);
            } else {
                return false;
            }
        }
    } else {
        return false;
    }
    expect_all(cc, final_values);
    return good;
}

} // namespace

bool read_suite(const std::string &path, std::vector<CaptureCase> &cases, std::string &error) {
    std::string text;
    if (!read_maybe_gzipped(path, text, error))
        return false;
    JsonValue doc;
    if (!psx::gte_support::parse_json(text, doc, error)) {
        error = path + ": not JSON (" + error + ")";
        return false;
    }
    // v1: an array of cases, written data 0-31 then control 0-31; v2: an object with its write order.
    std::vector<int> order;
    const JsonValue *list = &doc;
    if (doc.is(JsonValue::object)) {
        const JsonValue *format = doc.find("format"), *written = doc.find("write_order");
        list = doc.find("cases");
        // rfind from position 0 is a prefix test, so any version after the slash is taken. The
        // shape of the top value, array or object, is what tells the two layouts apart.
        if (format == nullptr || format->as_string().rfind("psx-gte-suite/", 0) != 0 || list == nullptr ||
            written == nullptr || !written->all_numbers() || written->size() != 2 * REGISTERS) {
            error = path + ": not a file of the JSON suite (no \"format\", \"write_order\" and \"cases\")";
            return false;
        }
        // suite_case uses each entry as an index into the 2 * REGISTERS initial values. One
        // outside that range becomes 0, which keeps the index within the vector.
        for (const int64_t r : written->numbers())
            order.push_back(r >= 0 && r < 2 * REGISTERS ? static_cast<int>(r) : 0);
    } else {
        for (int r = 0; r < 2 * REGISTERS; ++r)
            order.push_back(r);
    }
    // An empty list passes this test and is left to the check after the loop, which has its own
    // message.
    if (!list->is(JsonValue::array) || (list->all_numbers() && list->size() > 0)) {
        error = path + ": not a file of the JSON suite (no array of cases)";
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        // A fresh case each time, pushed only once suite_case accepts it, so a half-built one
        // never reaches cases.
        CaptureCase cc;
        if (!suite_case(list->item(i), order, cc)) {
            error = path + ": case " + std::to_string(i + 1) + " is of no shape the suite has";
            return false;
        }
        const JsonValue *name = list->item(i).find("name");
        cc.origin = "case " + std::to_string(i + 1) +
                    (name != nullptr && name->is(JsonValue::string) ? " (\"" + name->as_string() + "\")" : std::string());
        cases.push_back(std::move(cc));
    }
    if (cases.empty()) {
        error = path + ": no case in it";
        return false;
    }
    return true;
}

bool read_trace(const std::string &path, std::vector<Op> &steps, std::vector<long> &lines, std::string &error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return parse_trace(in, path, steps, lines, error);
}

bool parse_trace(std::istream &in, const std::string &path, std::vector<Op> &steps, std::vector<long> &lines,
                 std::string &error) {
    std::string line;
    for (long n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string op, a, b, extra;
        if (!(words >> op))
            continue;
        // Missing words stay empty, and extra catches a fourth word so that it can be refused.
        // Where b must be empty there is no need to test extra, since it cannot be filled without
        // b.
        words >> a >> b >> extra;
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char. The tests below compare with lower-case names, so this has to come first.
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
        lines.push_back(n);
    }
    if (steps.empty()) {
        error = path + ": no operation in it";
        return false;
    }
    return true;
}

// Registers are written by name and values as eight hex digits, so a write of 5 ends in
// 0x00000005.
std::string trace_text(const Op &op) {
    char text[48];
    switch (op.kind) {
    case OpKind::write_data: std::snprintf(text, sizeof text, "mtc2 %s 0x%08x", psx_gte_data_register_name(op.reg), op.a); break;
    case OpKind::write_ctrl: std::snprintf(text, sizeof text, "ctc2 %s 0x%08x", psx_gte_control_register_name(op.reg), op.a); break;
    case OpKind::read_data: std::snprintf(text, sizeof text, "mfc2 %s", psx_gte_data_register_name(op.reg)); break;
    case OpKind::read_ctrl: std::snprintf(text, sizeof text, "cfc2 %s", psx_gte_control_register_name(op.reg)); break;
    case OpKind::command: std::snprintf(text, sizeof text, "cop2 0x%08x", op.a); break;
    case OpKind::divide: std::snprintf(text, sizeof text, "unr 0x%08x 0x%08x", op.a, op.b); break;
    // An op of any other kind has no trace form; parse_trace refuses "?" as an unknown operation.
    default: std::snprintf(text, sizeof text, "?"); break;
    }
    return text;
}

} // namespace psx::gte_check
