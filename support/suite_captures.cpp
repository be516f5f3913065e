// Capture files in the suite's format: the recorded reads become the final
// values, so that a user's own captures (the hardware's, say) replay in any
// runner of the suite.
#include "support/suite.h"

#include "support/capture_cases.h"
#include "support/command_names.h"

#include <map>

namespace psx::gte_support {
namespace {

// Registers r[0..63] in order, exactly once each, from the steps of one kind.
bool in_order(const std::vector<CaptureLine> &steps, CaptureLine::Kind kind, Registers &values) {
    size_t r = 0;
    for (const CaptureLine &s : steps) {
        if (s.kind != kind)
            continue;
        if (r == values.size() || s.reg != static_cast<int>(r))
            return false;
        values[r++] = s.value;
    }
    return r == values.size();
}

// Its writes, then at most one command, then its reads.
bool plain_shape(const std::vector<CaptureLine> &steps, std::vector<uint32_t> &commands) {
    int stage = 0; // 0 writes, 1 after the command, 2 reads
    for (const CaptureLine &s : steps) {
        const int at = s.kind == CaptureLine::write ? 0 : s.kind == CaptureLine::command ? 1 : 2;
        if (at < stage || (at == 1 && !commands.empty()))
            return false;
        stage = at;
        if (at == 1)
            commands.push_back(s.word);
    }
    return true;
}

} // namespace

bool suite_from_captures(const std::string &path, uint64_t limit, std::vector<SuiteFile> &files, long &skipped,
                         std::vector<std::string> &damaged, long &damaged_cases, std::string &error) {
    std::map<std::string, SuiteFile> by_name;
    skipped = damaged_cases = 0;
    damaged.clear();
    const auto take = [&](const CapturedCase &c) {
        if (c.damaged()) {
            damaged.push_back(c.where() + ": " + c.damage);
            damaged_cases += c.counts;
            return true;
        }
        Registers initial, final_reads;
        std::vector<uint32_t> commands;
        const bool shaped = plain_shape(c.steps, commands) && in_order(c.steps, CaptureLine::write, initial) &&
                            in_order(c.steps, CaptureLine::read, final_reads);
        if (!shaped || (commands.size() == 1 && !recognised(commands[0]))) {
            ++skipped;
            return true;
        }
        const std::string label = " (capture Test " + c.name + ")";
        if (commands.empty()) {
            by_name[REGISTERS_FILE].cases.push_back(move_case("moves" + label, initial, {}, &final_reads));
        } else {
            char text[96];
            psx_gte_disassemble(commands[0], text, sizeof text);
            by_name[command_file_name(commands[0])].cases.push_back(command_case(text + label, initial, commands[0], &final_reads));
        }
        return true;
    };
    if (!read_capture_cases(path, limit, take, error))
        return false;
    files.clear();
    for (auto &[name, file] : by_name) {
        file.name = name;
        files.push_back(std::move(file));
    }
    return true;
}

} // namespace psx::gte_support
