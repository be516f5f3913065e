#include "inputs.h"

#include "generate.h"

#include "support/capture_format.h"
#include "support/command_line.h"
#include "support/command_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace psx::gte_check {
namespace {

bool number(const std::string &text, uint32_t &out) {
    unsigned long long v = 0;
    if (text.empty() || text[0] == '+' || text.find('\0') != std::string::npos ||
        !psx::gte_support::parse_number(text.c_str(), 0xFFFFFFFFull, v))
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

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

bool parse_captures(std::istream &in, const std::string &path, std::vector<CaptureCase> &cases, std::string &error) {
    using psx::gte_support::CaptureLine;
    unsigned group = psx::gte_support::MOVES_GROUP;
    CaptureCase *open = nullptr;
    bool good = true;
    const auto take = [&](const CaptureLine &l, long n) {
        switch (l.kind) {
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
                open->c.ops.push_back(l.reg < REGISTERS ? read_data(l.reg) : read_ctrl(l.reg - REGISTERS));
                open->expected.push_back(l.value);
            }
            break;
        case CaptureLine::end:
        case CaptureLine::blank: open = nullptr; break;
        case CaptureLine::comment: break;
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
        words >> a >> b >> extra;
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
        } else if (op == "cop2") {
            if (!number(a, value) || !b.empty()) {
                error = at_line(path, n, "expected 'cop2 WORD'");
                return false;
            }
            steps.push_back(command(value));
        } else {
            error = at_line(path, n, "unknown operation '" + op + "' (mtc2, ctc2, mfc2, cfc2 or cop2)");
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

std::string trace_text(const Op &op) {
    char text[48];
    switch (op.kind) {
    case OpKind::write_data: std::snprintf(text, sizeof text, "mtc2 %s 0x%08x", psx_gte_data_register_name(op.reg), op.a); break;
    case OpKind::write_ctrl: std::snprintf(text, sizeof text, "ctc2 %s 0x%08x", psx_gte_control_register_name(op.reg), op.a); break;
    case OpKind::read_data: std::snprintf(text, sizeof text, "mfc2 %s", psx_gte_data_register_name(op.reg)); break;
    case OpKind::read_ctrl: std::snprintf(text, sizeof text, "cfc2 %s", psx_gte_control_register_name(op.reg)); break;
    case OpKind::command: std::snprintf(text, sizeof text, "cop2 0x%08x", op.a); break;
    default: std::snprintf(text, sizeof text, "?"); break;
    }
    return text;
}

} // namespace psx::gte_check
