/*
 * Measures how well the command files of a suite directory exercise each command, and reports it
 * as text. directory_coverage reads the files and has measure tally each one's cases into a
 * CommandCoverage: FLAG bits, clamp sides, divider entries, IR values and input ranges. Those
 * tallies then go to floor_misses, which lists the targets hit too rarely, and to coverage_table,
 * which prints the counts; both also need a CommandReach, which tells what a command can reach.
 * Both judge a count through the same helper, so they agree on what falls short.
 */
#include "support/suite_coverage.h"

#include "support/command_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace psx::gte_support {
namespace {

// An element of a register as the commands read it: (word >> shift) & mask,
// sign-extended when `is_signed`.
struct Element {
    std::string name;
    int reg; // 0-63
    int shift;
    // Has to be a run of ones from bit 0, because `of` derives the sign bit from it.
    uint32_t mask;
    bool is_signed;
    int64_t of(uint32_t word) const {
        const uint32_t v = (word >> shift) & mask;
        if (!is_signed)
            return v;
        // The top bit of the mask. Flipping it and subtracting it extends the sign: for mask
        // 0xFFFF and v 0x8001, sign is 0x8000, the xor gives 1 and the result is -32767. The
        // subtraction is done in 64 bits so that a full 32-bit mask works too.
        const uint32_t sign = (mask >> 1) + 1;
        return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
    }
};

// "RT13RT21" as its two halves' names, "RT13" and "RT21".
std::pair<std::string, std::string> halves_of(const std::string &name) {
    // Skips the first run of letters, then the digits after it; the rest is the second name. For
    // "RT13RT21" that stops at 4. The casts are needed because isalpha and isdigit are undefined
    // for negative char values.
    size_t i = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])))
        ++i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    return {name.substr(0, i), name.substr(i)};
}

// Every register's elements, in register order. Matrix words hold two signed
// halves, VXY and SXY words X and Y; colour words four bytes; the 16-bit
// registers their low half (OTZ, SZ0-SZ3 and H unsigned); the rest a signed word.
std::vector<Element> build_elements() {
    std::vector<Element> out;
    const auto add = [&](const std::string &name, int r, int shift, uint32_t mask, bool is_signed) {
        out.push_back({name, r, shift, mask, is_signed});
    };
    for (int r = 0; r < CAPTURE_REGISTERS; ++r) {
        const std::string name = register_name(r);
        const bool data = r < 32;
        // The number within its half. Data and control registers share these numbers, so each test
        // below has to check `data` as well.
        const int n = r % 32;
        if (data && (n == PSX_GTE_VXY0 || n == PSX_GTE_VXY1 || n == PSX_GTE_VXY2 || (n >= PSX_GTE_SXY0 && n <= PSX_GTE_SXY2))) {
            const std::string suffix = name.substr(3); // "0" of "VXY0"
            add(name.substr(0, 1) + "X" + suffix, r, 0, 0xFFFF, true);
            add(name.substr(0, 1) + "Y" + suffix, r, 16, 0xFFFF, true);
        } else if (data && (n == PSX_GTE_RGBC || (n >= PSX_GTE_RGB0 && n <= PSX_GTE_RGB2))) {
            // RGBC has no number, and its fourth character would wrongly become a suffix. It
            // yields R, G, B and CODE, while RGB0 yields R0, G0, B0 and CD0.
            const std::string suffix = n == PSX_GTE_RGBC ? "" : name.substr(3);
            const char *parts[] = {"R", "G", "B", n == PSX_GTE_RGBC ? "CODE" : "CD"};
            for (int k = 0; k < 4; ++k)
                add(parts[k] + suffix, r, 8 * k, 0xFF, false);
        } else if (data && (n == PSX_GTE_OTZ || (n >= PSX_GTE_SZ0 && n <= PSX_GTE_SZ3))) {
            add(name, r, 0, 0xFFFF, false);
        } else if (data && (n == PSX_GTE_VZ0 || n == PSX_GTE_VZ1 || n == PSX_GTE_VZ2 || (n >= PSX_GTE_IR0 && n <= PSX_GTE_IR3))) {
            add(name, r, 0, 0xFFFF, true);
        } else if (!data && n == PSX_GTE_H) {
            add(name, r, 0, 0xFFFF, false); // the divider takes it unsigned
        } else if (!data && (n == PSX_GTE_RT33 || n == PSX_GTE_L33 || n == PSX_GTE_LB3 || n == PSX_GTE_DQA ||
                             n == PSX_GTE_ZSF3 || n == PSX_GTE_ZSF4)) {
            add(name, r, 0, 0xFFFF, true);
        } else if (!data && (n <= PSX_GTE_RT31RT32 || (n >= PSX_GTE_L11L12 && n <= PSX_GTE_L31L32) ||
                             (n >= PSX_GTE_LR1LR2 && n <= PSX_GTE_LB1LB2))) {
            // The first name belongs to the low half: "RT13RT21" gives RT13 at shift 0 and RT21 at
            // shift 16.
            const auto [low, high] = halves_of(name);
            add(low, r, 0, 0xFFFF, true);
            add(high, r, 16, 0xFFFF, true);
        } else {
            add(name, r, 0, 0xFFFFFFFF, true);
        }
    }
    return out;
}

