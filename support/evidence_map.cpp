// Counting what capture files confirm, row by row.
#include "support/evidence_map.h"

#include "support/capture_format.h"

namespace psx::gte_support {
namespace {

// One case as it is read: the record, its command runs, and how its read-backs compare.
struct CaseReplay {
    bool open = false;
    psx_gte_state state{};
    std::vector<CommandRun> runs;
    long reads = 0;
    bool differs = false;
};

void finish(CaseReplay &c, EvidenceMap &map) {
    if (!c.open)
        return;
    c.open = false;
    map.cases += 1;
    if (c.reads == 0) {
        map.no_reads += 1;
        return;
    }
    if (c.differs) {
        map.differing += 1;
        return;
    }
    map.confirming += 1;
    bool any = false;
    for (const CommandRun &run : c.runs) {
        any = any || psx_gte_describe_command(run.word, nullptr) != 0;
        map.add(run);
    }
    if (!any)
        map.without_command += 1;
}

} // namespace

EvidenceMap::EvidenceMap() {
    for (uint32_t op = 0; op < OPCODES; ++op)
        counts[op].assign(evidence_rows(op).size(), 0);
}

void EvidenceMap::add(const CommandRun &run) {
    const uint32_t op = run.word & PSX_GTE_OPCODE_MASK;
    const std::vector<EvidenceRow> &rows = evidence_rows(op);
    if (rows.empty())
        return;
    runs[op] += 1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].exercised(run))
            counts[op][i] += 1;
}

EvidenceTally tally(const std::vector<long> &counts, int per_row) {
    EvidenceTally t;
    for (const long n : counts)
        (n >= per_row ? t.enough : n > 0 ? t.some : t.none) += 1;
    return t;
}

bool read_evidence(const std::string &path, EvidenceMap &map, std::string &error) {
    CaseReplay c;
    bool good = true;
    const bool opened = read_capture_file(path, [&](const CaptureLine &line, long n) {
        switch (line.kind) {
        case CaptureLine::bad:
            error = path + ": line " + std::to_string(n) + ": " + line.error;
            return good = false;
        case CaptureLine::test:
            finish(c, map);
            c = CaseReplay{};
            c.open = true;
            psx_gte_reset(&c.state); // registers a case does not write are 0
            break;
        case CaptureLine::write:
            if (c.open)
                write_register(c.state, line.reg, line.value);
            break;
        case CaptureLine::read:
            if (c.open) {
                c.reads += 1;
                c.differs = c.differs || read_register(c.state, line.reg) != line.value;
            }
            break;
        case CaptureLine::command:
            if (c.open) {
                c.runs.push_back(run_model(line.word, c.state));
                c.state = c.runs.back().after;
            }
            break;
        case CaptureLine::group:
        case CaptureLine::end:
        case CaptureLine::blank: finish(c, map); break;
        case CaptureLine::comment: break;
        }
        return true;
    });
    if (!opened) {
        error = "cannot open " + path;
        return false;
    }
    finish(c, map);
    return good;
}

} // namespace psx::gte_support
