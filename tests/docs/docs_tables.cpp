// gte_docs_tables: the generated parts of docs/commands.md and docs/accuracy.md
// (each between "<!-- generated: KEY -->" and "<!-- end generated -->"):
// every command's opcode, cycles, fields and registers from the module's
// command facts, and what the hardware captures confirm of it from the
// evidence map. --check says which parts differ from what they would be now
// (exit 1); --write writes them.
//
//   gte_docs_tables --check|--write PROJECT_DIR CAPTURES
#include "support/command_names.h"
#include "support/edge_random.h"
#include "support/evidence_map.h"
#include "support/input_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace psx::gte_support;

namespace {

// The wanted list the docs give the size of: gte-evidence --wanted's defaults.
constexpr int PER_ROW = EVIDENCE_DEFAULT_PER_ROW;
// Goes to wanted_cases for the summary block. The size of the wanted list and the behaviours
// without an input come from that call, so changing the seed can change the text --check compares.
constexpr uint64_t WANTED_SEED = 1;
// Text for the docs alone: the captures are read from the path in argv[3], so the docs come out
// the same wherever that file lies.
const char *const CAPTURES_NAME = "../shared/hw/gte-captures.log"; // as the docs name it

// A zero is spelt out so that it stands apart from the blank cell kind_table leaves for a pair
// that has no row.
std::string cases_text(long n) { return n == 0 ? "none" : std::to_string(n); }

// A command's section of commands.md: its mnemonic in lower case.
std::string anchor_of(std::string mnemonic) {
    // std::tolower is undefined for a negative char, hence the step through unsigned char.
    for (char &c : mnemonic)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mnemonic;
}

psx_gte_command_info describe(uint32_t word) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    return info;
}

// The registers of `regs` (bits 0-31 data, 32-63 control) a word reads, by
// name, each with the parts it reads when not all; and those it only moves
// along a FIFO.
struct Reads {
    // A register lands in one of the two lists: in operands when the word reads at least one of
    // its elements, in moved when its bit is set but none of its elements is read.
    std::string operands, moved;
};
// Works from two sources: the mask says which registers count as read, element_read says which
// parts of them the word uses. The mask alone would also list registers that are merely pushed
// along.
Reads reads_of(uint32_t word, uint64_t regs) {
    Reads out;
    for (int r = 0; r < 64; ++r) {
        if ((regs >> r & 1) == 0)
            continue;
        std::vector<std::string> used;
        const std::vector<Element> elements = register_elements(r);
        const std::string name = register_name(r);
        // rfind with position 0 is a prefix test. For register "RGBC" and element "RGBC red" the
        // prefix "RGBC " matches and substr(5) leaves "red"; an element named otherwise keeps its
        // whole name.
        for (const Element &e : elements)
            if (element_read(word, e)) // "RGBC red" is "red" beside RGBC
                used.push_back(e.name.rfind(name + " ", 0) == 0 ? e.name.substr(name.size() + 1) : e.name);
        std::string &list = used.empty() ? out.moved : out.operands;
        list += list.empty() ? "" : ", ";
        list += name;
        // Parts are named when some but not all are read: one element read out of several gives
        // "RGBC (red only)", all of them plain "RGBC". A moved register has no used parts and gets
        // no brackets.
        if (!used.empty() && used.size() < elements.size()) {
            list += " (";
            for (size_t i = 0; i < used.size(); ++i)
                list += (i == 0 ? "" : ", ") + used[i];
            list += " only)";
        }
    }
    return out;
}

uint64_t read_mask(uint32_t word) {
    const psx_gte_command_info info = describe(word);
    // The control mask is widened to 64 bits before the shift, since shifting a 32-bit value by 32
    // is undefined. Data registers keep bits 0-31 and control registers take 32-63, the layout
    // reads_of and names expect.
    return info.data_reads | uint64_t{info.ctrl_reads} << 32;
}

std::string names(uint64_t regs) {
    std::string out;
    for (int r = 0; r < 64; ++r)
        if ((regs >> r & 1) != 0)
            out += (out.empty() ? "" : ", ") + std::string(register_name(r));
    return out;
}

