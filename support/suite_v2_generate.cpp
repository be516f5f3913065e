// The generated files of format v2: command cases from six sources in turn,
// then cases aimed at whatever target those leave short; the opcodes that run
// no command; register moves; the divider.
#include "support/suite_v2.h"

#include "support/command_fields.h"
#include "support/command_names.h"
#include "support/json_writer.h"
#include "support/records.h"
#include "support/suite_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace psx::gte_support {
namespace {

// Where a v2 case comes from: v1's four generators, a game-like scene whose
// model lies in view, words drawn uniformly, IR0-IR3 at their edges over an
// edge-biased or game-like record, and depths that send the divider to seed
// entries drawn at random.
enum SourceV2 { v2_edge, v2_random, v2_game, v2_in_view, v2_varied, v2_bound, v2_ir_edges, v2_divisions, V2_SOURCES };
constexpr const char *SOURCE_TAGS[V2_SOURCES] = {"edge",  "random",   "game",     "in-view",
                                                 "varied", "bound", "ir-edges", "divisions"};

// IR1-IR3 at their edges: 0, +-1, the 16-bit ends, 1.0 in 4.12 and beside it,
// the values whose squares cross IR's bound (181/182 without sf, 11585/11586
// with), and those whose product with an IR0 of 1.0 does (7/8, -8/-9).
constexpr int32_t IR_EDGES[] = {0,      1,      -1,     2,     -2,     7,      8,       -8,     -9,
                                0x7FFF, 0x7FFE, -0x7FFF, -0x8000, 0x1000, -0x1000, 0xFFF, -0xFFF, 0x1001,
                                -0x1001, 181,   -181,   182,   -182,   11585,  -11585, 11586,  -11586,
                                0x80,   -0x80,  0xF80};
constexpr int32_t IR0_EDGES[] = {0, 1, -1, 0x800, 0xFFF, 0x1000, 0x1001, 0x7FFF, -0x8000};

// Each file's stream: v1's numbering moved past the 0x42 that v1 uses.
constexpr uint32_t V2_STREAMS = 0x100;
// A command file draws this many candidates per case it holds: the pool from
// which its aimed cases come, and what names.json says it can reach.
constexpr long POOL_FACTOR = 16;
// Aimed cases top each target up to this many times its floor.
constexpr double AIM_MARGIN = 1.5;

psx_gte_state v2_record(EdgeRandom &rng, int source) {
    switch (source) {
    case v2_edge: return drawn_record(rng, edge_biased);
    case v2_random: {
        psx_gte_state s;
        for (int r = 0; r < 32; ++r) {
            s.data[r] = static_cast<int32_t>(rng.next());
            s.ctrl[r] = static_cast<int32_t>(rng.next());
        }
        return s;
    }
    case v2_game: return drawn_record(rng, game_like);
    case v2_in_view: {
        // The vertices of a model a few hundred units across at the scene's
        // depth (800-4000), which project inside the 320x240 screen with sf=1,
        // and a depth cue scaled so that IR0 stays within 0..0x1000 there.
        psx_gte_state s = drawn_record(rng, game_like);
        for (int v = 0; v < 3; ++v) {
            s.data[2 * v] = static_cast<int32_t>(drawn_halves(rng, -400, 400));
            s.data[2 * v + 1] = rng.between(-400, 400);
        }
        s.ctrl[PSX_GTE_DQA] = rng.between(-120, -1);
        s.ctrl[PSX_GTE_DQB] = rng.between(0x800000, 0x1000000);
        return s;
    }
    case v2_varied: return drawn_record(rng, varied_lighting);
    case v2_bound: return drawn_record(rng, bound_targeted);
    case v2_divisions: {
        // RT's third row (0, 0, 1.0) and TRZ make each vertex's depth TRZ + VZ:
        // the first a divisor from a seed entry drawn at random, the others
        // any with H between the depth and twice it, as H is for the first.
        psx_gte_state s = drawn_record(rng, bound_targeted);
        s.ctrl[PSX_GTE_RT31RT32] = 0;
        s.ctrl[PSX_GTE_RT33] = 0x1000;
        const uint32_t entry = rng.below(DIVIDER_ENTRIES);
        const uint32_t normalised = std::clamp(0x7FC0u + 128 * entry + rng.below(128), 0x8000u, 0xFFFFu);
        const int32_t d = static_cast<int32_t>(std::max(1u, normalised >> rng.below(8)));
        const int32_t h = rng.between(d, std::min(2 * d - 1, 0xFFFF));
        s.ctrl[PSX_GTE_H] = h;
        s.ctrl[PSX_GTE_TRZ] = h / 2 + 1;
        for (int v = 0; v < 3; ++v) {
            const int32_t depth = v == 0 ? d : rng.between(h / 2 + 1, h);
            s.data[PSX_GTE_VZ0 + 2 * v] = depth - (h / 2 + 1);
        }
        s.ctrl[PSX_GTE_DQA] = rng.between(-0x8000, 0x7FFF) | 1; // never 0: MAC0 shows the quotient
        return s;
    }
    default: {
        psx_gte_state s = drawn_record(rng, rng.below(2) == 0 ? edge_biased : game_like);
        if (rng.below(2) == 0)
            s.data[PSX_GTE_IR0] = IR0_EDGES[rng.below(std::size(IR0_EDGES))];
        for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
            s.data[r] = rng.below(4) != 0 ? IR_EDGES[rng.below(std::size(IR_EDGES))] : rng.between(-0x8000, 0x7FFF);
        return s;
    }
    }
}

// The words a record holds, as a v2 case writes them: SXYP and IRGB first,
// so every register after them holds what it is written.
Registers raw_words(const psx_gte_state &s) {
    Registers w;
    for (int r = 0; r < 32; ++r) {
        w[static_cast<size_t>(r)] = static_cast<uint32_t>(s.data[r]);
        w[static_cast<size_t>(32 + r)] = static_cast<uint32_t>(s.ctrl[r]);
    }
    return w;
}

// Sets bits of the word's 25-bit command that no field of it uses, now and then.
uint32_t with_unread_bits(uint32_t word, EdgeRandom &rng) {
    if (rng.below(8) == 0)
        word |= static_cast<uint32_t>(rng.next()) & ~COP2_COMMAND_MASK & ~(PSX_GTE_OPCODE_MASK | fields_read(word));
    return word;
}

struct Candidate {
    Registers initial;
    uint32_t word;
    int source;
    CaseReach reach;
};

// Candidate k of a command file: MVMVA's combination k % 64, then sf x lm and
// the source in turn, so that every pairing comes up evenly.
Candidate candidate(uint32_t opcode, long k, long combinations, EdgeRandom &rng) {
    const auto combination = static_cast<uint32_t>(k % combinations);
    const long turn = k / combinations;
    const auto sf_lm = static_cast<uint32_t>(turn % 4);
    Candidate c;
    c.word = with_unread_bits(COP2_COMMAND | PSX_GTE_COMMAND_WORD(opcode, sf_lm >> 1, sf_lm & 1, combination >> 4,
                                                                 (combination >> 2) & 3, combination & 3),
                              rng);
    c.source = static_cast<int>(turn / 4 % V2_SOURCES);
    psx_gte_state s = v2_record(rng, c.source);
    fill_unread(s, c.word, rng);
    c.initial = raw_words(s);
    psx_gte_state loaded = suite_v2_loaded(c.initial);
    const Registers before = read_all(loaded);
    psx_gte_command(&loaded, c.word);
    c.reach = case_reach(c.word, before, read_all(loaded));
    return c;
}

std::vector<Candidate> pool(uint32_t opcode, uint64_t seed, long count, CommandReach &reach) {
    EdgeRandom rng = file_stream(seed, V2_STREAMS + opcode);
    const long combinations = opcode == PSX_GTE_OP_MVMVA ? MVMVA_COMBINATIONS : 1;
    std::vector<Candidate> all;
    all.reserve(static_cast<size_t>(POOL_FACTOR * count));
    for (long k = 0; k < POOL_FACTOR * count; ++k) {
        all.push_back(candidate(opcode, k, combinations, rng));
        reach.add(all.back().reach);
    }
    return all;
}

} // namespace

