// What hosts use beyond the commands: timing, disassembly, register names,
// the precise vertex hook.
#include "gte_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the calls a host makes around command execution: cycle counts, disassembly text, register
// names and the per-vertex hooks. The first three are plain lookups, tested with tables that also
// feed in bits or indexes outside the normal range. The hook test is the stateful one: it installs
// two global hooks, runs RTPT and RTPS, removes the hooks, and only then compares what they
// recorded. Both hooks append to one Calls object, which is how their relative order becomes
// visible.
TEST(Cycles, DocumentedTimingPerCommand) {
    const std::pair<uint32_t, uint32_t> table[] = {
        {0x01, 15}, {0x06, 8}, {0x0C, 6}, {0x10, 8}, {0x11, 8}, {0x12, 8}, {0x13, 19}, {0x14, 13},
        {0x16, 44}, {0x1B, 17}, {0x1C, 11}, {0x1E, 14}, {0x20, 30}, {0x28, 5}, {0x29, 8}, {0x2A, 17},
        {0x2D, 5}, {0x2E, 6}, {0x30, 23}, {0x3D, 5}, {0x3E, 5}, {0x3F, 39},
    };
    int recognised = 0;
    // Walks the whole six-bit opcode space, so an opcode with no table row must report 0 cycles.
    for (uint32_t op = 0; op < 64; ++op) {
        uint32_t expected = 0;
        for (const auto &[code, cycles] : table)
            if (code == op)
                expected = cycles, ++recognised;
        EXPECT_EQ(psx_gte_command_cycles(op), expected) << std::hex << op;
        EXPECT_EQ(psx_gte_command_cycles(op | 0xFFFFFFC0u), expected) << "other bits are ignored";
    }
    // Counts the table rows matched by the loop. Dropping a row, or giving one a code of 0x40 or
    // more, changes the total.
    EXPECT_EQ(recognised, 22);
}

