// libFuzzer target: the checker's trace reader. Any input is read without a
// crash or undefined behaviour; a trace it accepts, written back one
// operation a line, reads as the same operations.
#include "cases/case_files.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    using namespace psx::gte_check;
    std::istringstream in(std::string(reinterpret_cast<const char *>(bytes), size));
    std::vector<Op> steps;
    std::vector<long> lines;
    std::string error;
    if (!parse_trace(in, "input", size, steps, lines, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "a refusal without a one-line message: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    if (lines.size() != steps.size())
        std::abort();
    std::string text;
    for (const Op &op : steps)
        text += trace_text(op) + "\n";
    std::istringstream again(text);
    std::vector<Op> reread;
    std::vector<long> reread_lines;
    if (!parse_trace(again, "again", text.size(), reread, reread_lines, error) || reread.size() != steps.size()) {
        std::fprintf(stderr, "written back, the trace does not read: %s\n%s", error.c_str(), text.c_str());
        std::abort();
    }
    for (size_t i = 0; i < steps.size(); ++i)
        if (reread[i].action != steps[i].action || reread[i].reg != steps[i].reg || reread[i].a != steps[i].a) {
            std::fprintf(stderr, "written back, operation %zu reads differently: %s\n", i + 1, trace_text(steps[i]).c_str());
            std::abort();
        }
    return 0;
}
