// gte-replay: replays register captures through the public interface and
// reports, per command group, how many cases read back all 64 registers, and
// every case too damaged to be compared.
#include "support/capture_cases.h"
#include "support/command_line.h"
#include "support/command_names.h"
#include "support/input_file.h"
#include "support/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

// The tally behind one line of the report. A case lands either in cases or in damaged, so passed
// never exceeds cases and the printed ratio leaves damaged cases out.
struct Group {
    std::string label; // "0x01 RTPS"
    int cases = 0;
    int passed = 0;
    // Grows by the record's counts value, not by one for each record taken.
    int damaged = 0;
};

std::string group_label(unsigned op) {
    // Tested first because NO_GROUP stands for the lack of a command, so it has no opcode and name
    // to print.
    if (op == NO_GROUP)
        return "(no group)";
    char label[48];
    std::snprintf(label, sizeof label, "0x%02x %s", op, capture_name(op).c_str());
    return label;
}

class Replay {
  public:
    explicit Replay(const Selection &only) : only_(only) {}

    // Sorts one record into one outcome by a chain of early returns: file damage, damage with no
    // known group, not selected, damaged, without read-backs, passed or failed. The order matters,
    // since each test relies on the earlier ones having let the record through.
    void take(const CapturedCase &c) {
        progress_.update(++read_);
        if (c.counts == 0) { // damage of the file, no case's: on its own line, counted in no group
            file_damage_ += 1;
            std::printf("DAMAGED %s: %s\n", c.where().c_str(), c.damage.c_str());
            return;
        }
        // The entry is made before --only is applied, so report() can list the groups the file
        // does hold when the selection matches none of them.
        Group &g = groups_[c.group];
        g.label = group_label(c.group);
        if (c.outside) { // no group can be told: it counts whatever --only says
            damaged(g, c);
            return;
        }
        // An empty selection means every group. The range check comes before test() so that a
        // group number beyond the selection's size counts as not selected instead of being looked
        // up.
        if (!only_.none() && !(c.group < only_.size() && only_.test(c.group)))
            return;
        // Counted before the damage and read-back tests, so a selection that matches only such
        // cases is not reported as matching nothing.
        selected_ += 1;
        // A damaged case is turned away before the replay: a comparison with incomplete data would
        // show up as a false pass or failure.
        if (c.damaged()) {
            damaged(g, c);
            return;
        }
        const std::vector<ReadDifference> mismatches = replay_case(c);
        if (c.reads() == 0) { // inputs alone (a list of wanted captures): neither passed nor failed
            no_reads_ += 1;
            return;
        }
        g.cases += 1;
        if (mismatches.empty()) {
            g.passed += 1;
            return;
        }
        std::printf("FAIL %s, %s:", g.label.c_str(), c.where().c_str());
        // Lists four differences at most to keep the line short. With 6 mismatches it prints four
        // of them and then "(6 registers differ)".
        for (size_t i = 0; i < mismatches.size() && i < 4; ++i)
            std::printf(" r[%d] %s expected 0x%08x got 0x%08x;", mismatches[i].reg, register_name(mismatches[i].reg),
                        mismatches[i].recorded, mismatches[i].model);
        if (mismatches.size() > 4)
            std::printf(" (%zu registers differ)", mismatches.size());
        std::printf("\n");
    }

