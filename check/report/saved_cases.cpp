// Each finding's smallest case saved to a file the checker runs again (a
// capture file; a trace for the divider alone), and as a case of the JSON
// suite's v2 form, ready to paste into a test.
#include "report/saved_cases.h"

#include "cases/case_files.h"
#include "report/report_text.h"

#include "support/capture_cases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace psx::gte_check {
namespace {

namespace fs = std::filesystem;

// "OP lm=1: differs in ..." gives "OP-lm-1": the label's part before its colon, for a file name.
std::string name_part(const std::string &label) {
    std::string out;
    for (const char c : label.substr(0, label.find(':'))) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep)
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
        if (out.size() >= 40)
            break;
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

// A path or name as a POSIX shell reads it back.
std::string shell_word(const std::string &word) {
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,/:=+@%") ==
                             std::string::npos)
        return word;
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool write_file(const fs::path &path, const std::string &text, std::string &error) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

bool save_cases(ReportData &report, const std::string &dir, const std::string &program, std::string &error) {
    std::error_code ec;
    const bool any = std::any_of(report.findings.begin(), report.findings.end(), [](const FindingReport &f) { return f.has_case; });
    if (!any && !fs::is_directory(dir, ec))
        return true; // nothing to save, and no earlier run's files
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    // An earlier run's findings go (but the file this run reads): the folder holds this run's alone.
    for (const fs::directory_entry &e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string(), ext = e.path().extension().string();
        std::error_code same;
        if (e.is_regular_file() && name.rfind("finding-", 0) == 0 && (ext == ".log" || ext == ".json" || ext == ".trace") &&
            (report.source.empty() || !fs::equivalent(e.path(), report.source, same)))
            fs::remove(e.path(), ec);
    }
    for (size_t i = 0; i < report.findings.size(); ++i) {
        FindingReport &f = report.findings[i];
        if (!f.has_case)
            continue;
        const std::string number = std::to_string(i + 1);
        const std::string stem = "finding-" + number + "-" + name_part(f.label);
        const std::string title = "gte-check finding " + number + ": " + f.label;
        const bool division = f.smallest.steps.size() == 1 && f.smallest.steps[0].action == Action::divide;
        const fs::path file = fs::path(dir) / (stem + (division ? ".trace" : ".log"));
        const std::string text = division ? "# " + title + "\n# the divider alone: unr_divide(N, D) under test against this model's\n" +
                                                trace_text(f.smallest.steps[0]) + "\n"
                                          : std::string(psx::gte_support::CAPTURE_HEADER_PARTIAL) + "\n" + capture_text(f, title, i + 1, true);
        if (!write_file(file, text, error))
            return false;
        f.case_file = file.string();
        if (!f.suite_case.empty()) {
            const fs::path json_file = fs::path(dir) / (stem + ".json");
            if (!write_file(json_file, f.suite_case + "\n", error))
                return false;
            f.json_file = json_file.string();
        }
        const char *option = division ? "--trace" : "--captures";
        // The run's timeout, where it is not the default: a hang is one by that measure.
        const bool timeout = report.timeout_ms != 0 && report.timeout_ms != DEFAULT_TIMEOUT_MS;
        f.rerun = report.adapter_path.empty()
                      ? std::string("psx_gte_check_run with options.") + (division ? "trace" : "captures") + " = \"" + f.case_file + "\""
                      : shell_word(program) + (timeout ? " --timeout " + std::to_string(report.timeout_ms) : "") + " " + option +
                            " " + shell_word(f.case_file) + " " + shell_word(report.adapter_path);
    }
    return true;
}

} // namespace psx::gte_check
