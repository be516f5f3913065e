// libFuzzer target: the JSON reader, as the tools read with it: the
// checker's reports (gte-check --merge) and the suite's files (gte-suite,
// gte-check --suite). Any input is read without a crash or undefined
// behaviour, and refused with a one-line message; a report it takes, written
// again, reads back as the same text; a suite file it takes holds cases of
// its kind, of its command, a write order of the 64 registers each once.
#include "report/report_json.h"

#include "support/command_names.h"
#include "support/json_reader.h"
#include "support/suite_reader.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char *what, const std::string &detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

void one_line(const std::string &error) {
    if (error.empty() || error.find('\n') != std::string::npos)
        fail("a refusal without a one-line message", error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    using namespace psx::gte_support;
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    std::string error;
    JsonValue value;
    if (!parse_json(text, value, error))
        one_line(error);

    psx::gte_check::ReportData report;
    if (psx::gte_check::read_report_json(text, "input", report, error)) {
        const std::string written = psx::gte_check::report_json(report);
        psx::gte_check::ReportData again;
        if (!psx::gte_check::read_report_json(written, "again", again, error))
            fail("a report written again does not read", error);
        if (psx::gte_check::report_json(again) != written)
            fail("a report written again reads differently", written);
    } else {
        one_line(error);
    }

    SuiteRead suite;
    if (!parse_suite_text(text, "input", suite, error)) {
        one_line(error);
        return 0;
    }
    std::bitset<CAPTURE_REGISTERS> order;
    for (const int r : suite.write_order)
        order.set(static_cast<size_t>(r));
    if (!order.all() || suite.cases.empty())
        fail("a suite file taken without the 64 registers in its write order, or without a case", text);
    for (const SuiteCase &c : suite.cases) {
        const std::string name = recognised(c.word) ? mnemonic(c.word) : "UNRECOGNISED";
        if (suite.kind == SuiteRead::command && name != suite.command_name)
            fail("a case taken that is not of its file's command", c.name);
        for (const Move &m : c.operations)
            if (m.reg < 0 || m.reg > 31)
                fail("a move taken of no register", c.name);
    }
    return 0;
}