std::string suite_v2_head(const char *kind, const char *command) {
    JsonWriter json;
    json.begin_object().key("format").value(SUITE_V2_FORMAT).key("kind").value(kind);
    if (command != nullptr)
        json.key("command").value(command);
    if (std::string_view(kind) != "divider") {
        json.key("write_order").begin_array();
        for (const int r : SUITE_V2_WRITE_ORDER)
            json.value(int64_t{r});
        json.end_array();
    }
    return json.key("cases").text();
}

CommandReach command_reach(uint32_t opcode, uint64_t seed, long cases) {
    CommandReach reach;
    pool(opcode, seed, opcode == PSX_GTE_OP_MVMVA ? mvmva_cases(cases) : cases, reach);
    return reach;
}

SuiteFile command_file_v2(uint32_t opcode, uint64_t seed, long cases, CommandReach &reach) {
    const long count = opcode == PSX_GTE_OP_MVMVA ? mvmva_cases(cases) : cases;
    reach = {};
    std::vector<Candidate> all = pool(opcode, seed, count, reach);
    const std::vector<Target> targets = targets_of(opcode, reach);

    // What the first `count` candidates hit; then, target by target, the
    // candidates after them that hit one left short, until none is.
    std::vector<long> hits(targets.size()), counted(targets.size());
    auto take = [&](const Candidate &c) {
        for (size_t t = 0; t < targets.size(); ++t) {
            counted[t] += targets[t].counts(c.reach);
            hits[t] += targets[t].hit(c.reach);
        }
    };
    for (long k = 0; k < count; ++k)
        take(all[static_cast<size_t>(k)]);
    // Passes over the targets until none is short: the aimed cases of one
    // target raise the count that the others' floors are shares of.
    std::vector<std::pair<size_t, size_t>> aimed; // candidate, target
    size_t next = static_cast<size_t>(count);
    for (size_t added = 1; added > 0;) {
        added = 0;
        for (size_t t = 0; t < targets.size(); ++t) {
            const auto wanted = [&] { return static_cast<long>(std::ceil(AIM_MARGIN * targets[t].floor() * counted[t])); };
            for (size_t k = next; k < all.size() && hits[t] < wanted(); ++k) {
                if (!targets[t].hit(all[k].reach))
                    continue;
                take(all[k]);
                std::swap(all[k], all[next]); // taken: out of every later search
                aimed.emplace_back(next++, t);
                ++added;
            }
        }
    }

    SuiteFile file{command_file_name(opcode), {}, suite_v2_head("command", mnemonic(opcode).c_str())};
    file.cases.reserve(static_cast<size_t>(count) + aimed.size());
    for (long k = 0; k < count; ++k) {
        const Candidate &c = all[static_cast<size_t>(k)];
        file.cases.push_back(command_case_v2(command_name(c.word, k), {SOURCE_TAGS[c.source]}, c.initial, c.word));
    }
    for (const auto &[k, t] : aimed) {
        const Candidate &c = all[k];
        const long index = static_cast<long>(file.cases.size());
        file.cases.push_back(command_case_v2(command_name(c.word, index),
                                             {SOURCE_TAGS[c.source], "aim:" + targets[t].name()}, c.initial, c.word));
    }
    return file;
}

