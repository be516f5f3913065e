// gte-check's reports, whole, against committed files: one deterministic run
// (a divider with a wrong seed table: three findings, one that explains the
// other two, one of them listed but not shown) as text and as JSON, so that
// any line or member that changes shows as a diff. It runs on every build,
// so the same seed gives the same report whatever compiler and target built
// it. What differs between machines is written in place: the paths of the
// tool and the adapter, the adapter's SHA-256, the model's version, how much
// the adapter's memory grew.
#include <gtest/gtest.h>

#include "psx/gte.h"

#include "tool_run.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace {

const std::string GOLDEN = std::string(SOURCE_DIR) + "/golden/";
const char *const ADAPTER = "fault_seed_table";

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text with what differs between machines in place of its values.
std::string portable(std::string text) {
    text = replaced(text, adapter(ADAPTER), "adapter_" + std::string(ADAPTER) + ".so");
    text = replaced(text, GTE_CHECK, "gte-check");
    text = replaced(text, psx_gte_version(), "VERSION");
    text = std::regex_replace(text, std::regex("\"adapter_sha256\":\"[0-9a-f]{64}\""), "\"adapter_sha256\":\"SHA256\"");
    return std::regex_replace(text, std::regex("\"memory_growth\":\"[0-9]+\",\"memory_growth_commands\":\"[0-9]+\""),
                              "\"memory_growth\":\"BYTES\",\"memory_growth_commands\":\"COMMANDS\"");
}

// The JSON with a line break and indentation before each member of an
// object: the same JSON, one member a line, so that a member that changes is
// a line that changes. (The report holds no white space outside its strings.)
std::string one_member_a_line(const std::string &json) {
    std::string out;
    std::vector<char> open;
    bool in_string = false, escaped = false;
    char last = 0; // the last character outside strings
    for (const char c : json) {
        if (in_string) {
            out += c;
            in_string = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        if (c == '"' && !open.empty() && open.back() == '{' && (last == '{' || last == ','))
            out += "\n" + std::string(2 * open.size(), ' ');
        if (c == '{' || c == '[')
            open.push_back(c);
        else if ((c == '}' || c == ']') && !open.empty())
            open.pop_back();
        in_string = c == '"';
        last = c;
        out += c;
    }
    return out;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines that differ, "-" the expected's and "+" the actual's, each with its line number.
std::string line_diff(const std::string &expected, const std::string &actual) {
    const std::vector<std::string> a = lines_of(expected), b = lines_of(actual);
    // common[i][j]: the longest common run of lines of a from i and b from j.
    std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i, ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out += "-" + std::to_string(i + 1) + ": " + a[i] + "\n";
            ++i;
        } else {
            out += "+" + std::to_string(j + 1) + ": " + b[j] + "\n";
            ++j;
        }
    }
    return out;
}

// Compares with the committed file, or writes it where the build's
// check-golden-reports target asks for that.
void expect_golden(const std::string &name, const std::string &actual) {
    const std::string path = GOLDEN + name;
    if (std::getenv("PSX_GTE_WRITE_GOLDEN") != nullptr) {
        if (!(std::ofstream(path, std::ios::binary) << actual))
            ADD_FAILURE() << "cannot write " << path;
        return;
    }
    const std::string expected = slurp(path);
    if (expected != actual)
        ADD_FAILURE() << "gte-check's report is not " << path << " (-: that file's lines, +: this build's):\n"
                      << line_diff(expected, actual)
                      << "After a deliberate change of the report (a member added to gte-check-report/1 is read as "
                         "optional; one removed or changed makes the format gte-check-report/2: docs/conformance.md): "
                         "cmake --build build/default --target check-golden-reports";
}

TEST(GoldenReports, TextAndJsonOfOneRunAreTheCommittedFiles) {
    const std::string work = std::string(WORK_DIR) + "/golden-" + std::to_string(::getpid());
    ASSERT_EQ(run("rm -rf " + work + " && mkdir " + work).status, 0);
    const Result r = run("cd " + work + " && " + tool(GTE_CHECK) +
                         " --seed 4 --cases 1000 --show 2 --jobs 2 --save findings --json report.json " + adapter(ADAPTER));
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    const std::string json = slurp(work + "/report.json");
    ASSERT_EQ(json.find('\n'), json.size() - 1) << "a report of one line: " << json;
    expect_golden("report.txt", portable(r.out));
    expect_golden("report.json", one_member_a_line(portable(json)));
}

} // namespace
