// Differential test: the module against the frozen reference, bit for bit,
// on every opcode and field combination and on about a million random,
// edge-biased records and command words; all 64 words and every hook call
// are compared, through psx_gte_command, through the function
// psx_gte_command_entry returns and through psx_gte_command_with_hooks.
// PSX_GTE_DIFF_SEED replays a run, PSX_GTE_DIFF_CASES sets its length (a
// longer run on request).
#include "ref_gte.h"
#include "seeded_run.h"
#include "support/edge_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

// Found by argument lookup, so it stands in the global namespace with the type.
static bool operator==(const psx_gte_precise_vertex &a, const psx_gte_precise_vertex &b) {
    return a.vertex == b.vertex && a.vx == b.vx && a.vy == b.vy && a.vz == b.vz && a.screen_x == b.screen_x &&
           a.screen_y == b.screen_y && a.z == b.z && a.quotient == b.quotient && a.sx2 == b.sx2 && a.sy2 == b.sy2 &&
           a.sz3 == b.sz3;
}

namespace {

struct Call {
    int32_t vx, vy, vz, sx2, sy2;
    bool operator==(const Call &) const = default;
};
struct Calls {
    std::vector<Call> plain;
    std::vector<psx_gte_precise_vertex> precise;
    void clear() { plain.clear(), precise.clear(); }
};
Calls module_calls, reference_calls;

void module_plain(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) { module_calls.plain.push_back({a, b, c, d, e}); }
void reference_plain(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    reference_calls.plain.push_back({a, b, c, d, e});
}
void record_precise(const psx_gte_precise_vertex *v, void *user) { static_cast<Calls *>(user)->precise.push_back(*v); }
void record_given(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, void *user) {
    static_cast<Calls *>(user)->plain.push_back({a, b, c, d, e});
}

class Reference : public ::testing::Test {
  protected:
    void SetUp() override {
        psx_gte_vertex_hook = module_plain;
        ref_gte_vertex_hook = reference_plain;
        psx_gte_set_precise_vertex_hook(record_precise, &module_calls);
        ref_gte_set_precise_vertex_hook(record_precise, &reference_calls);
    }
    void TearDown() override {
        psx_gte_vertex_hook = nullptr;
        ref_gte_vertex_hook = nullptr;
        psx_gte_set_precise_vertex_hook(nullptr, nullptr);
        ref_gte_set_precise_vertex_hook(nullptr, nullptr);
    }