// Takes the fields mask of a command's description and names the bits set in it, in the fixed
// order below, so the same mask gives the same text.
std::string fields_text(uint32_t fields) {
    std::string out;
    struct Named {
        uint32_t mask;
        const char *text;
    };
    for (const Named f : {Named{PSX_GTE_SF_MASK, "sf (bit 19)"}, Named{PSX_GTE_LM_MASK, "lm (bit 10)"},
                          Named{PSX_GTE_MX_MASK, "mx (bits 17-18)"}, Named{PSX_GTE_V_MASK, "v (bits 15-16)"},
                          Named{PSX_GTE_CV_MASK, "cv (bits 13-14)"}})
        if ((fields & f.mask) != 0)
            out += (out.empty() ? "" : ", ") + std::string(f.text);
    return out.empty() ? "none (sf and lm change nothing)" : out;
}

// MVMVA's operands: the registers every word with this value of the field reads.
std::string mvmva_operands(int shift, const char *const *names_of_values, const char *field) {
    // The three two-bit fields are handled as one six-bit number that starts at PSX_GTE_CV_SHIFT:
    // cv at shift 0, v at 2, mx at 4. For each value of the chosen field, the read masks of all
    // settings of the other two are intersected, which leaves the registers that depend on this
    // value alone.
    std::string out;
    for (uint32_t value = 0; value < 4; ++value) {
        // Starts with all bits set, the neutral value for the intersection below.
        uint64_t common = ~uint64_t{0};
        uint32_t example = 0;
        for (uint32_t other = 0; other < 64; ++other) {
            // Puts value in the chosen field and keeps the rest of other. With shift 2, value 3
            // and other 0b010001 the result is 0b011101. As other also counts through the field
            // being replaced, each setting comes up four times, which does not change the
            // intersection.
            const uint32_t fields = (other & ~(3u << shift)) | value << shift;
            example = PSX_GTE_OP_MVMVA | fields << PSX_GTE_CV_SHIFT;
            common &= read_mask(example);
        }
        // example is now the word of the last pass, other = 63, with both other fields at 3; for
        // shift 4 and value 0 its fields are 0b001111. The registers come from the intersection,
        // but which of their parts are read is asked of this one word.
        const Reads r = reads_of(example, common);
        out += std::string("\n  - ") + field + "=" + std::to_string(value) + " (" + names_of_values[value] +
               "): " + (r.operands.empty() ? "nothing" : r.operands);
    }
    return out;
}

uint32_t read_data(const psx_gte_state &s, int r) { return psx_gte_read_data(&s, r); }

// The data registers outside a command's write mask whose reads it changes
// (SXYP, IRGB, ORGB read other registers), each with the written registers
// its read follows, "IRGB (made from IR1, IR2, IR3)": found by running the command
// on seeded records and by changing one written register at a time.
std::string reads_changed(uint32_t word, uint32_t data_writes) {
    // Seeding with the command word makes the records, and so the generated text, the same on each
    // run. Both searches below draw from this one generator in turn, so changing the order or
    // number of draws changes the records that follow.
    EdgeRandom rng(word);
    std::string out;
    for (int r = 0; r < 32; ++r) {
        if ((data_writes >> r & 1) != 0)
            continue;
        bool changed = false;
        // Stops at the first record on which the command changes what register r reads as. One hit
        // is proof; 64 records without one leave the register out of the list.
        for (int i = 0; i < 64 && !changed; ++i) {
            psx_gte_state s = rng.record();
            const uint32_t before = read_data(s, r);
            psx_gte_command(&s, word);
            changed = read_data(s, r) != before;
        }
        if (!changed)
            continue;
        std::string from;
        // The second search finds the source of the change. The command is not run here: a single
        // written register is altered in a fresh record, and r follows it if its read differs.
        for (int w = 0; w < 32; ++w) {
            bool follows = false;
            // The mask test sits in the loop condition, so a register the command does not write
            // draws no records.
            for (int i = 0; i < 64 && !follows && (data_writes >> w & 1) != 0; ++i) {
                psx_gte_state s = rng.record();
                const uint32_t before = read_data(s, r);
                // Stores into the state directly instead of through psx_gte_write_data, so that no
                // side effect of a register write can be taken for a dependence of the read.
                s.data[w] = static_cast<int32_t>(rng.word());
                follows = read_data(s, r) != before;
            }
            if (follows)
                from += (from.empty() ? "" : ", ") + std::string(register_name(w));
        }
        out += (out.empty() ? "" : ", ") + std::string(register_name(r)) + " (made from " + from + ")";
    }
    return out;
}

