// The generated files of format v1: command cases from the edge-biased,
// game-like, varied-lighting and bound-targeted generators; register moves
// over every register; the divider's corners and a sample of its domain.
#include "support/suite.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/json_writer.h"
#include "support/suite_sources.h"

#include <algorithm>
#include <cstdio>

namespace psx::gte_support {
namespace {

// The 64 writes after a reset that leave a record's registers as it holds
// them, where writes can: the SXYP write pushes the screen FIFO, so SXY0-SXY2
// are written one place early (the first write is pushed out); the IRGB write
// sets IR1-IR3 from its 5-bit fields, which take IR / 0x80 as near as they go;
// ORGB and LZCR ignore their writes.
Registers writes_for(const psx_gte_state &s, EdgeRandom &rng) {
    Registers w;
    for (int r = 0; r < 32; ++r) {
        w[static_cast<size_t>(r)] = static_cast<uint32_t>(s.data[r]);
        w[static_cast<size_t>(32 + r)] = static_cast<uint32_t>(s.ctrl[r]);
    }
    w[PSX_GTE_SXY0] = rng.word();
    w[PSX_GTE_SXY1] = static_cast<uint32_t>(s.data[PSX_GTE_SXY0]);
    w[PSX_GTE_SXY2] = static_cast<uint32_t>(s.data[PSX_GTE_SXY1]);
    w[PSX_GTE_SXYP] = static_cast<uint32_t>(s.data[PSX_GTE_SXY2]);
    uint32_t fields = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t c = static_cast<int16_t>(s.data[PSX_GTE_IR1 + k]) >> 7;
        fields |= static_cast<uint32_t>(std::clamp(c, 0, 0x1F)) << (5 * k);
    }
    w[PSX_GTE_IRGB] = (rng.word() & ~0x7FFFu) | fields;
    w[PSX_GTE_ORGB] = rng.word();
    w[PSX_GTE_LZCR] = rng.word();
    return w;
}

} // namespace

long mvmva_cases(long cases) {
    const long each = (cases + MVMVA_CASES_PER_COMBINATION_DIVISOR - 1) / MVMVA_CASES_PER_COMBINATION_DIVISOR;
    return each * MVMVA_COMBINATIONS;
}

// Case i: the combination i % 64 (MVMVA's mx, v, cv; others have one), then
// sf x lm and the record's generator in turn, so that every pairing comes up
// evenly; one word in eight has bits the command does not read set.
SuiteFile command_file(uint32_t opcode, uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, opcode);
    const bool mvmva = opcode == PSX_GTE_OP_MVMVA;
    const long combinations = mvmva ? MVMVA_COMBINATIONS : 1;
    const long count = mvmva ? mvmva_cases(cases) : cases;
    SuiteFile file{command_file_name(opcode), {}, ""};
    file.cases.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        const uint32_t combination = static_cast<uint32_t>(i % combinations);
        const long turn = i / combinations;
        const uint32_t sf_lm = static_cast<uint32_t>(turn % 4);
        uint32_t word = PSX_GTE_COMMAND_WORD(opcode, sf_lm >> 1, sf_lm & 1, combination >> 4, (combination >> 2) & 3,
                                             combination & 3);
        if (rng.below(8) == 0)
            word |= static_cast<uint32_t>(rng.next()) & ~(PSX_GTE_OPCODE_MASK | fields_read(word));
        psx_gte_state s = drawn_record(rng, turn / 4 % SOURCES);
        fill_unread(s, word, rng);
        file.cases.push_back(command_case(command_name(word, i), writes_for(s, rng), word));
    }
    return file;
}

// The first half: each register of the 64 in turn written three times, each
// write followed by a read of it and of every register whose read it
// changed (SXY0-SXY2 after SXYP, IR1-IR3 and ORGB after IRGB, LZCR after
// LZCS, ...). The second half: random sequences of moves over all of them.
SuiteFile register_file(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, MOVES_GROUP);
    SuiteFile file{REGISTERS_FILE, {}, ""};
    const long targeted = cases / 2 / CAPTURE_REGISTERS * CAPTURE_REGISTERS;
    for (long i = 0; i < cases; ++i) {
        psx_gte_state record = drawn_record(rng, i / CAPTURE_REGISTERS % SOURCES);
        fill_unread(record, 0, rng); // an unrecognised opcode reads nothing: every zero is filled
        const Registers initial = writes_for(record, rng);
        psx_gte_state s;
        psx_gte_reset(&s);
        for (int r = 0; r < CAPTURE_REGISTERS; ++r)
            write_register(s, r, initial[static_cast<size_t>(r)]);
        std::string name;
        const std::vector<Move> moves = register_moves(i, targeted, s, rng, name);
        file.cases.push_back(move_case(name, initial, moves));
    }
    return file;
}

// The hardware divides H by SZ3, both 16 bits: n in 0..0xFFFF, d in 1..0xFFFF.
// The corners first (each divisor against the numerators around d and 2d,
// where the quotient saturates), then a seeded sample, most of it below 2d.
SuiteFile divider_file(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, DIVIDER);
    SuiteFile file{DIVIDER_FILE, {}, ""};
    size_t corners = 0;
    const std::vector<std::pair<uint32_t, uint32_t>> pairs = divider_pairs(rng, cases, corners);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto [n, d] = pairs[i];
        char name[64];
        std::snprintf(name, sizeof name, "UNR n=0x%04x d=0x%04x #%zu", n, d, i);
        JsonWriter json;
        json.begin_object().key("name").value(name);
        json.key("n").value(int64_t{n}).key("d").value(int64_t{d});
        json.key("quotient").value(int64_t{psx_gte_unr_divide(n, d)});
        file.cases.push_back(json.end_object().text());
    }
    return file;
}

} // namespace psx::gte_support
