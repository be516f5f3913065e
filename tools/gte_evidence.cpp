// gte-evidence: what capture files confirm, behaviour by behaviour of each
// command, and the inputs that would confirm the behaviours they leave short.
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/capture_format.h"
#include "support/evidence_map.h"
#include "support/input_file.h"
#include "support/json_writer.h"
#include "support/progress.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace psx::gte_support;

namespace {

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-evidence [--only LIST] [--json FILE] [--max-input-size BYTES] FILE...\n"
                 "       gte-evidence --wanted [--per-row K] [--seed S] [--only LIST] FILE...\n"
                 "  Counts, per command, the cases of the capture files that exercise each behaviour:\n"
                 "  each field combination, each FLAG bit set, each clamp bound reached, met exactly\n"
                 "  (its FLAG bit clear) or left alone, each input class of each element the command\n"
                 "  reads. A case counts when every register it reads back matches this model; one\n"
                 "  that differs, or is damaged (a line that does not parse, read-backs that stop\n"
                 "  short, a checksum that does not verify), is named on a line of its own and not\n"
                 "  counted.\n"
                 "  --only LIST  commands (mnemonics in any case, or opcodes), separated by commas\n"
                 "  --json FILE  the counts as JSON as well (\"-\": on standard output, instead of the table)\n"
                 "  --wanted     writes instead, in the capture format, inputs for each behaviour that\n"
                 "               fewer than K cases confirm, until K cases would: 64 writes and a command\n"
                 "               each, no read-backs (the hardware gives those)\n"
                 "  --per-row K  K (default 5)\n"
                 "  --seed S     the draw of those inputs (default 1)\n"
                 "  --max-input-size BYTES  the most read from each FILE (default 268435456)\n"
                 "  Exit status: 0 done, 1 a case reads back other values than this model gives (it\n"
                 "  is not counted), 2 a case is damaged, or bad input.\n");
    return to == stderr ? 2 : 0;
}

