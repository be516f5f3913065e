// Capture files in the suite's format: the recorded reads become the final
// values, so that a user's own captures (the hardware's, say) replay in any
// runner of the suite.
#include "support/suite.h"

#include "support/command_names.h"

#include <map>

namespace psx::gte_support {
namespace {

// One capture case as its lines came.
struct CaptureCase {
    std::string name;
    std::vector<CaptureLine> writes, reads;
    std::vector<uint32_t> commands;
    // Set when a line breaks the order writes, command, reads; how many lines there are is checked
    // in finish().
    bool other_shape = false;
};

// Registers r[0..63] in order, exactly once each.
bool in_order(const std::vector<CaptureLine> &lines, Registers &values) {
    // With the size fixed at 64 and line r required to hold register r, a gap, repeat or swap
    // fails; `values` may then be partly filled and must not be used.
    if (lines.size() != values.size())
        return false;
    for (size_t r = 0; r < lines.size(); ++r) {
        if (lines[r].reg != static_cast<int>(r))
            return false;
        values[r] = lines[r].value;
    }
    return true;
}

} // namespace

bool suite_from_captures(const std::string &path, std::vector<SuiteFile> &files, long &skipped, std::string &error) {
    std::map<std::string, SuiteFile> by_name;
    skipped = 0;
    CaptureCase current;
    bool open = false;
    // Files the gathered case under its command, or counts it as skipped. It runs when the next
    // test line arrives and once more after the reading, for the last case; clearing `open` keeps
    // a case from being filed twice.
    auto finish = [&] {
        if (!open)
            return;
        open = false;
        Registers initial, final_reads;
        // in_order() also fills the two register sets, which are complete only when every part of
        // this test holds.
        const bool shaped = !current.other_shape && current.commands.size() <= 1 &&
                            in_order(current.writes, initial) && in_order(current.reads, final_reads);
        if (!shaped || (current.commands.size() == 1 && !recognised(current.commands[0]))) {
            ++skipped;
            return;
        }
        const std::string label = " (capture Test " + current.name + ")";
        if (current.commands.empty()) {
            SuiteFile &file = by_name[REGISTERS_FILE];
            // The list of moves is empty: such a case is just the 64 writes and the 64 reads.
            file.cases.push_back(move_case("moves" + label, initial, {}, &final_reads));
        } else {
            const uint32_t word = current.commands[0];
            char text[96];
            psx_gte_disassemble(word, text, sizeof text);
            SuiteFile &file = by_name[command_file_name(word)];
            file.cases.push_back(command_case(text + label, initial, word, &final_reads));
        }
    };
    long bad_line = 0;
    const char *why = nullptr;
    const bool opened = read_capture_file(path, [&](const CaptureLine &line, long number) {
        switch (line.kind) {
        case CaptureLine::bad:
            // Only noted here: the message is built after the reading, and the case in progress is
            // never filed.
            bad_line = number;
            why = line.error;
            return false;
        case CaptureLine::test:
            finish();
            // Lines met before the first test line are dropped here, since `open` was still false
            // for them.
            current = CaptureCase{line.name, {}, {}, {}, false};
            open = true;
            break;
        case CaptureLine::write:
            if (!current.commands.empty() || !current.reads.empty())
                current.other_shape = true; // writes after a read or the command
            current.writes.push_back(line);
            break;
        case CaptureLine::read: current.reads.push_back(line); break;
        case CaptureLine::command:
            if (!current.reads.empty())
                current.other_shape = true;
            current.commands.push_back(line.word);
            break;
        default: break;
        }
        return true;
    });
    if (!opened) {
        error = "cannot read " + path;
        return false;
    }
    if (why != nullptr) {
        error = path + ":" + std::to_string(bad_line) + ": " + why;
        return false;
    }
    finish();
    // Reached only on success, so a failed call leaves the caller's `files` as they were. The map
    // hands its entries over in name order.
    files.clear();
    for (auto &[name, file] : by_name) {
        file.name = name;
        files.push_back(std::move(file));
    }
    return true;
}

} // namespace psx::gte_support