// Built on first use and then fixed, so that an index into it can also key the parallel vectors in
// measure.
const std::vector<Element> &elements() {
    static const std::vector<Element> all = build_elements();
    return all;
}

// What one file's cases reach.
void measure(const SuiteRead &file, CommandCoverage &c) {
    // Both vectors run parallel to elements(). `seen` marks the elements that have had a value, so
    // that a range starts from its first value and not from 0.
    std::vector<bool> seen(elements().size());
    std::vector<InputRange> ranges(elements().size());
    for (const SuiteCase &k : file.cases) {
        ++c.cases;
        const CaseReach r = case_reach(k.word, k.before, k.final_reads);
        // Counts are kept under the FLAG bit's own number, so the slots below 12 are not touched
        // here.
        for (int bit = 12; bit < 32; ++bit)
            c.flag_set[static_cast<size_t>(bit)] += r.flag >> bit & 1;
        for (size_t s = 0; s < c.sides.size(); ++s)
            c.sides[s] += r.sides >> s & 1;
        c.no_saturation += r.flag == 0;
        for (size_t e = 0; e < c.divider_entries.size(); ++e)
            c.divider_entries[e] += r.divider_entries[e];
        // The tallies above take in every case; those below need the registers as they stood
        // before the command, so a case without them adds nothing there.
        if (!k.has_before)
            continue;
        // The last register, control register 31, is FLAG.
        c.flag_before += k.before[CAPTURE_REGISTERS - 1] != 0;
        c.reads_ir += r.reads_ir;
        // Counted only for words that read IR, which makes `reads_ir` the whole that the shares of
        // negative and wide values are taken from.
        c.negative_ir += r.reads_ir && r.negative_ir;
        c.wide_ir += r.reads_ir && r.wide_ir;
        psx_gte_command_info info;
        psx_gte_describe_command(k.word, &info);
        // One bit per register in the 0-63 numbering, control registers in the upper half: control
        // register 5 is bit 37. The widening must come before the shift, since shifting a 32-bit
        // value by 32 is undefined.
        const uint64_t reads = uint64_t{info.ctrl_reads} << 32 | info.data_reads;
        for (size_t e = 0; e < elements().size(); ++e) {
            const Element &el = elements()[e];
            if ((reads >> el.reg & 1) == 0)
                continue;
            const int64_t v = el.of(k.before[static_cast<size_t>(el.reg)]);
            InputRange &range = ranges[e];
            range.low = seen[e] ? std::min(range.low, v) : v;
            range.high = seen[e] ? std::max(range.high, v) : v;
            range.negative += v < 0;
            seen[e] = true;
        }
    }
    // Only elements that some case read are reported, in register order.
    for (size_t e = 0; e < elements().size(); ++e)
        if (seen[e]) {
            ranges[e].name = elements()[e].name;
            c.inputs.push_back(ranges[e]);
        }
}

