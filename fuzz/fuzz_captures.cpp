// libFuzzer target: the capture-file reader (every tool's, through the
// checker's). Any input is read without a crash or undefined behaviour; every
// line it takes as a write, read or command is all in the format (no number
// wider than its field, nothing after it but a comment, which may hold any
// byte, a lone CR included) and, written back, reads the same again; a file
// it accepts has a recorded value for every read, and says why of each
// damaged case in one line.
#include "cases/case_files.h"

#include "support/capture_format.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

namespace {

void fail(const char *what, const std::string &line) {
    std::fprintf(stderr, "%s: %s\n", what, line.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    using psx::gte_support::CaptureLine;
    static const std::regex register_line("[<>] r\\[0*[0-9]{1,2}\\] = 0x0*[0-9a-fA-F]{1,8}[ \t]*(#[\\s\\S]*)?");
    static const std::regex command_line("GTE 0x0*[0-9a-fA-F]{1,2} [^ \t]+ \\(sf=0*[01], lm=0*[01], tx=0*[0-3], "
                                         "vx=0*[0-3], mx=0*[0-3](, word=0x0*[0-9a-fA-F]{1,8})?\\)[ \t]*(#[\\s\\S]*)?");
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') // as the reader takes a line
            line.pop_back();
        const CaptureLine l = psx::gte_support::parse_capture_line(line);
        if ((l.kind == CaptureLine::write || l.kind == CaptureLine::read) && !std::regex_match(line, register_line))
            fail("a register line taken that is not all in the format", line);
        if (l.kind == CaptureLine::command && !std::regex_match(line, command_line))
            fail("a command line taken that is not all in the format", line);
        std::string again;
        if (l.kind == CaptureLine::write || l.kind == CaptureLine::read)
            again = psx::gte_support::capture_register_line(l.kind == CaptureLine::write ? '>' : '<', l.reg, l.value);
        else if (l.kind == CaptureLine::command)
            again = psx::gte_support::capture_command_line(l.word);
        else
            continue;
        again.pop_back(); // its newline
        const CaptureLine r = psx::gte_support::parse_capture_line(again);
        if (r.kind != l.kind || r.reg != l.reg || r.value != l.value || r.word != l.word)
            fail("written back, a line reads differently", line);
    }
    std::istringstream in(text);
    std::vector<psx::gte_check::CaptureCase> cases;
    std::string error;
    if (psx::gte_check::parse_captures(in, "input", size, cases, error)) {
        for (const psx::gte_check::CaptureCase &c : cases) {
            size_t reads = 0;
            for (const psx::gte_check::Op &op : c.c.ops)
                reads += op.action == psx::gte_check::Action::read_data || op.action == psx::gte_check::Action::read_ctrl;
            if (reads != c.expected.size())
                fail("a read without its recorded value in", c.origin);
            if (c.damage.find('\n') != std::string::npos)
                fail("a damaged case said in more than one line", c.damage);
        }
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        fail("a refusal without a one-line message", error);
    }
    return 0;
}