// Each of the 42 opcodes in turn, every source for each; half the words with
// bits 6-24 drawn; FLAG written non-zero, so that its clearing shows.
SuiteFile unrecognised_file_v2(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, V2_STREAMS + OPCODES);
    const long each = (cases + UNRECOGNISED_OPCODES - 1) / UNRECOGNISED_OPCODES;
    SuiteFile file{UNRECOGNISED_FILE, {}, suite_v2_head("command", "UNRECOGNISED")};
    for (uint32_t op = 0; op < OPCODES; ++op) {
        if (recognised(op))
            continue;
        for (long j = 0; j < each; ++j) {
            uint32_t word = COP2_COMMAND | op;
            if (j % 2 == 1)
                word |= static_cast<uint32_t>(rng.next()) & ~COP2_COMMAND_MASK & ~PSX_GTE_OPCODE_MASK;
            const int source = static_cast<int>(j % V2_SOURCES);
            psx_gte_state s = v2_record(rng, source);
            fill_unread(s, word, rng);
            if ((static_cast<uint32_t>(s.ctrl[PSX_GTE_FLAG]) & PSX_GTE_FLAG_WRITE_MASK) == 0)
                s.ctrl[PSX_GTE_FLAG] |= static_cast<int32_t>(1u << (12 + rng.below(19)));
            const long index = static_cast<long>(file.cases.size());
            file.cases.push_back(command_case_v2(command_name(word, index), {SOURCE_TAGS[source]}, raw_words(s), word));
        }
    }
    return file;
}