std::string facts_block(uint32_t op) {
    const psx_gte_command_info info = describe(op);
    // Room for the longest case: all five field texts joined take 74 characters and the rest of
    // the line at most about 54. snprintf would cut a longer line short without an error.
    char head[160];
    std::snprintf(head, sizeof head, "- **opcode** 0x%02X, **cycles** %u, **fields** %s\n", op, info.cycles,
                  fields_text(info.fields).c_str());
    std::string out = head;
    // MVMVA's operands depend on its fields, so one list for the bare opcode would describe a
    // single setting. The names are indexed by field value, and the shifts 4, 2 and 0 must match
    // the field positions mvmva_operands assumes.
    if (op == PSX_GTE_OP_MVMVA) {
        static const char *const mx[] = {"RT", "LLM", "LCM", "RESERVED"}, *const v[] = {"V0", "V1", "V2", "IR"},
                                 *const cv[] = {"TR", "BK", "FC", "NONE"};
        out += "- **reads**, by its fields:" + mvmva_operands(4, mx, "mx") + mvmva_operands(2, v, "v") +
               mvmva_operands(0, cv, "cv") + "\n";
    } else {
        const Reads r = reads_of(op, read_mask(op));
        out += "- **reads** " + r.operands + "\n";
        if (!r.moved.empty())
            out += "- **pushes along, reading nothing else of them** " + r.moved + "\n";
    }
    out += "- **writes** " + names(info.data_writes | uint64_t{info.ctrl_writes} << 32) + "\n";
    // The write mask misses registers whose reads are made from others, so these are found by
    // experiment and get a line of their own, if there are any.
    const std::string follow = reads_changed(op, info.data_writes);
    if (!follow.empty())
        out += "- **also changes the reads of** " + follow + "\n";
    return out;
}

// The rows of one kind as a table: subjects down, labels across.
std::string kind_table(const std::vector<EvidenceRow> &rows, const std::vector<long> &counts, EvidenceRow::Kind kind,
                       bool labelled, const char *corner) {
    // rows and counts run in parallel: counts[i] is the number of cases for rows[i]. Subjects and
    // labels keep the order in which they first appear, and cell joins the two.
    std::vector<std::string> subjects, labels;
    std::map<std::pair<std::string, std::string>, long> cell;
    std::map<std::string, InputClass> input_class; // an input row's label: its class, whose order the columns keep
    for (size_t i = 0; i < rows.size(); ++i) {
        // labelled matters for the fields kind alone, whose rows are split over two tables: false
        // takes the rows without a label, true those with one. For other kinds it is ignored.
        if (rows[i].kind != kind || (kind == EvidenceRow::fields && rows[i].label.empty() == labelled))
            continue;
        const std::string label = rows[i].label.empty() ? "hardware cases" : rows[i].label;
        if (std::find(subjects.begin(), subjects.end(), rows[i].subject) == subjects.end())
            subjects.push_back(rows[i].subject);
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(label);
        cell[{rows[i].subject, label}] = counts[i];
        input_class[label] = rows[i].input_class;
    }
    // The sort is stable, so labels of the same input class stay in the order of their first
    // appearance.
    if (kind == EvidenceRow::input) // the same columns in the same order in every table, whichever input comes first
        std::stable_sort(labels.begin(), labels.end(), [&](const std::string &a, const std::string &b) {
            return input_class[a] < input_class[b];
        });
    // No rows give no text at all, not even a header, so evidence_block can append each kind
    // without asking whether the command has it.
    if (subjects.empty())
        return "";
    std::string out = std::string("\n| ") + corner;
    for (const std::string &l : labels)
        out += " | " + l;
    out += " |\n|---";
    for (size_t i = 0; i < labels.size(); ++i)
        out += "|--:";
    out += "|\n";
    for (const std::string &s : subjects) {
        out += "| " + s;
        for (const std::string &l : labels) {
            // Looks up with find because operator[] would insert a zero, and a pair without a row
            // would then read "none" instead of staying blank.
            const auto at = cell.find({s, l});
            out += " | " + (at == cell.end() ? std::string("") : cases_text(at->second));
        }
        out += " |\n";
    }
    return out;
}

