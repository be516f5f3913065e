// What each command can set and reach, derived here from the model itself on
// records of its own (uniform words, edge-biased ones, words at the 16- and
// 32-bit extremes, bound-targeted, game-like and unevenly lit scenes, every
// sf, lm and MVMVA combination), must be what suite/v2/names.json says:
// a bit the model can set that the file leaves out, or one it cannot that
// the file lists, fails. The generator aims the suite's cases at that list.
#include "support/command_names.h"
#include "support/edge_random.h"
#include "support/records.h"
#include "support/suite_v2.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace psx::gte_support;

constexpr long RECORDS = 24000; // per command and word form: sf x lm (x MVMVA's 64 combinations / 16)

// A record of words at the extremes: each register an edge value or its
// halves two of them, with their signs drawn.
psx_gte_state extreme_record(EdgeRandom &rng) {
    static constexpr uint32_t ENDS[] = {0x7FFF, 0x8000, 0xFFFF, 0, 1, 0x1000, 0xF000};
    psx_gte_state s;
    for (int r = 0; r < 64; ++r) {
        uint32_t w = 0;
        switch (rng.below(3)) {
        case 0: w = rng.edge(); break;
        case 1: {
            const uint32_t high = ENDS[rng.below(std::size(ENDS))];
            w = high << 16 | ENDS[rng.below(std::size(ENDS))];
            break;
        }
        default: w = rng.below(2) == 0 ? 0x7FFFFFFFu : 0x80000000u; break;
        }
        (r < 32 ? s.data[r] : s.ctrl[r - 32]) = static_cast<int32_t>(w);
    }
    return s;
}

psx_gte_state any_record(EdgeRandom &rng, long k) {
    switch (k % 6) {
    case 0: {
        psx_gte_state s;
        for (int r = 0; r < 32; ++r) {
            s.data[r] = static_cast<int32_t>(rng.next());
            s.ctrl[r] = static_cast<int32_t>(rng.next());
        }
        return s;
    }
    case 1: return rng.record();
    case 2: return extreme_record(rng);
    case 3: return bound_record(rng);
    case 4: return game_record(rng);
    default: return varied_record(rng);
    }
}

CommandReach derived(uint32_t opcode, EdgeRandom &rng) {
    const uint32_t forms = opcode == PSX_GTE_OP_MVMVA ? 4 * 64 : 4;
    CommandReach reach;
    for (long k = 0; k < RECORDS * (opcode == PSX_GTE_OP_MVMVA ? 16 : 1); ++k) {
        const auto form = static_cast<uint32_t>(k % forms);
        const uint32_t sf_lm = form % 4, combination = form / 4;
        const uint32_t word = PSX_GTE_COMMAND_WORD(opcode, sf_lm >> 1, sf_lm & 1, combination >> 4,
                                                   (combination >> 2) & 3, combination & 3);
        const psx_gte_state record = any_record(rng, k / forms);
        Registers initial;
        for (int r = 0; r < 32; ++r) {
            initial[static_cast<size_t>(r)] = static_cast<uint32_t>(record.data[r]);
            initial[static_cast<size_t>(32 + r)] = static_cast<uint32_t>(record.ctrl[r]);
        }
        psx_gte_state s = suite_v2_loaded(initial);
        const Registers before = read_all(s);
        psx_gte_command(&s, word);
        reach.add(case_reach(word, before, read_all(s)));
    }
    return reach;
}

std::string bits_named(uint32_t flags, uint64_t sides) {
    std::string out;
    for (int bit = 31; bit >= 12; --bit)
        if ((flags >> bit & 1) != 0)
            out += std::string(" ") + psx_gte_flag_bit_name(static_cast<unsigned>(bit));
    for (int bit = 0; bit < static_cast<int>(all_clamps().size()) * CLAMP_SIDES; ++bit)
        if ((sides >> bit & 1) != 0)
            out += " " + side_name(bit);
    return out.empty() ? " none" : out;
}

TEST(SuiteReach, WhatTheModelCanSetAndReachIsWhatNamesJsonSays) {
    std::ifstream in(std::string(SUITE_V2_DIR) + "/" + NAMES_FILE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<uint32_t, CommandReach> committed;
    std::string error;
    ASSERT_TRUE(reach_from_names(text, committed, error)) << error;
    EdgeRandom rng(0x5EEDC0DE);
    for (const uint32_t op : RECOGNISED_OPCODES) {
        const CommandReach model = derived(op, rng), listed = committed[op];
        EXPECT_EQ(model, listed) << mnemonic(op) << ": the model reaches" << bits_named(model.flags & ~listed.flags, model.sides & ~listed.sides)
                                 << " beyond names.json; names.json lists" << bits_named(listed.flags & ~model.flags, listed.sides & ~model.sides)
                                 << " that the model did not reach";
    }
}

} // namespace