    // Runs one command word on copies of a record through both; true when they agree.
    static bool same_command(const psx_gte_state &start, uint32_t command, std::string &why) {
        psx_gte_state mine = start, theirs = start;
        module_calls.clear();
        reference_calls.clear();
        psx_gte_command(&mine, command);
        ref_gte_command(&theirs, command);
        for (int r = 0; r < 32; ++r) {
            if (mine.data[r] != theirs.data[r] || mine.ctrl[r] != theirs.ctrl[r]) {
                char text[160];
                const bool data = mine.data[r] != theirs.data[r];
                std::snprintf(text, sizeof text, "%s register %d: module 0x%08x, reference 0x%08x",
                              data ? "data" : "control", r,
                              static_cast<unsigned>(data ? mine.data[r] : mine.ctrl[r]),
                              static_cast<unsigned>(data ? theirs.data[r] : theirs.ctrl[r]));
                why = text;
                return false;
            }
        }
        if (!(module_calls.plain == reference_calls.plain) || !(module_calls.precise == reference_calls.precise)) {
            why = "hook calls differ";
            return false;
        }
        // The command's own function, looked up as a recompiler does, runs it alike.
        psx_gte_state direct = start;
        module_calls.clear();
        psx_gte_command_entry(command)(&direct, command);
        if (std::memcmp(&direct, &theirs, sizeof direct) != 0 || !(module_calls.plain == reference_calls.plain) ||
            !(module_calls.precise == reference_calls.precise)) {
            why = "psx_gte_command_entry's function differs from the reference";
            return false;
        }
        // Hooks given with the call: the same calls, and none of the module-wide hooks, which stay installed.
        psx_gte_state given = start;
        Calls given_calls;
        const psx_gte_hooks hooks{record_given, record_precise, &given_calls};
        module_calls.clear();
        psx_gte_command_with_hooks(&given, command, &hooks);
        if (std::memcmp(&given, &theirs, sizeof given) != 0 || !(given_calls.plain == reference_calls.plain) ||
            !(given_calls.precise == reference_calls.precise) || !module_calls.plain.empty() ||
            !module_calls.precise.empty()) {
            why = "psx_gte_command_with_hooks differs from the reference, or called the module-wide hooks";
            return false;
        }
        // No hooks given: no call at all.
        given = start;
        psx_gte_command_with_hooks(&given, command, nullptr);
        if (std::memcmp(&given, &theirs, sizeof given) != 0 || !module_calls.plain.empty() ||
            !module_calls.precise.empty()) {
            why = "psx_gte_command_with_hooks without hooks differs from the reference";
            return false;
        }
        // And with no hook installed, where the module may take another path.
        psx_gte_state unhooked = start;
        const psx_gte_vertex_hook_fn plain = psx_gte_vertex_hook;
        psx_gte_vertex_hook = nullptr;
        psx_gte_set_precise_vertex_hook(nullptr, nullptr);
        psx_gte_command(&unhooked, command);
        psx_gte_vertex_hook = plain;
        psx_gte_set_precise_vertex_hook(record_precise, &module_calls);
        if (std::memcmp(&unhooked, &theirs, sizeof unhooked) != 0) {
            why = "the module without hooks differs from the reference";
            return false;
        }
        if (psx_gte_command_cycles(command) != ref_gte_command_cycles(command)) {
            why = "cycles differ";
            return false;
        }
        return true;
    }
};

TEST_F(Reference, EveryOpcodeAndFieldCombination) {
    psx::gte_support::EdgeRandom rng(0x5EED);
    std::string why;
    for (int round = 0; round < 8; ++round) {
        const psx_gte_state start = rng.record();
        for (uint32_t op = 0; op < 64; ++op)
            for (uint32_t fields = 0; fields < 256; ++fields) {
                // sf, lm and the six MVMVA bits, every combination.
                const uint32_t command = op | (fields & 1) << 19 | (fields >> 1 & 1) << 10 | (fields >> 2) << 13;
                ASSERT_TRUE(same_command(start, command, why)) << std::hex << "command 0x" << command << ": " << why;
            }
    }
}

// Records whose words sit where the module switches between a quick and a
// checked path: components at 2^30 (translation, background, far colour),
// and values that leave MACs, IRs and colours at their clamp bounds.
TEST_F(Reference, BoundsOfTheQuickPaths) {
    static constexpr uint32_t bounds[] = {
        0x3FFFFFFF, 0x40000000, 0xC0000000, 0xBFFFFFFF, // safe components and the first unsafe ones
        0x00000FFF, 0x00001000, 0x00000FF0, 0x00007FFF, 0x00008000, 0xFFFF8000, 0xFFFF7FFF,
        0xFFFFFFFF, 0x00000000, 0x00000001, 0x00010000, 0x0FFF0FFF, 0x10001000, 0x7FFF0001,
    };
    psx::gte_support::EdgeRandom rng(0xB0D5);
    std::string why;
    for (int round = 0; round < 24; ++round) {
        psx_gte_state start = rng.record();
        for (int r = 0; r < 32; ++r) {
            if (rng.below(3) == 0)
                start.data[r] = static_cast<int32_t>(bounds[rng.below(std::size(bounds))]);
            if (rng.below(3) == 0)
                start.ctrl[r] = static_cast<int32_t>(bounds[rng.below(std::size(bounds))]);
        }
        for (uint32_t op = 0; op < 64; ++op)
            for (uint32_t fields = 0; fields < 256; ++fields) {
                const uint32_t command = op | (fields & 1) << 19 | (fields >> 1 & 1) << 10 | (fields >> 2) << 13;
                ASSERT_TRUE(same_command(start, command, why)) << std::hex << "command 0x" << command << ": " << why;
            }
    }
}

TEST_F(Reference, RandomRecordsAndCommandWords) {
    const auto [seed, cases] = seeded_run("differential test", "PSX_GTE_DIFF", 1000000);
    psx::gte_support::EdgeRandom rng(seed);
    std::string why;
    for (uint64_t i = 0; i < cases; ++i) {
        const psx_gte_state start = rng.record();
        const uint32_t command = rng.command();
        ASSERT_TRUE(same_command(start, command, why))
            << "case " << i << ", seed " << seed << std::hex << ", command 0x" << command << ": " << why;
    }
}

TEST_F(Reference, RegisterAccessAndDivision) {
    psx::gte_support::EdgeRandom rng(env_or("PSX_GTE_DIFF_SEED", 0xD1FF));
    for (int i = 0; i < 200000; ++i) {
        psx_gte_state mine = rng.record(), theirs = mine;
        const int reg = rng.below(4) == 0 ? static_cast<int>(rng.next()) : static_cast<int>(rng.below(32));
        const uint32_t value = rng.word();
        ASSERT_EQ(psx_gte_read_data(&mine, reg), ref_gte_read_data(&theirs, reg)) << reg;
        ASSERT_EQ(psx_gte_read_ctrl(&mine, reg), ref_gte_read_ctrl(&theirs, reg)) << reg;
        if (rng.below(2) == 0) {
            psx_gte_write_data(&mine, reg, value);
            ref_gte_write_data(&theirs, reg, value);
        } else {
            psx_gte_write_ctrl(&mine, reg, value);
            ref_gte_write_ctrl(&theirs, reg, value);
        }
        ASSERT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0) << "write of register " << reg;
        const uint32_t n = rng.word(), d = rng.below(2) == 0 ? rng.below(0x10000) : rng.word();
        ASSERT_EQ(psx_gte_unr_divide(n, d), ref_gte_unr_divide(n, d)) << n << " / " << d;
    }
}

} // namespace