std::string evidence_block(uint32_t op, const EvidenceMap &map) {
    // The opcode selects the rows and the counts alike; kind_table relies on the two having the
    // same order.
    const std::vector<EvidenceRow> &rows = evidence_rows(op);
    const std::vector<long> &counts = map.counts[op];
    const EvidenceTally t = tally(counts, PER_ROW);
    // The empty line after the summary tag is needed: Markdown takes up again after an HTML block
    // at a blank line, and without it the tables would show as raw text.
    std::string out = "<details><summary>What the hardware confirms: " + std::to_string(rows.size()) +
                      " behaviours, " + std::to_string(t.enough) + " seen in " + std::to_string(PER_ROW) +
                      " hardware cases or more, " + std::to_string(t.some) + " in 1-" + std::to_string(PER_ROW - 1) +
                      ", " + std::to_string(t.none) + " in none</summary>\n\n";
    out += "`gte-evidence " + std::string(CAPTURES_NAME) + "`: of the " + std::to_string(map.runs[op]) + " " +
           mnemonic(op) +
           " captures, how many exercise each behaviour. *none*: no hardware case; the model follows the "
           "rules above. A result *at low bound* or *at high bound* lies exactly on the bound with its FLAG bit "
           "clear (*lm=1*: IR1-IR3's lower bound with lm, 0). An input *at a bound* holds the least or greatest "
           "value it can (-0x8000 or 0x7FFF for a signed 16-bit one).\n";
    out += kind_table(rows, counts, EvidenceRow::fields, false, "sf, lm");
    out += kind_table(rows, counts, EvidenceRow::fields, true, "mx, v");
    out += kind_table(rows, counts, EvidenceRow::flag, true, "FLAG bit");
    out += kind_table(rows, counts, EvidenceRow::clamp, true, "result");
    out += kind_table(rows, counts, EvidenceRow::rule, true, "rule");
    out += kind_table(rows, counts, EvidenceRow::input, true, "input");
    return out + "\n</details>\n";
}

std::string index_block() {
    std::string out = "| command | opcode | cycles | fields |\n|---|--:|--:|---|\n";
    for (const uint32_t op : RECOGNISED_OPCODES) {
        const psx_gte_command_info info = describe(op);
        char line[200];
        // The temporary strings behind both c_str() calls live until the end of this statement, so
        // the pointers are valid during the call. The link leads to the command's section within
        // the same document.
        std::snprintf(line, sizeof line, "| [%s](#%s) | 0x%02X | %u | %s |\n", info.mnemonic,
                      anchor_of(info.mnemonic).c_str(), op,
                      info.cycles, fields_text(info.fields).c_str());
        out += line;
    }
    return out;
}

// The 64 registers by number: data 0-31 (MTC2/MFC2), control 0-31 (CTC2/CFC2).
std::string registers_block() {
    std::string out = "| number | data register | control register |\n|--:|---|---|\n";
    for (int r = 0; r < 32; ++r)
        out += "| " + std::to_string(r) + " | " + psx_gte_data_register_name(r) + " | " +
               psx_gte_control_register_name(r) + " |\n";
    return out;
}

