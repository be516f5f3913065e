// What recompiling hosts use: the function a command word runs, looked up
// once and called directly.
#include "gte_fixture.h"
#include "tools/edge_random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each hook call with the FLAG word the hook would read from the record.
struct Seen {
    int32_t vx, sx2, sy2, flag;
    bool operator==(const Seen &) const = default;
};
const psx_gte_state *hooked_record = nullptr;
std::vector<Seen> seen;

void plain(int32_t vx, int32_t, int32_t, int32_t sx2, int32_t sy2) {
    seen.push_back({vx, sx2, sy2, hooked_record->ctrl[PSX_GTE_FLAG]});
}
void precise(const psx_gte_precise_vertex *v, void *) {
    seen.push_back({v->vx, v->sx2, v->sy2, hooked_record->ctrl[PSX_GTE_FLAG]});
}

struct Outcome {
    psx_gte_state after;
    std::vector<Seen> hooks;
};
template <class F>
Outcome observe(const psx_gte_state &start, F command) {
    Outcome r{start, {}};
    hooked_record = &r.after;
    seen.clear();
    command(&r.after);
    r.hooks = seen;
    return r;
}

TEST(CommandEntry, EveryOpcodeSfLmAndMvmvaFieldsRunAsTheCommandDoes) {
    psx_gte_vertex_hook = plain;
    psx_gte_set_precise_vertex_hook(precise, nullptr);
    psx_gte_tools::EdgeRandom rng(0xE7);
    for (int round = 0; round < 6; ++round) {
        const psx_gte_state start = rng.record(); // FLAG too holds an edge value, to be cleared
        for (uint32_t op = 0; op < 64; ++op)
            for (uint32_t fields = 0; fields < 256; ++fields) {
                // sf, lm and the six MVMVA bits, every combination; every other round also bits
                // the hardware ignores.
                uint32_t word = op | (fields & 1) << 19 | (fields >> 1 & 1) << 10 | (fields >> 2) << 13;
                if (round % 2 == 1)
                    word |= static_cast<uint32_t>(rng.next()) & ~(0x3Fu | 1u << 10 | 0x3Fu << 13 | 1u << 19);
                const psx_gte_command_fn entry = psx_gte_command_entry(word);
                ASSERT_NE(entry, nullptr) << std::hex << word;
                const Outcome called = observe(start, [&](psx_gte_state *s) { psx_gte_command(s, word); });
                const Outcome direct = observe(start, [&](psx_gte_state *s) { entry(s, word); });
                ASSERT_EQ(std::memcmp(&called.after, &direct.after, sizeof called.after), 0) << std::hex << word;
                ASSERT_EQ(called.hooks, direct.hooks) << std::hex << word;
            }
    }
    psx_gte_vertex_hook = nullptr;
    psx_gte_set_precise_vertex_hook(nullptr, nullptr);
    hooked_record = nullptr;
}

TEST(CommandEntry, HooksReadFlagClearedWhateverItHeld) {
    psx_gte_vertex_hook = plain;
    Gte g;
    g.identity_rt().ctrl(PSX_GTE_H, 1000).ctrl(PSX_GTE_FLAG, 0x7FFFF000).vertex(0, 30000, 0, 100);
    g.vertex(1, 100, 50, 1000).vertex(2, 1, 2, 3);
    for (const uint32_t word : {0x80001u, 0x80030u}) {
        const Outcome r = observe(g.s, [&](psx_gte_state *s) { psx_gte_command_entry(word)(s, word); });
        ASSERT_FALSE(r.hooks.empty());
        for (const Seen &call : r.hooks)
            EXPECT_EQ(call.flag, 0) << std::hex << word;
        // Then V0's bits: off screen, past 32 bits, divided by too small a depth.
        const uint32_t bits = PSX_GTE_FLAG_SX2_SAT | PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_DIV_OVERFLOW;
        EXPECT_EQ(static_cast<uint32_t>(r.after.ctrl[PSX_GTE_FLAG]), bits | PSX_GTE_FLAG_ERROR) << std::hex << word;
    }
    psx_gte_vertex_hook = nullptr;
    hooked_record = nullptr;
}

TEST(CommandEntry, OneFunctionPerOpcodeSfAndLm) {
    psx_gte_tools::EdgeRandom rng(0xE8);
    for (uint32_t op = 0; op < 64; ++op)
        for (const uint32_t sf_lm : {0u, 1u << 10, 1u << 19, 1u << 19 | 1u << 10}) {
            const psx_gte_command_fn entry = psx_gte_command_entry(op | sf_lm);
            for (int i = 0; i < 32; ++i) {
                const uint32_t other = static_cast<uint32_t>(rng.next()) & ~(0x3Fu | 1u << 10 | 1u << 19);
                EXPECT_EQ(psx_gte_command_entry(op | sf_lm | other), entry) << std::hex << (op | sf_lm | other);
            }
        }
    // RTPS's four forms are four functions; an unrecognised opcode's only clears FLAG.
    EXPECT_NE(psx_gte_command_entry(0x01), psx_gte_command_entry(0x80001));
    EXPECT_NE(psx_gte_command_entry(0x01), psx_gte_command_entry(0x00401));
    Gte g;
    g.ctrl(PSX_GTE_FLAG, 0x7FFFF000).data(PSX_GTE_MAC1, 5);
    psx_gte_state before = g.s;
    psx_gte_command_entry(0x3C)(&g.s, 0x3C);
    before.ctrl[PSX_GTE_FLAG] = 0;
    EXPECT_EQ(std::memcmp(&before, &g.s, sizeof before), 0);
}

} // namespace