// Adds an "s" for every count but 1, zero included: "0 cases", "1 case", "2 cases". It suits only
// nouns with a regular plural.
std::string plural(long n, const char *noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

// Prints one block per command: a heading that sorts its behaviours by how well they are
// confirmed, then a line for each behaviour. With per_row 5 the heading counts those with 5 cases
// or more, with 1-4 and with none.
void print_table(const EvidenceMap &map, const Selection &only, int per_row) {
    for (const uint32_t op : RECOGNISED_OPCODES) {
        // An empty selection means every command, so test is asked only when --only chose
        // something.
        if (only.any() && !only.test(op))
            continue;
        const std::vector<EvidenceRow> &rows = evidence_rows(op);
        const EvidenceTally t = tally(map.counts[op], per_row);
        std::printf("\n%s (0x%02x): %s; %s: %ld with %d cases or more, %ld with 1-%d, %ld with none\n",
                    mnemonic(op).c_str(), op, plural(map.runs[op], "run").c_str(),
                    plural(static_cast<long>(rows.size()), "behaviour").c_str(), t.enough, per_row, t.some,
                    per_row - 1, t.none);
        // counts[op] runs parallel to evidence_rows(op): entry i counts the cases of row i. The
        // JSON below relies on the same pairing, so neither may be reordered alone.
        for (size_t i = 0; i < rows.size(); ++i) {
            // A row without a label shows its subject alone, with no trailing space.
            const std::string what = rows[i].subject + (rows[i].label.empty() ? "" : " " + rows[i].label);
            std::printf("  %-6s  %-48s %6ld\n", row_kind_name(rows[i].kind), what.c_str(), map.counts[op][i]);
        }
    }
}

// Builds the whole report in memory, so each begin_ call needs its matching end_ call in nesting
// order, even where the two stand in different statements. only narrows the "commands" array and
// nothing else: the totals and the lists of uncounted cases still cover everything read from the
// files.
std::string json_text(const EvidenceMap &map, const std::vector<std::string> &files, const Selection &only) {
    JsonWriter json;
    json.begin_object().key("format").value("psx-gte-evidence/1");
    json.key("files").begin_array();
    for (const std::string &f : files)
        json.value(f);
    json.end_array();
    json.key("cases").value(map.cases).key("confirming").value(map.confirming);
    json.key("differing").value(map.differing).key("damaged").value(map.damaged);
    json.key("without_read_backs").value(map.no_reads);
    json.key("differing_cases").begin_array();
    // The three lists share the type UncountedCase but use different members of it: a differing
    // case has its test, command and registers, a damaged one its place and the number of cases it
    // stands for, and damage outside the cases just a line and a description.
    for (const UncountedCase &c : map.differing_cases) {
        json.begin_object().key("file").value(c.file).key("test").value(c.test).key("line").value(int64_t{c.line});
        json.key("command").value(c.command);
        json.key("registers").begin_array();
        // The braces in int64_t{...} refuse a narrowing conversion at compile time, so a value
        // could not lose bits here unnoticed.
        for (const UncountedCase::Register &r : c.registers)
            json.begin_object()
                .key("register")
                .value(register_name(r.reg))
                .key("theirs")
                .value(int64_t{r.theirs})
                .key("ours")
                .value(int64_t{r.ours})
                .end_object();
        json.end_array().end_object();
    }
    json.end_array().key("damaged_cases").begin_array();
    for (const UncountedCase &c : map.damaged_cases)
        json.begin_object()
            .key("file")
            .value(c.file)
            .key("case")
            .value(c.where)
            .key("cases")
            .value(int64_t{c.cases})
            .key("damage")
            .value(c.damage)
            .end_object();
    json.end_array().key("file_damage").begin_array();
    for (const UncountedCase &c : map.file_damage)
        json.begin_object().key("file").value(c.file).key("line").value(int64_t{c.line}).key("damage").value(c.damage).end_object();
    json.end_array();
    json.key("commands").begin_array();
    for (const uint32_t op : RECOGNISED_OPCODES) {
        if (only.any() && !only.test(op))
            continue;
        json.begin_object().key("mnemonic").value(mnemonic(op)).key("opcode").value(int64_t{op});
        json.key("runs").value(map.runs[op]).key("rows").begin_array();
        const std::vector<EvidenceRow> &rows = evidence_rows(op);
        // Rows with a count of 0 are written too, so a reader can see which behaviours nothing
        // confirms.
        for (size_t i = 0; i < rows.size(); ++i)
            json.begin_object()
                .key("kind")
                .value(row_kind_name(rows[i].kind))
                .key("subject")
                .value(rows[i].subject)
                .key("label")
                .value(rows[i].label)
                .key("cases")
                .value(map.counts[op][i])
                .end_object();
        json.end_array().end_object();
    }
    json.end_array().end_object();
    // The newline makes the output end as a complete text line.
    return json.text() + "\n";
}

// "differs: FILE Test 17 (RTPS sf=1 lm=0): IR1 theirs 0x00000001 ours 0x00000002, ...".
std::string differing_line(const UncountedCase &c) {
    std::string text = "differs: " + c.file + " Test " + c.test + " (" + c.command + "):";
    for (size_t i = 0; i < c.registers.size(); ++i) {
        char reg[80];
        // The first register gets only the space after the colon, later ones a comma before it: ":
        // IR1 theirs ..., IR2 theirs ...". The values print as eight hex digits, hence the casts
        // to unsigned that %08x needs.
        std::snprintf(reg, sizeof reg, "%s %s theirs 0x%08x ours 0x%08x", i == 0 ? "" : ",", register_name(c.registers[i].reg),
                      static_cast<unsigned>(c.registers[i].theirs), static_cast<unsigned>(c.registers[i].ours));
        text += reg;
    }
    return text;
}

// Parses the arguments, reads every file into one EvidenceMap, prints notes on what was and was
// not counted, then writes either the wanted inputs or the table and JSON. The status comes last
// and reflects the cases read, whichever output was chosen.
int run(int argc, char **argv) {
    Selection only;
    std::vector<std::string> files;
    const char *json_path = nullptr;
    bool wanted = false;
    // Both have the type parse_number fills, so that one branch below can parse either through a
    // reference.
    unsigned long long per_row = EVIDENCE_DEFAULT_PER_ROW, seed = 1;
    uint64_t limit = DEFAULT_MAX_INPUT;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--help") == 0)
            return usage(stdout);
        if (std::strcmp(arg, "--wanted") == 0) {
            wanted = true;
        } else if (std::strcmp(arg, "--max-input-size") == 0) {
            if (!max_input_option("gte-evidence", value, limit))
                return 2;
            ++i;
        } else if (std::strcmp(arg, "--per-row") == 0 || std::strcmp(arg, "--seed") == 0) {
            // The first letter after the dashes is enough to tell "--per-row" from "--seed", as
            // only these two reach this branch.
            const bool k = arg[2] == 'p';
            unsigned long long &target = k ? per_row : seed;
            // K must lie from 1 to 1000: the parser enforces the upper end and the last test
            // refuses 0. The upper limit also means that K fits the int it is cast to later. A
            // seed may be any 64-bit number, 0 included.
            if (value == nullptr || !parse_number(value, k ? 1000 : ~0ull, target) || (k && target == 0)) {
                std::fprintf(stderr, "gte-evidence: %s needs a number%s\n", arg, k ? " from 1 to 1000" : "");
                return 2;
            }
            ++i;
        } else if (std::strcmp(arg, "--only") == 0 || std::strcmp(arg, "--json") == 0) {
            if (value == nullptr) {
                std::fprintf(stderr, "gte-evidence: %s needs a value\n", arg);
                return 2;
            }
            ++i;
            // Only --json has a "j" here; the rest of the branch handles --only.
            if (arg[2] == 'j') {
                json_path = value;
                continue;
            }
            std::string bad;
            // A list can parse and still select something that is no command, so each selected bit
            // is checked as well. The loop stops at the first one refused, because bad is then no
            // longer empty, and the message names just that one.
            if (parse_selection(value, only, bad))
                for (size_t b = 0; b < only.size() && bad.empty(); ++b)
                    if (only.test(b) && (b >= OPCODES || !recognised(static_cast<uint32_t>(b)))) {
                        // The test against OPCODES comes first so that recognised is asked only
                        // about real opcode numbers. A refused bit 2 would be named "0x02", while
                        // the divider is named "UNR", which is how --only spells it.
                        char name[8];
                        std::snprintf(name, sizeof name, "0x%02x", static_cast<unsigned>(b));
                        bad = b == DIVIDER ? "UNR" : name;
                    }
            if (!bad.empty()) {
                std::fprintf(stderr, "gte-evidence: --only: \"%s\" is no command (a mnemonic or an opcode)\n",
                             bad.c_str());
                return 2;
            }
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return usage();
    // Tested after the loop, so the order of the two options does not matter, and before any file
    // is read.
    if (wanted && json_path != nullptr) {
        std::fprintf(stderr, "gte-evidence: --wanted and --json write different things: give one\n");
        return 2;
    }

    // One map takes in every file, so a behaviour confirmed twice in one file and three times in
    // another counts five.
    EvidenceMap map;
    Progress progress("gte-evidence");
    for (const std::string &f : files) {
        progress.show(("gte-evidence: reading " + f).c_str());
        std::string error;
        // Only an input that cannot be used at all ends the run here, before any note is printed.
        // Damaged cases do not: they are gathered in the map, reported below and reflected in the
        // final status.
        if (!read_evidence(f, limit, map, error)) {
            std::fprintf(stderr, "gte-evidence: %s\n", error.c_str());
            return 2;
        }
    }
    // The notes go with the table; when standard output carries a file, to standard error.
    const bool table = !wanted && (json_path == nullptr || std::strcmp(json_path, "-") != 0);
    // With --json FILE the table is still printed and the notes join it on standard output. With
    // --wanted or --json - that stream must hold nothing but the capture text or the JSON.
    FILE *notes = table ? stdout : stderr;
    binary_stdout();
    std::fprintf(notes, "gte-evidence: %s read, %ld confirming (every read-back matches this model)\n",
                 plural(map.cases, "case").c_str(), map.confirming);
    // The verb has to agree with the count as well: "1 case has", "2 cases have". The notes below
    // do the same.
    if (map.no_reads != 0)
        std::fprintf(notes, "%s no read-backs: nothing to compare\n",
                     (plural(map.no_reads, "case") + (map.no_reads == 1 ? " has" : " have")).c_str());
    if (map.differing != 0)
        std::fprintf(notes, "%s back other values than this model gives: not counted\n",
                     (plural(map.differing, "case") + (map.differing == 1 ? " reads" : " read")).c_str());
    for (const UncountedCase &c : map.differing_cases)
        std::fprintf(notes, "%s\n", differing_line(c).c_str());
    if (map.damaged != 0)
        std::fprintf(notes, "%s damaged: not counted, and %s cannot be trusted\n",
                     (plural(map.damaged, "case") + (map.damaged == 1 ? " is" : " are")).c_str(),
                     map.damaged == 1 ? "its results" : "their results");
    for (const UncountedCase &c : map.damaged_cases)
        std::fprintf(notes, "damaged: %s %s: %s\n", c.file.c_str(), c.where.c_str(), c.damage.c_str());
    // This damage belongs to no case, so it has a list of its own and the status below has to test
    // it apart from map.damaged.
    for (const UncountedCase &c : map.file_damage)
        std::fprintf(notes, "damaged outside its cases: %s %s: %s\n", c.file.c_str(), c.where.c_str(), c.damage.c_str());
    if (map.without_command != 0)
        std::fprintf(notes, "%s no command: register moves, not mapped\n",
                     (plural(map.without_command, "confirming case") + (map.without_command == 1 ? " runs" : " run")).c_str());

    if (wanted) {
        // K, the seed and the selection go in together with the counts so far, so cases already
        // confirmed reduce what is asked for: with K 5, a behaviour that 3 cases confirm still
        // lacks 2.
        const WantedList list =
            wanted_cases(map, static_cast<int>(per_row), seed, only, [&](const std::string &name) {
                progress.show(("gte-evidence: inputs for " + name).c_str());
            });
        std::string only_text; // the commands --only names, by mnemonic
        // Going through the opcodes gives the same text however the list was typed, in another
        // order or with repeats. Without --only no bit is set, so the text stays empty and the
        // heading leaves the option out.
        for (const uint32_t op : RECOGNISED_OPCODES)
            if (only.test(op))
                only_text += (only_text.empty() ? "" : ",") + mnemonic(op);
        std::string names; // the files by name alone: the list reads the same wherever they lie
        for (const std::string &f : files)
            names += (names.empty() ? "" : ", ") + std::filesystem::path(f).filename().string();
        const std::string k = std::to_string(per_row);
        // The heading records K, the seed and the selection, which are what someone needs to draw
        // the same inputs again from the same files.
        std::fputs(wanted_text(list, {"Inputs for the hardware: for every behaviour that fewer than " + k +
                                          " cases of " + names + " confirm,",
                                      "inputs that exercise it, until " + k + " cases would.",
                                      "Each case: write the 64 registers in the order given, run the command, "
                                      "read all 64 back.",
                                      "Written by gte-evidence --wanted (--per-row " + k + ", --seed " +
                                          std::to_string(seed) + (only_text.empty() ? "" : ", --only " + only_text) +
                                          "): " + std::to_string(list.cases.size()) + " cases."})
                       .c_str(),
                   stdout);
        // Goes to standard error because standard output holds the list in capture format. These
        // rows do not change the exit status.
        for (const std::string &row : list.unreached)
            std::fprintf(stderr, "gte-evidence: no input drawn exercises %s\n", row.c_str());
    } else {
        if (table)
            print_table(map, only, static_cast<int>(per_row));
        if (json_path != nullptr) {
            const std::string text = json_text(map, files, only);
            // "-" reuses stdout, and "wb" keeps the line ends of a named file as written, without
            // translation on Windows.
            FILE *out = std::strcmp(json_path, "-") == 0 ? stdout : std::fopen(json_path, "wb");
            if (out == nullptr) {
                std::fprintf(stderr, "gte-evidence: cannot write %s\n", json_path);
                return 2;
            }
            std::fputs(text.c_str(), out);
            // fclose writes out what is still buffered, so a failure of that last write, such as a
            // full disk, shows up here. The test for stdout comes first so that it is never
            // closed.
            if (out != stdout && std::fclose(out) != 0) {
                std::fprintf(stderr, "gte-evidence: cannot write %s\n", json_path);
                return 2;
            }
        }
    }
    // The worst finding wins: damage gives 2 even when other cases differ, and differing cases
    // give 1 only when nothing is damaged. One damaged and three differing cases therefore return
    // 2. Cases without read-backs or without a command leave the status at 0.
    return map.damaged != 0 || !map.file_damage.empty() ? 2 : map.differing != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) { return tool_main("gte-evidence", argc, argv, run); }