// FLAG bit names as the table's columns: "MAC1_POS" as "MAC1+", "COLOR_R_SAT" as "R".
std::string column_name(int bit) {
    std::string name = psx_gte_flag_bit_name(static_cast<unsigned>(bit));
    // The pairs apply in turn, each to the first match only: "COLOR_R_SAT" loses "_SAT", then
    // "COLOR_", and leaves "R".
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"_POS", "+"}, {"_NEG", "-"}, {"_SAT", ""},
                                   {"COLOR_", ""}, {"_OVERFLOW", ""}, {"ERROR", "ERR"}, {"SZ_OTZ", "SZOTZ"}})
        if (const size_t at = name.find(from); at != std::string::npos)
            name.replace(at, from.size(), to);
    return name;
}

std::string command_of(const CommandCoverage &c) { return c.recognised ? mnemonic(c.opcode) : "none"; }

// The values pass through C varargs, so strings must come as c_str() and each type must match its
// conversion. Text beyond 255 characters is cut.
void append(std::string &out, const char *format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
}

double percent(long part, long whole) { return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0; }

// The floor is a fraction of the cases that count for the target. With a floor of 1 % and 250
// cases the bound is 2.5, so 2 hits miss and 3 pass; a count equal to the bound passes, and so
// does 0 of 0.
bool missed(const CommandCoverage &c, const Target &t) {
    return static_cast<double>(c.hits(t)) < t.floor() * static_cast<double>(c.counted(t));
}

} // namespace

// What `index` means depends on the kind: a FLAG bit, a clamp side or a divider entry. The kinds
// without an index ignore it.
long CommandCoverage::hits(const Target &t) const {
    switch (t.kind) {
    case Target::flag_set: return flag_set[static_cast<size_t>(t.index)];
    case Target::flag_clear: return cases - flag_set[static_cast<size_t>(t.index)];
    case Target::clamp_side: return sides[static_cast<size_t>(t.index)];
    case Target::ir_negative: return negative_ir;
    case Target::ir_wide: return wide_ir;
    case Target::divider_entry: return divider_entries[static_cast<size_t>(t.index)];
    default: return no_saturation;
    }
}

// Absent files and files of another kind are passed over, but one that cannot be read, or whose
// cases belong to another command, ends the whole call with `error` set. `out` then still holds
// the files measured before it.
bool directory_coverage(const std::string &dir, uint64_t limit, std::vector<CommandCoverage> &out, int &format,
                        std::string &error) {
    out.clear();
    format = 0;
    std::vector<std::pair<uint32_t, std::string>> files; // opcode (64: the unrecognised ones), name
    for (const uint32_t op : RECOGNISED_OPCODES)
        files.emplace_back(op, command_file_name(op));
    // OPCODES lies just past the real opcodes, so it marks this file in the tests below and never
    // reaches mnemonic.
    files.emplace_back(OPCODES, "unrecognised.json.gz");
    for (const auto &[op, name] : files) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        if (!std::filesystem::exists(path))
            continue;
        SuiteRead file;
        if (!read_suite_file(path.string(), limit, file, error))
            return false;
        if (file.kind != SuiteRead::command)
            continue;
        const std::string command = op < static_cast<uint32_t>(OPCODES) ? mnemonic(op) : "UNRECOGNISED";
        // Without this check a renamed file would be tallied under the wrong opcode and judged by
        // that command's floors.
        if (file.command_name != command) {
            error = path.string() + ": its cases are of " + file.command_name + ", not of the command its name gives";
            return false;
        }
        format = file.format;
        CommandCoverage c;
        c.file = name;
        c.opcode = op;
        c.recognised = op < static_cast<uint32_t>(OPCODES);
        measure(file, c);
        out.push_back(std::move(c));
    }
    // Finding nothing is an error, so that a mistyped directory does not pass for one without
    // misses.
    if (out.empty()) {
        error = dir + ": no command file of the suite (RTPS.json.gz ...)";
        return false;
    }
    return true;
}

