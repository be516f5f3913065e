// Counting what capture files confirm, row by row.
#include "support/evidence_map.h"

#include "support/capture_cases.h"

#include <algorithm>

namespace psx::gte_support {
namespace {

// A case replayed: its command runs, and the registers whose read-backs differ.
void replay(const std::string &path, const CapturedCase &c, EvidenceMap &map) {
    // The command stays "moves" unless the replay meets a command; with several, the last one's
    // text remains.
    UncountedCase note{path, c.where(), c.name, c.line, "moves", {}, c.damage, c.counts};
    if (c.counts == 0) {
        map.file_damage.push_back(std::move(note));
        return;
    }
    map.cases += c.counts;
    if (c.damaged()) {
        map.damaged += c.counts;
        map.damaged_cases.push_back(std::move(note));
        return;
    }
    // Runs are held back until the reads have been compared, because a case with any difference
    // must add nothing to the row counts.
    std::vector<CommandRun> runs;
    const std::vector<ReadDifference> differences = replay_case(c, [&](uint32_t word, const psx_gte_state &before) {
        runs.push_back(run_model(word, before));
        char text[96];
        psx_gte_disassemble(word, text, sizeof text);
        note.command = text;
    });
    for (const ReadDifference &d : differences) { // each register at its first differing read
        const bool seen = std::any_of(note.registers.begin(), note.registers.end(),
                                      [&](const UncountedCase::Register &r) { return r.reg == d.reg; });
        if (!seen)
            note.registers.push_back({d.reg, d.recorded, d.model});
    }
    // With nothing read back there is nothing to confirm, so such a case is kept out of the
    // confirming count.
    if (c.reads() == 0) {
        map.no_reads += 1;
        return;
    }
    if (!note.registers.empty()) {
        map.differing += 1;
        map.differing_cases.push_back(std::move(note));
        return;
    }
    map.confirming += 1;
    bool any = false;
    for (const CommandRun &run : runs) {
        // A case made only of unrecognised commands still confirms, but is also counted in
        // without_command.
        any = any || psx_gte_describe_command(run.word, nullptr) != 0;
        map.add(run);
    }
    if (!any)
        map.without_command += 1;
}

} // namespace

EvidenceMap::EvidenceMap() {
    // Sizes each opcode's counters to its rows, which lets add() use a row's position as the
    // index.
    for (uint32_t op = 0; op < OPCODES; ++op)
        counts[op].assign(evidence_rows(op).size(), 0);
}

void EvidenceMap::add(const CommandRun &run) {
    const uint32_t op = run.word & PSX_GTE_OPCODE_MASK;
    const std::vector<EvidenceRow> &rows = evidence_rows(op);
    if (rows.empty())
        return;
    // Goes up once per run, however many rows that run exercises, so a row's count never exceeds
    // it through add().
    runs[op] += 1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].exercised(run))
            counts[op][i] += 1;
}

EvidenceTally tally(const std::vector<long> &counts, int per_row) {
    EvidenceTally t;
    // Each row falls in exactly one group: with per_row 3, counts of 0, 2 and 5 give one none, one
    // some and one enough.
    for (const long n : counts)
        (n >= per_row ? t.enough : n > 0 ? t.some : t.none) += 1;
    return t;
}

bool read_evidence(const std::string &path, uint64_t limit, EvidenceMap &map, std::string &error) {
    return read_capture_cases(path, limit, [&](const CapturedCase &c) { return replay(path, c, map), true; }, error);
}

} // namespace psx::gte_support