    // Prints the totals and picks the exit status. The checks run from worst to mildest, so a run
    // with both a failed and a damaged case returns 2, not 1.
    int report(const char *path) {
        if (!only_.none() && selected_ == 0) {
            std::string groups;
            for (const auto &[key, g] : groups_)
                groups += (groups.empty() ? "" : ", ") + g.label;
            std::fprintf(stderr, "gte-replay: --only selects no case of %s; its groups: %s\n", path,
                         groups.empty() ? "none" : groups.c_str());
            return 2;
        }
        int cases = 0, passed = 0, damaged = 0;
        // The map is ordered by key, so the lines come out in opcode order whatever the order of
        // the cases in the file.
        for (const auto &[key, g] : groups_) {
            // Skips groups that exist merely because take() saw them: those left out by --only and
            // those whose cases had no read-backs.
            if (g.cases == 0 && g.damaged == 0)
                continue;
            // With 10 cases compared, 9 passed and 2 damaged this gives "0x01 RTPS    9/10,
            // damaged 2". The total line below is spaced by hand to the same column.
            std::printf("%-12s %d/%d%s\n", g.label.c_str(), g.passed, g.cases, damaged_text(g.damaged).c_str());
            cases += g.cases;
            passed += g.passed;
            damaged += g.damaged;
        }
        std::printf("total        %d/%d%s\n", passed, cases, damaged_text(damaged).c_str());
        if (no_reads_ != 0)
            std::printf("%ld case%s no read-backs: nothing to compare\n", no_reads_, no_reads_ == 1 ? " has" : "s have");
        if (damaged != 0) {
            std::fprintf(stderr, "gte-replay: %s: %d damaged case%s (DAMAGED above): %s results cannot be trusted\n", path,
                         damaged, damaged == 1 ? "" : "s", damaged == 1 ? "its" : "their");
            return 2;
        }
        if (file_damage_ != 0) {
            std::fprintf(stderr, "gte-replay: %s: damaged outside its cases (DAMAGED above): the file may not hold all "
                                 "it was sent with\n", path);
            return 2;
        }
        // Without this check 0 passed of 0 cases would compare equal below and end in status 0.
        if (cases == 0) {
            std::fprintf(stderr, "gte-replay: no case %s\n", no_reads_ != 0 ? "to compare" : "replayed");
            return 2;
        }
        return passed == cases ? 0 : 1;
    }

  private:
    // Empty for zero, so the suffix appears just on lines that have damage to tell of.
    static std::string damaged_text(int n) { return n == 0 ? "" : ", damaged " + std::to_string(n); }

    // Shared by both damage paths of take(). The group's label is left out for an outside case,
    // because its group could not be told.
    void damaged(Group &g, const CapturedCase &c) {
        g.damaged += static_cast<int>(c.counts);
        if (c.outside)
            std::printf("DAMAGED %s: %s\n", c.where().c_str(), c.damage.c_str());
        else
            std::printf("DAMAGED %s, %s: %s\n", g.label.c_str(), c.where().c_str(), c.damage.c_str());
    }

    Selection only_;
    std::map<unsigned, Group> groups_;
    long read_ = 0, selected_ = 0;
    long no_reads_ = 0;    // cases without read-backs
    long file_damage_ = 0; // damage outside any case that stands for no case
    Progress progress_{"gte-replay"};
};

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-replay [--only GROUP[,GROUP...]] [--max-input-size BYTES] FILE\n"
                 "  Replays a capture file; GROUP is a mnemonic in any case (RTPS) or an opcode (0x40).\n"
                 "  Registers a case does not write are 0; its lines apply in order. A case without\n"
                 "  read-backs (inputs alone) is counted apart: nothing to compare. A damaged case (a\n"
                 "  line that does not parse, read-backs that stop short, a checksum that does not\n"
                 "  verify) is named and counted apart: docs/tools.md has the rules.\n"
                 "  --max-input-size BYTES  the most read from FILE (default 268435456)\n"
                 "  Exit status: 0 all cases match, 1 a case differs, 2 a case is damaged, bad input\n"
                 "  or nothing to compare.\n");
    return to == stderr ? 2 : 0;
}

int run(int argc, char **argv) {
    Selection only;
    uint64_t limit = DEFAULT_MAX_INPUT;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        // When --only is the last argument this test fails, and the leading dash then sends it to
        // usage() below.
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            std::string bad;
            if (!parse_selection(argv[++i], only, bad)) {
                std::fprintf(stderr, "gte-replay: --only: \"%s\" is no command (a mnemonic, an opcode 0x00-0x40 or UNR)\n",
                             bad.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--max-input-size") == 0) {
            if (!max_input_option("gte-replay", i + 1 < argc ? argv[++i] : nullptr, limit))
                return 2;
        } else if (argv[i][0] == '-' || path != nullptr) {
            // Reached by an unknown option and by a second FILE. A path that starts with a dash is
            // taken for an option too.
            return usage();
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr)
        return usage();
    // Built after the loop because Replay keeps its own copy of the selection; a later change to
    // only would not reach it.
    Replay replay(only);
    std::string error;
    // take() returns nothing, so the comma expression makes the callback return true after every
    // case, whether it passed, failed or was damaged.
    if (!read_capture_cases(path, limit, [&](const CapturedCase &c) { return replay.take(c), true; }, error)) {
        // Flushes the results printed so far, so that they come before the error when both streams
        // go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "gte-replay: %s\n", error.c_str());
        return 2;
    }
    return replay.report(path);
}

} // namespace

int main(int argc, char **argv) { return tool_main("gte-replay", argc, argv, run); }