std::vector<std::string> floor_misses(const CommandCoverage &c, const CommandReach &reach) {
    std::vector<std::string> out;
    if (!c.recognised)
        return out;
    std::string entries; // the divider's seed entries short of their floor, in runs: "2-6, 8"
    int short_entries = 0, run_start = -1;
    double entry_floor = 0;
    // Joining divider entries into runs relies on targets_of giving them in ascending order up to
    // DIVIDER_ENTRIES - 1, where an open run is closed.
    for (const Target &t : targets_of(c.opcode, reach)) {
        const bool miss = missed(c, t);
        if (t.kind == Target::divider_entry) {
            entry_floor = t.floor();
            if (miss && run_start < 0)
                run_start = t.index;
            const bool run_ends = run_start >= 0 && (!miss || t.index == DIVIDER_ENTRIES - 1);
            if (run_ends) {
                // A run closed by a passing entry ends one before it; one still missing at the
                // final entry includes it. If 2 to 6 miss and 7 passes, `last` is 6, the text
                // gains "2-6" and the count 5.
                const int last = miss ? t.index : t.index - 1;
                entries += (entries.empty() ? "" : ", ") + std::to_string(run_start) +
                           (last > run_start ? "-" + std::to_string(last) : "");
                short_entries += last - run_start + 1;
                run_start = -1;
            }
            continue;
        }
        if (!miss)
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "%s: %s in %ld of %ld cases (%.2f %%), floor %g %%", command_of(c).c_str(),
                      t.name().c_str(), c.hits(t), c.counted(t), percent(c.hits(t), c.counted(t)), 100 * t.floor());
        out.push_back(line);
    }
    if (short_entries > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: %d of the divider's %d seed entries in fewer cases than their floor (%g %%): ",
                      command_of(c).c_str(), short_entries, DIVIDER_ENTRIES, 100 * entry_floor);
        // The list of runs is joined on afterwards because its length has no fixed bound and could
        // overflow `line`.
        out.push_back(line + entries);
    }
    return out;
}

