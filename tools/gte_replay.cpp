// gte-replay: replays register captures through the public interface and
// reports, per command group, how many cases read back all 64 registers.
#include "support/capture_format.h"
#include "support/command_names.h"
#include "support/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace psx::gte_support;

struct Group {
    std::string label; // "0x01 RTPS"
    int cases = 0;
    int passed = 0;
};

struct Mismatch {
    int reg;
    uint32_t expected, got;
};

class Replay {
  public:
    explicit Replay(const Selection &only) : only_(only) {}

    bool feed(const CaptureLine &in, long line_no) {
        switch (in.kind) {
        case CaptureLine::bad: return error(line_no, in.error);
        case CaptureLine::group:
            finish_case();
            open_group(in.op, in.name);
            break;
        case CaptureLine::test:
            finish_case();
            in_case_ = selected_;
            case_name_ = in.name;
            case_line_ = line_no;
            mismatches_.clear();
            psx_gte_reset(&state_); // registers a case does not write are 0
            break;
        case CaptureLine::write:
            if (in_case_)
                write_register(state_, in.reg, in.value);
            break;
        case CaptureLine::read:
            if (in_case_) {
                reads_ += 1;
                const uint32_t got = read_register(state_, in.reg);
                if (got != in.value)
                    mismatches_.push_back({in.reg, in.value, got});
            }
            break;
        case CaptureLine::command:
            if (in_case_)
                psx_gte_command(&state_, in.word);
            break;
        case CaptureLine::end:
        case CaptureLine::blank: finish_case(); break;
        case CaptureLine::comment: break;
        }
        return true;
    }

    int report() {
        finish_case();
        int cases = 0, passed = 0;
        for (const auto &[key, g] : groups_) {
            if (g.cases == 0)
                continue;
            std::printf("%-12s %d/%d\n", g.label.c_str(), g.passed, g.cases);
            cases += g.cases;
            passed += g.passed;
        }
        std::printf("total        %d/%d\n", passed, cases);
        if (no_reads_ != 0)
            std::printf("%ld case%s no read-backs: nothing to compare\n", no_reads_, no_reads_ == 1 ? " has" : "s have");
        if (cases == 0) {
            std::fprintf(stderr, "gte-replay: no case %s\n", no_reads_ != 0 ? "to compare" : "replayed");
            return 2;
        }
        return passed == cases ? 0 : 1;
    }

  private:
    bool error(long line_no, const char *what) {
        std::fprintf(stderr, "gte-replay: line %ld: %s\n", line_no, what);
        return false;
    }

    void open_group(unsigned op, const std::string &name) {
        char label[48];
        std::snprintf(label, sizeof label, "0x%02x %s", op, name.c_str());
        group_ = &groups_[op];
        group_->label = label;
        selected_ = only_.none() || (op < only_.size() && only_.test(op));
    }

    void finish_case() {
        if (!in_case_)
            return;
        in_case_ = false;
        if (group_ == nullptr)
            group_ = &groups_[~0u];
        progress_.update(++replayed_);
        if (reads_ == 0) { // inputs alone (a list of wanted captures): neither passed nor failed
            no_reads_ += 1;
            return;
        }
        reads_ = 0;
        group_->cases += 1;
        if (mismatches_.empty()) {
            group_->passed += 1;
            return;
        }
        std::printf("FAIL %s, Test %s (line %ld):", group_->label.c_str(), case_name_.c_str(), case_line_);
        int shown = 0;
        for (const Mismatch &m : mismatches_) {
            if (shown == 4)
                break;
            std::printf(" r[%d] %s expected 0x%08x got 0x%08x;", m.reg, register_name(m.reg), m.expected, m.got);
            shown += 1;
        }
        if (mismatches_.size() > 4)
            std::printf(" (%zu registers differ)", mismatches_.size());
        std::printf("\n");
    }

    Selection only_;
    std::map<unsigned, Group> groups_;
    Group *group_ = nullptr;
    bool selected_ = true;
    bool in_case_ = false;
    std::string case_name_;
    long case_line_ = 0;
    int reads_ = 0;
    std::vector<Mismatch> mismatches_;
    psx_gte_state state_{};
    long replayed_ = 0;
    long no_reads_ = 0; // cases without read-backs
    Progress progress_{"gte-replay"};
};

// To standard output with status 0 when asked for, to standard error with 2 after bad arguments.
int usage(FILE *to = stderr) {
    std::fprintf(to,
                 "usage: gte-replay [--only GROUP[,GROUP...]] FILE\n"
                 "  Replays a capture file; GROUP is a mnemonic in any case (RTPS) or an opcode (0x40).\n"
                 "  Registers a case does not write are 0; its lines apply in order. A case without\n"
                 "  read-backs (inputs alone) is counted apart: nothing to compare.\n"
                 "  Exit status: 0 all cases match, 1 a case differs, 2 bad input or nothing to compare.\n");
    return to == stderr ? 2 : 0;
}

} // namespace

int main(int argc, char **argv) {
    Selection only;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            std::string bad;
            if (!parse_selection(argv[++i], only, bad)) {
                std::fprintf(stderr, "gte-replay: --only: \"%s\" is no command (a mnemonic, an opcode 0x00-0x40 or UNR)\n",
                             bad.c_str());
                return 2;
            }
        } else if (argv[i][0] == '-' || path != nullptr) {
            return usage();
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr)
        return usage();
    Replay replay(std::move(only));
    bool good = true;
    if (!read_capture_file(path, [&](const CaptureLine &line, long n) { return good = replay.feed(line, n); })) {
        std::fprintf(stderr, "gte-replay: cannot open %s\n", path);
        return 2;
    }
    return good ? replay.report() : 2;
}