// "A, B and C".
std::string listed(const std::vector<std::string> &names) {
    std::string out;
    // The separator goes before each name but the first, and is " and " before the last: two names
    // give "A and B", one gives "A", none an empty string.
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

// The behaviours the search found no input for: the exact high bounds, which
// no input can reach (tests/evidence shows it of each command named), and the
// rest, which inputs can reach.
std::string not_found_text(const std::vector<std::string> &unreached) {
    // highs counts behaviours while high and low hold command names without repeats, so two
    // high-bound rows of SQR add 2 to the count and one name to the text.
    std::vector<std::string> high, low; // the commands, in the list's order
    long highs = 0;
    for (const std::string &row : unreached) {
        // " at high bound" is 14 characters long; the size test comes first because the
        // subtraction would wrap around on a shorter row.
        const bool is_high = row.size() >= 14 && row.compare(row.size() - 14, 14, " at high bound") == 0;
        std::vector<std::string> &names = is_high ? high : low;
        highs += is_high;
        const std::string name = row.substr(0, row.find(' '));
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // The explanation in the text below covers these four commands. Any other name among the high
    // bounds throws, and main then exits with 1 before a document is touched, so the docs cannot
    // claim more than has been argued.
    const std::vector<std::string> unreachable = {"SQR", "CC", "NCCS", "NCCT"};
    for (const std::string &name : high)
        if (std::find(unreachable.begin(), unreachable.end(), name) == unreachable.end())
            throw std::runtime_error("no input found for a high bound of " + name +
                                     ", which tests/evidence does not show unreachable: say why in docs_tables.cpp");
    // Puts the names in the order of the list above, so the sentence does not depend on the order
    // in which the search reports them. The check before it ensures that each name is found there.
    std::sort(high.begin(), high.end(), [&](const std::string &a, const std::string &b) {
        return std::find(unreachable.begin(), unreachable.end(), a) < std::find(unreachable.begin(), unreachable.end(), b);
    });
    const long lows = static_cast<long>(unreached.size()) - highs;
    std::string out = "for " + std::to_string(unreached.size()) + " behaviours the search found no input.";
    if (highs != 0)
        out += " " + std::to_string(highs) + " of them cannot occur: the exact high bounds of " + listed(high) +
               " (no square, nor a square shifted right by 12, is 0x7FFF; a colour byte × IR × 16 is a multiple of 16, "
               "or at most 0x7F7F with sf = 1).";
    // The remainder is whatever lacks the high-bound ending, and the sentence calls all of it low
    // bounds at lm = 0. A new kind of behaviour in the unreached list needs wording of its own.
    if (lows != 0)
        out += std::string(highs != 0 ? " The other " : " ") + std::to_string(lows) + ", the low bounds of " + listed(low) +
               " at lm = 0, can occur but were not found.";
    return out;
}

std::string summary_block(const EvidenceMap &map, const WantedList &wanted) {
    std::string out = "| command | hardware cases | behaviours | seen in " + std::to_string(PER_ROW) +
                      " cases or more | in 1-" + std::to_string(PER_ROW - 1) +
                      " | in none | no input found |\n|---|--:|--:|--:|--:|--:|--:|\n";
    long runs = 0, rows = 0, not_found = 0;
    EvidenceTally all;
    for (const uint32_t op : RECOGNISED_OPCODES) {
        const EvidenceTally t = tally(map.counts[op], PER_ROW);
        const std::string name = mnemonic(op), anchor = "commands.md#" + anchor_of(name);
        // Counts the unreached rows that begin with this command's name. Position 0 keeps a row of
        // NCCS from counting for CC, and the space keeps a longer name with the same start out.
        const auto none_found = std::count_if(wanted.unreached.begin(), wanted.unreached.end(),
                                              [&](const std::string &row) { return row.rfind(name + " ", 0) == 0; });
        out += "| [" + name + "](" + anchor + ") | " + std::to_string(map.runs[op]) + " | " +
               std::to_string(map.counts[op].size()) + " | " + std::to_string(t.enough) + " | " +
               std::to_string(t.some) + " | " + std::to_string(t.none) + " | " + std::to_string(none_found) + " |\n";
        runs += map.runs[op];
        rows += static_cast<long>(map.counts[op].size());
        not_found += none_found;
        all.enough += t.enough;
        all.some += t.some;
        all.none += t.none;
    }
    // The totals are summed over RECOGNISED_OPCODES, but the 22 is plain text and must be changed
    // along with that list.
    out += "| all 22 | " + std::to_string(runs) + " | " + std::to_string(rows) + " | " + std::to_string(all.enough) + " | " +
           std::to_string(all.some) + " | " + std::to_string(all.none) + " | " + std::to_string(not_found) + " |\n";
    out += "\n`gte-evidence --wanted " + std::string(CAPTURES_NAME) + "` lists " +
           std::to_string(static_cast<long>(wanted.cases.size())) + " inputs that would bring every behaviour to " +
           std::to_string(PER_ROW) + " hardware cases: [hardware/wanted-captures.log](hardware/wanted-captures.log)";
    out += not_found == 0 ? ".\n" : "; " + not_found_text(wanted.unreached) + "\n";
    return out;
}

// OPEN_END takes in the newline, so a block starts on its own line. Blocks end with a newline
// themselves, which keeps the closing marker at the start of a line.
constexpr const char *OPEN = "<!-- generated: ", *OPEN_END = " -->\n", *CLOSE = "<!-- end generated -->";

// `doc` with each generated part replaced by blocks[key]; false with `error`
// for a key without a block or a part left open.
bool splice(const std::string &doc, const std::map<std::string, std::string> &blocks, std::string &out,
            std::set<std::string> &found, std::string &error) {
    // at marks how far doc has been copied. A part already up to date is replaced by equal text,
    // so splicing an up-to-date document gives it back unchanged, which is what main's comparison
    // relies on.
    size_t at = 0;
    out.clear();
    for (size_t open; (open = doc.find(OPEN, at)) != std::string::npos;) {
        const size_t key_at = open + std::strlen(OPEN), key_end = doc.find(OPEN_END, key_at);
        const size_t close = doc.find(CLOSE, key_at);
        // A closing marker before the end of the key means that the opening marker itself was not
        // finished, and the key would otherwise swallow text beyond it.
        if (key_end == std::string::npos || close == std::string::npos || close < key_end) {
            error = "a generated part without its end";
            return false;
        }
        const std::string key = doc.substr(key_at, key_end - key_at);
        const auto block = blocks.find(key);
        if (block == blocks.end()) {
            error = "no generated part is called \"" + key + "\"";
            return false;
        }
        // found is added to and not cleared, so that it gathers the keys of both documents for
        // main's last check.
        found.insert(key);
        // Copies the text up to and including the opening marker, then the new block. Moving at to
        // the closing marker skips the old contents and leaves the marker to be copied with the
        // next stretch.
        out += doc.substr(at, key_end + std::strlen(OPEN_END) - at) + block->second;
        at = close;
    }
    out += doc.substr(at);
    return true;
}

bool read_file(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    // Tests the file stream, not the string stream: inserting an empty file sets the fail bit of s
    // but not of in, so an empty file counts as read and a file that cannot be opened does not.
    // Binary mode keeps line ends as they are for the comparison.
    return static_cast<bool>(in);
}

} // namespace

// Exit status 0 means the parts agree or were written, 1 that they differ or that a high bound has
// no explanation, 2 a wrong command line, unreadable input or markers that do not match the
// blocks.
int main(int argc, char **argv) {
    if (argc != 4 || (std::strcmp(argv[1], "--check") != 0 && std::strcmp(argv[1], "--write") != 0)) {
        std::fprintf(stderr, "usage: gte_docs_tables --check|--write PROJECT_DIR CAPTURES\n");
        return 2;
    }
    const bool write = std::strcmp(argv[1], "--write") == 0;
    const std::string project = argv[2];
    EvidenceMap map;
    std::string error;
    if (!read_evidence(argv[3], DEFAULT_MAX_INPUT, map, error)) {
        std::fprintf(stderr, "gte_docs_tables: %s\n", error.c_str());
        return 2;
    }
    // The keys are the names used in the markers, such as "facts SQR". All blocks are built before
    // the first document is opened, so an error in the evidence leaves the docs as they were.
    std::map<std::string, std::string> blocks;
    blocks["index"] = index_block();
    blocks["registers"] = registers_block();
    for (const uint32_t op : RECOGNISED_OPCODES) {
        blocks["facts " + mnemonic(op)] = facts_block(op);
        blocks["evidence " + mnemonic(op)] = evidence_block(op, map);
    }
    try {
        blocks["evidence summary"] = summary_block(map, wanted_cases(map, PER_ROW, WANTED_SEED));
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "gte_docs_tables: %s\n", e.what());
        return 1;
    }

    std::set<std::string> found;
    int differing = 0;
    for (const char *name : {"docs/commands.md", "docs/accuracy.md"}) {
        const std::string path = project + "/" + name;
        std::string doc, regenerated;
        // The || stops at the first failure: splice sets error when it fails and read_file does
        // not, so an empty error below stands for a file that could not be read.
        if (!read_file(path, doc) || !splice(doc, blocks, regenerated, found, error)) {
            std::fprintf(stderr, "gte_docs_tables: %s: %s\n", path.c_str(), error.empty() ? "cannot read" : error.c_str());
            return 2;
        }
        // A document that already matches is not rewritten, even with --write.
        if (regenerated == doc)
            continue;
        if (write) {
            std::ofstream(path, std::ios::binary) << regenerated;
            std::printf("wrote %s\n", name);
        } else {
            std::printf("%s: its generated parts differ from the command facts and the captures now\n", name);
            ++differing;
        }
    }
    // The counterpart of splice's check for unknown keys: here a block that neither document has a
    // place for is an error, so a new command cannot be left out of the docs unnoticed. It runs in
    // both modes, with --write after the files are written.
    for (const auto &[key, text] : blocks)
        if (found.count(key) == 0) {
            std::fprintf(stderr, "gte_docs_tables: no generated part \"%s\" in the docs\n", key.c_str());
            return 2;
        }
    if (differing != 0)
        std::printf("after a deliberate change: gte_docs_tables --write %s %s (from the build folder)\n",
                    project.c_str(), argv[3]);
    // differing is counted under --check alone, so a --write that gets this far returns 0.
    return differing != 0 ? 1 : 0;
}