std::string coverage_table(const std::vector<CommandCoverage> &files, const std::map<uint32_t, CommandReach> &reach) {
    const auto reach_of = [&](const CommandCoverage &c) {
        const auto found = reach.find(c.opcode);
        // A command without an entry in `reach` gets an empty one, so its cells depend on the
        // counts alone.
        return c.recognised && found != reach.end() ? found->second : CommandReach{};
    };
    std::string out = "FLAG bits: the cases that set each bit (the others clear it); '.' a bit the command never\n"
                      "sets, '!' a count under its floor (set or clear in fewer than 1 % of the cases)\n";
    append(out, "%-7s %5s", "command", "cases");
    for (int bit = 31; bit >= 12; --bit)
        append(out, " %5s", column_name(bit).c_str());
    out += "\n";
    for (const CommandCoverage &c : files) {
        append(out, "%-7s %5ld", command_of(c).c_str(), c.cases);
        const CommandReach r = reach_of(c);
        for (int bit = 31; bit >= 12; --bit) {
            const long set = c.flag_set[static_cast<size_t>(bit)];
            // A bit outside the reach that was set all the same shows its count, not a dot. Both
            // forms are six characters wide, to stay under the headings.
            if ((r.flags >> bit & 1) == 0 && set == 0) {
                out += "     .";
                continue;
            }
            // A bit set almost always falls short too: set in 995 of 1000 cases, it is clear in
            // only 5, under the 10 that 1 % asks for.
            const bool short_of = missed(c, {Target::flag_set, bit}) || missed(c, {Target::flag_clear, bit});
            append(out, " %4ld%c", set, short_of ? '!' : ' ');
        }
        out += "\n";
    }

    out += "\nClamps: the cases whose result ends at the lower bound (lm=0; lm=1: 0) with its FLAG bit,\n"
           "at the upper bound with it, or strictly inside; '!' under 1 % of the cases, '.' never reached\n";
    append(out, "%-7s %-5s %9s %9s %9s %9s\n", "command", "clamp", "low", "low lm=1", "high", "in range");
    for (const CommandCoverage &c : files) {
        const CommandReach r = reach_of(c);
        for (int k = 0; k < static_cast<int>(all_clamps().size()); ++k) {
            // A clamp gets a row if at least one of its sides can be reached or was.
            bool any = false;
            for (int side = 0; side < CLAMP_SIDES; ++side)
                any |= (r.sides >> side_bit(k, side) & 1) != 0 || c.sides[static_cast<size_t>(side_bit(k, side))] > 0;
            if (!any)
                continue;
            append(out, "%-7s %-5s", command_of(c).c_str(), all_clamps()[static_cast<size_t>(k)].name);
            // The sides must be numbered in the order of the headings above: low, low with lm=1,
            // high, in range.
            for (int side = 0; side < CLAMP_SIDES; ++side) {
                const int bit = side_bit(k, side);
                const long n = c.sides[static_cast<size_t>(bit)];
                if ((r.sides >> bit & 1) == 0 && n == 0)
                    append(out, " %9s", ".");
                else
                    append(out, " %8ld%c", n, missed(c, {Target::clamp_side, bit}) ? '!' : ' ');
            }
            out += "\n";
        }
    }

    out += "\nIR1-IR3 before the command, in the cases of the words that read them (floors: negative 25 %,\n"
           "beyond -0x1000..0x1000 10 %); RTPS and RTPT: the cases that saturate nothing (FLAG 0; floor 10 %),\n"
           "and how many of the divider's 257 seed entries their divisions with a quotient of 1.0 to 2.0 start\n"
           "from, the fewest cases of one (floor 0.05 % of the cases each)\n";
    append(out, "%-7s %9s %17s %17s %17s  %s\n", "command", "read IR", "negative", "beyond 0x1000", "FLAG 0",
           "seed entries");
    for (const CommandCoverage &c : files) {
        const bool rtp = c.recognised && (c.opcode == PSX_GTE_OP_RTPS || c.opcode == PSX_GTE_OP_RTPT);
        if (c.reads_ir == 0 && !rtp)
            continue;
        if (c.reads_ir > 0)
            append(out, "%-7s %9ld %8ld (%5.1f %%) %8ld (%5.1f %%)", command_of(c).c_str(), c.reads_ir, c.negative_ir,
                   percent(c.negative_ir, c.reads_ir), c.wide_ir, percent(c.wide_ir, c.reads_ir));
        else
            append(out, "%-7s %9s %17s %17s", command_of(c).c_str(), "-", "-", "-");
        if (rtp) {
            // Entries that at least one case used. While this is below DIVIDER_ENTRIES, the
            // "fewest" figure is 0.
            const long used = std::count_if(c.divider_entries.begin(), c.divider_entries.end(), [](long n) { return n > 0; });
            append(out, " %8ld (%5.1f %%)  %ld of %d, fewest %ld cases", c.no_saturation,
                   percent(c.no_saturation, c.cases), used, DIVIDER_ENTRIES,
                   *std::min_element(c.divider_entries.begin(), c.divider_entries.end()));
        }
        out += "\n";
    }

    out += "\nInputs: the range each element a command reads starts from (lowest..highest, the share below 0)\n";
    for (const CommandCoverage &c : files) {
        std::string line = command_of(c) + ":";
        // No inputs were gathered for these words, so the line tells instead how often FLAG held
        // something for the command to clear or keep.
        if (!c.recognised) {
            append(line, " reads nothing; FLAG non-zero before %ld of %ld cases", c.flag_before, c.cases);
            out += line + "\n";
            continue;
        }
        for (const InputRange &in : c.inputs) {
            char item[96];
            std::snprintf(item, sizeof item, " %s %lld..%lld (%.0f %%)", in.name.c_str(), static_cast<long long>(in.low),
                          static_cast<long long>(in.high), percent(in.negative, c.cases));
            // Wraps before an item that would take the line past 100 characters. Each item brings
            // its own leading space, so the indent needs no separator.
            if (line.size() + std::strlen(item) > 100) {
                out += line + "\n";
                line = "       ";
            }
            line += item;
        }
        out += line + "\n";
    }
    // No line ends in spaces (the columns' room for '!').
    for (size_t at; (at = out.find(" \n")) != std::string::npos;)
        out.erase(at, 1);
    return out;
}

} // namespace psx::gte_support
