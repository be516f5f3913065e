// The divider's seed table ends in 0xFF, the low byte of 0x100 - 0x101, where
// the hardware has 0: divisors that normalise to 0xFFC0 and above go wrong, in
// the divider and in RTPS and RTPT.
#include "adapter_base.h"

#include <bit>

namespace {

uint32_t seed(uint32_t i) {
    const uint32_t v = (0x40000u / (0x100u + i) + 1) >> 1;
    return (v - 0x101u) & 0xFF; // the last entry wraps to 0xFF
}

uint32_t core(uint32_t n, uint32_t d) {
    const int z = std::countl_zero(static_cast<uint16_t>(d));
    const uint64_t dn = d << z, u = seed(static_cast<uint32_t>((dn - 0x7FC0u) >> 7)) + 0x101u;
    const uint64_t t = (0x2000080u - dn * u) >> 8;
    const uint64_t r = static_cast<uint32_t>((t * u + 0x80u) >> 8);
    const uint64_t q = (r * (uint64_t{n} << z) + 0x8000u) >> 16;
    return q > 0x1FFFF ? 0x1FFFF : static_cast<uint32_t>(q);
}

uint32_t divide(uint32_t n, uint32_t d) {
    for (; d > 0xFFFF; d >>= 1)
        n >>= 1;
    return n >= 2ull * d ? 0x1FFFF : core(n, d);
}

int64_t mac0_flags(int64_t v) {
    return v > INT32_MAX ? PSX_GTE_FLAG_MAC0_POS : v < INT32_MIN ? PSX_GTE_FLAG_MAC0_NEG : 0;
}

int32_t screen(int64_t sum, uint32_t saturated, uint32_t &flag) {
    const int64_t c = sum >> 16;
    if (c >= -0x400 && c <= 0x3FF)
        return static_cast<int32_t>(c);
    flag |= static_cast<uint32_t>(mac0_flags(sum)) | saturated;
    return c < 0 ? -0x400 : 0x3FF;
}

// Each vertex's screen point again from this divider's quotient, with the
// record holding the vertex's IR1, IR2 and pushed point.
struct Vertices {
    psx_gte_state *s;
    uint32_t flag, q;
};

void vertex(const psx_gte_precise_vertex *p, void *user) {
    Vertices &v = *static_cast<Vertices *>(user);
    psx_gte_state *s = v.s;
    const uint32_t h = static_cast<uint32_t>(s->ctrl[PSX_GTE_H]) & 0xFFFF;
    v.q = h < 2 * p->sz3 ? core(h, p->sz3) : 0x1FFFF;
    const int64_t x = int64_t{s->data[PSX_GTE_IR1]} * v.q + s->ctrl[PSX_GTE_OFX];
    const int64_t y = int64_t{s->data[PSX_GTE_IR2]} * v.q + s->ctrl[PSX_GTE_OFY];
    const int32_t sx = screen(x, PSX_GTE_FLAG_SX2_SAT, v.flag), sy = screen(y, PSX_GTE_FLAG_SY2_SAT, v.flag);
    s->data[PSX_GTE_SXY2] = static_cast<int32_t>(static_cast<uint32_t>(sy) << 16 | (static_cast<uint32_t>(sx) & 0xFFFF));
}

void command(void *gte, uint32_t word) {
    if (adapter::opcode(word) != PSX_GTE_OP_RTPS && adapter::opcode(word) != PSX_GTE_OP_RTPT) {
        adapter::command(gte, word);
        return;
    }
    Vertices v{adapter::state(gte), 0, 0};
    const psx_gte_hooks hooks{nullptr, vertex, &v};
    psx_gte_command_with_hooks(v.s, word, &hooks);
    // The depth cue from the last quotient.
    psx_gte_state *s = v.s;
    const int64_t d = int64_t{static_cast<int16_t>(s->ctrl[PSX_GTE_DQA])} * v.q + s->ctrl[PSX_GTE_DQB];
    v.flag |= static_cast<uint32_t>(mac0_flags(d));
    s->data[PSX_GTE_MAC0] = static_cast<int32_t>(static_cast<uint32_t>(d));
    const int64_t ir0 = d >> 12;
    s->data[PSX_GTE_IR0] = static_cast<int32_t>(ir0 < 0 ? 0 : ir0 > 0x1000 ? 0x1000 : ir0);
    if (ir0 < 0 || ir0 > 0x1000)
        v.flag |= PSX_GTE_FLAG_IR0_SAT;
    adapter::change_flag(s,
                         PSX_GTE_FLAG_SX2_SAT | PSX_GTE_FLAG_SY2_SAT | PSX_GTE_FLAG_MAC0_POS | PSX_GTE_FLAG_MAC0_NEG |
                             PSX_GTE_FLAG_IR0_SAT,
                         v.flag);
}

} // namespace

PSX_GTE_TEST_ADAPTER("seed table ending in 0xFF", adapter::write_data, adapter::write_ctrl, command, divide)