std::string disassemble(uint32_t command) {
    char buf[64];
    const size_t n = psx_gte_disassemble(command, buf, sizeof buf);
    // The returned length would exceed strlen if the text had been cut to fit buf. EXPECT is used
    // because ASSERT can't appear in a function that returns a value.
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

TEST(Disassembly, MnemonicAndTheFieldsEachCommandUses) {
    // The MVMVA rows build their fields by hand: mx at bit 17, v at bit 15, cv at bit 13. NCLIP
    // has sf and lm set in its word, yet neither is printed.
    const std::pair<uint32_t, const char *> cases[] = {
        {0x80001, "RTPS sf=1 lm=0"},
        {0x00430, "RTPT sf=0 lm=1"},
        {0x80406, "NCLIP"},
        {0x2D, "AVSZ3"},
        {0x2E, "AVSZ4"},
        {0x80012, "MVMVA sf=1 lm=0 mx=RT v=V0 cv=TR"},
        {0x12 | 1u << 17 | 3u << 15 | 3u << 13 | 1u << 10, "MVMVA sf=0 lm=1 mx=LLM v=IR cv=NONE"},
        {0x12 | 2u << 17 | 2u << 15 | 2u << 13, "MVMVA sf=0 lm=0 mx=LCM v=V2 cv=FC"},
        {0x12 | 3u << 17 | 1u << 15 | 1u << 13, "MVMVA sf=0 lm=0 mx=RESERVED v=V1 cv=BK"},
        {0x8003F, "NCCT sf=1 lm=0"},
        {0x3C, "UNRECOGNISED op=0x3c"},
        {0xFFFFFFC0, "UNRECOGNISED op=0x00"},
    };
    for (const auto &[command, text] : cases)
        EXPECT_EQ(disassemble(command), text) << std::hex << command;
}

TEST(Disassembly, BufferSizesBehaveLikeSnprintf) {
    const char *full = "RTPS sf=1 lm=0";
    const size_t length = std::strlen(full);
    struct Case { size_t size; const char *stored; };
    // The full text has 14 characters. Size 5 keeps four and the terminator, size 14 loses the
    // final 0, and size 15 is the first that holds it all; the return value stays 14 throughout.
    const Case cases[] = {{1, ""}, {5, "RTPS"}, {length, "RTPS sf=1 lm="}, {length + 1, full}, {64, full}};
    for (const Case &c : cases) {
        // Longer than the largest size tested (64), so buf[c.size] below is always a valid guard
        // byte.
        char buf[80];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(psx_gte_disassemble(0x80001, buf, c.size), length) << c.size;
        EXPECT_STREQ(buf, c.stored) << c.size;
        EXPECT_EQ(buf[c.size], 'X') << "nothing written past size " << c.size;
    }
    char untouched = 'X';
    // With size 0 not even a terminator may be stored.
    EXPECT_EQ(psx_gte_disassemble(0x80001, &untouched, 0), length);
    EXPECT_EQ(untouched, 'X');
    EXPECT_EQ(psx_gte_disassemble(0x80001, nullptr, 0), length) << "size 0 only measures";
}

TEST(RegisterNames, MnemonicsWithTheFiveBitRule) {
    // Position in these arrays is the register number, so the order of the names matters.
    const char *data[] = {"VXY0", "VZ0", "VXY1", "VZ1", "VXY2", "VZ2", "RGBC", "OTZ", "IR0", "IR1", "IR2",
                          "IR3", "SXY0", "SXY1", "SXY2", "SXYP", "SZ0", "SZ1", "SZ2", "SZ3", "RGB0", "RGB1",
                          "RGB2", "RES1", "MAC0", "MAC1", "MAC2", "MAC3", "IRGB", "ORGB", "LZCS", "LZCR"};
    const char *control[] = {"RT11RT12", "RT13RT21", "RT22RT23", "RT31RT32", "RT33", "TRX", "TRY", "TRZ",
                             "L11L12", "L13L21", "L22L23", "L31L32", "L33", "RBK", "GBK", "BBK",
                             "LR1LR2", "LR3LG1", "LG2LG3", "LB1LB2", "LB3", "RFC", "GFC", "BFC",
                             "OFX", "OFY", "H", "DQA", "DQB", "ZSF3", "ZSF4", "FLAG"};
    for (int r = 0; r < 32; ++r) {
        EXPECT_STREQ(psx_gte_data_register_name(r), data[r]);
        EXPECT_STREQ(psx_gte_control_register_name(r), control[r]);
        EXPECT_STREQ(psx_gte_data_register_name(r + 32), data[r]);
        // r - 32 covers -32..-1. Only the low five bits select the register, so -32 means 0 and -1
        // means 31.
        EXPECT_STREQ(psx_gte_control_register_name(r - 32), control[r]);
    }
    EXPECT_STREQ(psx_gte_data_register_name(-1), "LZCR");
    EXPECT_STREQ(psx_gte_control_register_name(INT32_MIN), "RT11RT12");
}

struct Calls {
    std::vector<std::string> order;
    std::vector<psx_gte_precise_vertex> precise;
};
// The plain hook has no user argument, so it reaches the recorder through this pointer, which must
// be set before a command runs with that hook installed.
Calls *calls = nullptr;

void plain_hook(int32_t vx, int32_t, int32_t, int32_t, int32_t) { calls->order.push_back("plain " + std::to_string(vx)); }
void precise_hook(const psx_gte_precise_vertex *v, void *user) {
    Calls *c = static_cast<Calls *>(user);
    c->order.push_back("precise " + std::to_string(v->vx));
    // Stores a copy of the vertex, so the test can examine it after the command has returned.
    c->precise.push_back(*v);
}

TEST(PreciseHook, CalledAfterThePlainHookWithFullWidthSums) {
    Calls recorded;
    calls = &recorded;
    psx_gte_vertex_hook = plain_hook;
    psx_gte_set_precise_vertex_hook(precise_hook, &recorded);
    Gte g;
    g.identity_rt().ctrl(PSX_GTE_H, 1000).ctrl(PSX_GTE_OFX, 0x10000).ctrl(PSX_GTE_OFY, 0x20000)
        .ctrl(PSX_GTE_DQA, 0x100).ctrl(PSX_GTE_DQB, 0x800000);
    g.vertex(0, 100, 50, 1000).vertex(1, 10, 20, 500).vertex(2, -10, -20, 2000).run(0x80030);
    Gte far;
    far.identity_rt().ctrl(PSX_GTE_H, 1000).ctrl(PSX_GTE_OFX, 0xA00000).vertex(0, 30000, 0, 100).run(0x80001);
    // Both hooks lead to the local recorder and must be removed before it goes out of scope. Doing
    // it ahead of the checks matters, since a failing ASSERT returns from the test at once.
    psx_gte_vertex_hook = nullptr;
    psx_gte_set_precise_vertex_hook(nullptr, nullptr);

    const std::vector<std::string> order = {"plain 100", "precise 100", "plain 10", "precise 10",
                                            "plain -10", "precise -10", "plain 30000", "precise 30000"};
    EXPECT_EQ(recorded.order, order);
    ASSERT_EQ(recorded.precise.size(), 4u);
    struct Expected { int32_t vertex, vx, vy, vz; int64_t z; uint32_t q; int32_t sx2, sy2; uint32_t sz3; };
    // q is H / z in 16.16, capped at 0x1FFFF. For the second vertex 1000 / 500 is exactly 2.0 and
    // hits the cap, so x is (10 * 0x1FFFF + 0x10000) >> 16 = 20, not 21. The last row has index 0
    // again because it comes from a separate RTPS.
    const Expected expected[] = {
        {0, 100, 50, 1000, 1000, 0x10000, 101, 52, 1000},
        {1, 10, 20, 500, 500, 0x1FFFF, 20, 41, 500},
        {2, -10, -20, 2000, 2000, 0x8000, -4, -8, 2000},
        {0, 30000, 0, 100, 100, 0x1FFFF, 0x3FF, 0, 100},
    };
    for (size_t i = 0; i < 4; ++i) {
        const psx_gte_precise_vertex &v = recorded.precise[i];
        const Expected &e = expected[i];
        EXPECT_EQ(v.vertex, e.vertex) << i;
        EXPECT_EQ(v.vx, e.vx) << i;
        EXPECT_EQ(v.vy, e.vy) << i;
        EXPECT_EQ(v.vz, e.vz) << i;
        EXPECT_EQ(v.z, e.z) << i;
        EXPECT_EQ(v.quotient, e.q) << i;
        EXPECT_EQ(v.sx2, e.sx2) << i;
        EXPECT_EQ(v.sy2, e.sy2) << i;
        EXPECT_EQ(v.sz3, e.sz3) << i;
        // The full-width sums reproduce the stored point once shifted and clamped.
        const auto clamp = [](int64_t x) { return x < -0x400 ? -0x400 : x > 0x3FF ? 0x3FF : x; };
        EXPECT_EQ(clamp(v.screen_x >> 16), v.sx2) << i;
        EXPECT_EQ(clamp(v.screen_y >> 16), v.sy2) << i;
    }
    EXPECT_EQ(recorded.precise[0].screen_x, 100 * 0x10000 + 0x10000);
    // 30000 * 131071 + 10485760 = 3942615760, above the signed 32-bit maximum of 2147483647, so a
    // sum narrowed to int32_t would come out negative.
    EXPECT_EQ(recorded.precise[3].screen_x, int64_t{30000} * 0x1FFFF + 0xA00000) << "beyond 32 bits, unwrapped";
}

} // namespace