// As in v1: the first half each register of the 64 in turn, written three
// times and read back with every register the write changed; the second half
// random sequences of moves.
SuiteFile register_file_v2(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, V2_STREAMS + MOVES_GROUP);
    SuiteFile file{REGISTERS_FILE, {}, suite_v2_head("registers", nullptr)};
    const long targeted = cases / 2 / CAPTURE_REGISTERS * CAPTURE_REGISTERS;
    for (long i = 0; i < cases; ++i) {
        const int source = static_cast<int>(i / CAPTURE_REGISTERS % V2_SOURCES);
        psx_gte_state record = v2_record(rng, source);
        fill_unread(record, 0, rng); // an unrecognised opcode reads nothing: every zero is filled
        const Registers initial = raw_words(record);
        psx_gte_state s = suite_v2_loaded(initial);
        std::string name;
        const std::vector<Move> moves = register_moves(i, targeted, s, rng, name);
        file.cases.push_back(
            move_case_v2(name, {SOURCE_TAGS[source], i < targeted ? "one-register" : "sequence"}, initial, moves));
    }
    return file;
}

SuiteFile divider_file_v2(uint64_t seed, long cases) {
    EdgeRandom rng = file_stream(seed, V2_STREAMS + DIVIDER);
    SuiteFile file{DIVIDER_FILE, {}, suite_v2_head("divider", nullptr)};
    size_t corners = 0;
    std::vector<std::pair<uint32_t, uint32_t>> pairs = divider_pairs(rng, cases, corners);
    // Among the corners, the first numerators just below 2d whose quotient
    // reaches the ceiling 0x1FFFF all the same (no overflow there: no flag).
    std::vector<std::pair<uint32_t, uint32_t>> ceiling;
    for (uint32_t d = 1; 2 * d - 1 <= 0xFFFF && ceiling.size() < 8; ++d)
        if (psx_gte_unr_divide(2 * d - 1, d) == 0x1FFFF)
            ceiling.emplace_back(2 * d - 1, d);
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(corners), ceiling.begin(), ceiling.end());
    corners += ceiling.size();
    pairs.resize(std::max(corners, static_cast<size_t>(cases)));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto [n, d] = pairs[i];
        const uint32_t q = psx_gte_unr_divide(n, d);
        char name[64];
        std::snprintf(name, sizeof name, "UNR n=0x%04x d=0x%04x #%zu", n, d, i);
        JsonWriter json;
        json.begin_object().key("name").value(name);
        json.key("tags").begin_array().value(i < corners ? "corner" : "sample").end_array();
        json.key("n").value(int64_t{n}).key("d").value(int64_t{d}).key("quotient").value(int64_t{q});
        json.key("overflow").boolean(n >= 2 * d).key("saturated").boolean(q == 0x1FFFF);
        file.cases.push_back(json.end_object().text());
    }
    return file;
}

} // namespace psx::gte_support
