// The suite's generated files: command cases from the edge-biased, game-like,
// varied-lighting and bound-targeted generators; register moves over every
// register; the divider's corners and a sample of its domain.
#include "support/suite.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/edge_random.h"
#include "support/json_writer.h"
#include "support/records.h"

#include <algorithm>
#include <cstdio>

namespace psx::gte_support {
namespace {

// Each file draws from a stream of its own.
EdgeRandom file_stream(uint64_t seed, uint32_t file) {
    EdgeRandom mix(seed ^ (0xD6E8FEB86659FD93ull * (uint64_t{file} + 1)));
    return EdgeRandom(mix.next());
}

enum Source { edge_biased, game_like, varied_lighting, bound_targeted, SOURCES };

psx_gte_state drawn_record(EdgeRandom &rng, long source) {
    switch (source) {
    case edge_biased: return rng.record();
    case game_like: return game_record(rng);
    case varied_lighting: return varied_record(rng);
    default: return bound_record(rng);
    }
}

// A register the command never reads and the generator left 0 gets a word:
// the register file is full, as an emulator's is, and the case means the same.
void fill_unread(psx_gte_state &s, uint32_t word, EdgeRandom &rng) {
    psx_gte_command_info info;
    psx_gte_describe_command(word, &info);
    for (int r = 0; r < 32; ++r) {
        if ((info.data_reads >> r & 1) == 0 && s.data[r] == 0)
            s.data[r] = static_cast<int32_t>(rng.word());
        if ((info.ctrl_reads >> r & 1) == 0 && s.ctrl[r] == 0)
            s.ctrl[r] = static_cast<int32_t>(rng.word());
    }
}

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

std::string command_name(uint32_t word, long index) {
    char text[96];
    psx_gte_disassemble(word, text, sizeof text);
    return std::string(text) + " #" + std::to_string(index);
}

// A move of register r of the 64.
Move move_of(bool write, int r, uint32_t value) {
    if (r < 32)
        return {write ? Move::write_data : Move::read_data, r, value};
    return {write ? Move::write_ctrl : Move::read_ctrl, r - 32, value};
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
    SuiteFile file{command_file_name(opcode), {}};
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
    SuiteFile file{REGISTERS_FILE, {}};
    const long targeted = cases / 2 / CAPTURE_REGISTERS * CAPTURE_REGISTERS;
    for (long i = 0; i < cases; ++i) {
        psx_gte_state record = drawn_record(rng, i / CAPTURE_REGISTERS % SOURCES);
        fill_unread(record, 0, rng); // an unrecognised opcode reads nothing: every zero is filled
        const Registers initial = writes_for(record, rng);
        psx_gte_state s;
        psx_gte_reset(&s);
        for (int r = 0; r < CAPTURE_REGISTERS; ++r)
            write_register(s, r, initial[static_cast<size_t>(r)]);
        std::vector<Move> moves;
        std::string name;
        if (i < targeted) {
            const int target = static_cast<int>(i % CAPTURE_REGISTERS);
            name = std::string("write ") + register_name(target) + " #" + std::to_string(i);
            for (int n = 0; n < 3; ++n) {
                const Registers seen = read_all(s);
                const uint32_t value = rng.word();
                write_register(s, target, value);
                moves.push_back(move_of(true, target, value));
                const Registers now = read_all(s);
                for (int r = 0; r < CAPTURE_REGISTERS; ++r)
                    if (r == target || now[static_cast<size_t>(r)] != seen[static_cast<size_t>(r)])
                        moves.push_back(move_of(false, r, 0));
            }
        } else {
            name = "sequence #" + std::to_string(i);
            const uint32_t length = 4 + rng.below(13);
            for (uint32_t n = 0; n < length; ++n) {
                const bool write = rng.below(2) == 0;
                const int r = static_cast<int>(rng.below(CAPTURE_REGISTERS));
                const uint32_t value = write ? rng.word() : 0;
                if (write)
                    write_register(s, r, value);
                moves.push_back(move_of(write, r, value));
            }
        }
        file.cases.push_back(move_case(name, initial, moves));
    }
    return file;
}

// The hardware divides H by SZ3, both 16 bits: n in 0..0xFFFF, d in 1..0xFFFF.
// The corners first (each divisor against the numerators around d and 2d,
// where the quotient saturates), then a seeded sample, most of it below 2d.
SuiteFile divider_file(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, DIVIDER);
    SuiteFile file{DIVIDER_FILE, {}};
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const int64_t d : {1, 2, 3, 4, 5, 7, 8, 0x10, 0xFF, 0x100, 0x101, 0x3FFF, 0x4000, 0x4001, 0x5555, 0x7FFF,
                            0x8000, 0x8001, 0xAAAA, 0xC000, 0xFFFE, 0xFFFF}) {
        for (const int64_t n : {int64_t{0}, int64_t{1}, d - 1, d, d + 1, 2 * d - 2, 2 * d - 1, 2 * d, 2 * d + 1,
                                int64_t{0x7FFF}, int64_t{0x8000}, int64_t{0xFFFF}}) {
            const std::pair<uint32_t, uint32_t> p{static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
            if (n >= 0 && n <= 0xFFFF && std::find(pairs.begin(), pairs.end(), p) == pairs.end())
                pairs.push_back(p);
        }
    }
    while (static_cast<long>(pairs.size()) < cases) {
        const uint32_t d = 1 + rng.below(0xFFFF);
        const uint32_t n = rng.below(8) == 0 ? rng.below(0x10000) : rng.below(std::min(2 * d, 0x10000u));
        pairs.emplace_back(n, d);
    }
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
