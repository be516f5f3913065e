// What recompiling hosts use: the function a command word runs, looked up
// once and called directly, and the register moves they may inline.
#include "gte_fixture.h"
#include "support/edge_random.h"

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
    psx::gte_support::EdgeRandom rng(0xE7);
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
    psx::gte_support::EdgeRandom rng(0xE8);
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

// Which register moves are plain loads and stores, found by running them: a
// read returns the register's word as stored, whatever its upper bits; a
// write stores the value whole and touches no other word of the record.
struct PlainMasks {
    uint32_t data_reads = ~0u, data_writes = ~0u, ctrl_reads = ~0u, ctrl_writes = ~0u;
};

PlainMasks observed_plain_moves() {
    psx::gte_support::EdgeRandom rng(0x91A1);
    PlainMasks m;
    for (int trial = 0; trial < 2000; ++trial) {
        const psx_gte_state start = rng.record();
        // Edge values (0xFFFF8000, 0x7FFF7FFF, ...) and random words: upper halves of every kind.
        const uint32_t value = trial % 2 == 0 ? rng.edge() : static_cast<uint32_t>(rng.next());
        for (int r = 0; r < 32; ++r) {
            const uint32_t bit = 1u << r;
            psx_gte_state s = start;
            s.data[r] = static_cast<int32_t>(value);
            s.ctrl[r] = static_cast<int32_t>(value);
            const psx_gte_state before = s;
            if (psx_gte_read_data(&s, r) != value)
                m.data_reads &= ~bit;
            if (psx_gte_read_ctrl(&s, r) != value)
                m.ctrl_reads &= ~bit;
            EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "a read changed the record";

            psx_gte_state written = start, expected = start;
            expected.data[r] = static_cast<int32_t>(value);
            psx_gte_write_data(&written, r, value);
            if (std::memcmp(&written, &expected, sizeof written) != 0)
                m.data_writes &= ~bit;
            written = start;
            expected = start;
            expected.ctrl[r] = static_cast<int32_t>(value);
            psx_gte_write_ctrl(&written, r, value);
            if (std::memcmp(&written, &expected, sizeof written) != 0)
                m.ctrl_writes &= ~bit;
        }
    }
    return m;
}

TEST(PlainMoves, MasksAreTheMovesThatOnlyLoadOrStoreTheirWord) {
    const PlainMasks m = observed_plain_moves();
    EXPECT_EQ(m.data_reads, PSX_GTE_PLAIN_DATA_READS) << std::hex << m.data_reads;
    EXPECT_EQ(m.data_writes, PSX_GTE_PLAIN_DATA_WRITES) << std::hex << m.data_writes;
    EXPECT_EQ(m.ctrl_reads, PSX_GTE_PLAIN_CTRL_READS) << std::hex << m.ctrl_reads;
    EXPECT_EQ(m.ctrl_writes, PSX_GTE_PLAIN_CTRL_WRITES) << std::hex << m.ctrl_writes;
}

} // namespace
