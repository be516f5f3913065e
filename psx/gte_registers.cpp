// The register file: clearing a record and the CPU's view of the 64 registers.
#include "psx/private/gte_internal.h"

#include <bit>
#include <cstddef>
#include <type_traits>

namespace psx::gte {
namespace {

static_assert(std::is_standard_layout_v<psx_gte_state>);
static_assert(std::is_trivially_copyable_v<psx_gte_state>);
static_assert(offsetof(psx_gte_state, data) == 0);
static_assert(offsetof(psx_gte_state, ctrl) == 128);

// IRGB/ORGB pack each of IR1-IR3 as IR / 0x80 clamped to 0..31, five bits each.
inline constexpr int IRGB_SHIFT = 7;
inline constexpr int32_t IRGB_CHANNEL_MAX = 0x1F;
inline constexpr uint32_t IRGB_WRITE_MASK = 0x7FFF;

uint32_t packed_ir_colour(const psx_gte_state &s) {
    uint32_t packed = 0;
    for (int k = 0; k < 3; ++k) {
        int32_t c = low16s(s.data[IR1 + k]) >> IRGB_SHIFT;
        c = c < 0 ? 0 : (c > IRGB_CHANNEL_MAX ? IRGB_CHANNEL_MAX : c);
        packed |= static_cast<uint32_t>(c) << (5 * k);
    }
    return packed;
}

// The number of leading bits equal to bit 31, bit 31 included: 1..32.
constexpr uint32_t leading_bit_count(uint32_t v) {
    const uint32_t x = (v & 0x80000000u) != 0 ? ~v : v;
    return static_cast<uint32_t>(std::countl_zero(x));
}
static_assert(leading_bit_count(0) == 32 && leading_bit_count(0xFFFFFFFF) == 32);
static_assert(leading_bit_count(0xF00) == 20 && leading_bit_count(0xFFFF0000) == 16);
static_assert(leading_bit_count(0x7FFFFFFF) == 1 && leading_bit_count(0x80000000) == 1);

constexpr int reg_index(int reg) { return reg & REGISTER_INDEX_MASK; }

constexpr uint32_t bit(int r) { return uint32_t{1} << r; }

// Data registers read as 16-bit views, and those with reads or writes of their own.
inline constexpr uint32_t DATA_READ_SIGNED = bit(VZ0) | bit(VZ1) | bit(VZ2) | bit(IR0) | bit(IR1) | bit(IR2) | bit(IR3);
inline constexpr uint32_t DATA_READ_UNSIGNED = bit(OTZ) | bit(SZ0) | bit(SZ1) | bit(SZ2) | bit(SZ3);
inline constexpr uint32_t DATA_READ_SPECIAL = bit(SXYP) | bit(IRGB) | bit(ORGB);
inline constexpr uint32_t DATA_WRITE_SPECIAL = bit(SXYP) | bit(IRGB) | bit(ORGB) | bit(LZCS) | bit(LZCR);
// Control registers read sign-extended from 16 bits, and the one whose write is not stored whole.
inline constexpr uint32_t CTRL_READ_SIGNED = bit(RT33) | bit(L33) | bit(LB3) | bit(H) | bit(DQA) | bit(ZSF3) | bit(ZSF4);
inline constexpr uint32_t CTRL_WRITE_SPECIAL = bit(FLAG);

// The public masks of plain moves are the registers these functions leave alone.
static_assert(PSX_GTE_PLAIN_DATA_READS == ~(DATA_READ_SIGNED | DATA_READ_UNSIGNED | DATA_READ_SPECIAL));
static_assert(PSX_GTE_PLAIN_DATA_WRITES == ~DATA_WRITE_SPECIAL);
static_assert(PSX_GTE_PLAIN_CTRL_READS == ~CTRL_READ_SIGNED);
static_assert(PSX_GTE_PLAIN_CTRL_WRITES == ~CTRL_WRITE_SPECIAL);

} // namespace
} // namespace psx::gte

using namespace psx::gte;

extern "C" void psx_gte_reset(psx_gte_state *s) { *s = psx_gte_state{}; }

extern "C" uint32_t psx_gte_read_data(const psx_gte_state *s, int reg) {
    const int r = reg_index(reg);
    if ((DATA_READ_SPECIAL & bit(r)) != 0) [[unlikely]]
        return r == SXYP ? static_cast<uint32_t>(s->data[SXY2]) : packed_ir_colour(*s); // IRGB, ORGB
    const int32_t w = s->data[r];
    if ((DATA_READ_SIGNED & bit(r)) != 0)
        return static_cast<uint32_t>(low16s(w));
    return (DATA_READ_UNSIGNED & bit(r)) != 0 ? low16u(w) : static_cast<uint32_t>(w);
}

extern "C" void psx_gte_write_data(psx_gte_state *s, int reg, uint32_t value) {
    const int r = reg_index(reg);
    if ((DATA_WRITE_SPECIAL & bit(r)) == 0) [[likely]] {
        s->data[r] = static_cast<int32_t>(value);
        return;
    }
    switch (r) {
    case SXYP: // pushes the screen FIFO; the SXYP word itself is never written
        s->data[SXY0] = s->data[SXY1];
        s->data[SXY1] = s->data[SXY2];
        s->data[SXY2] = static_cast<int32_t>(value);
        return;
    case IRGB:
        s->data[IRGB] = static_cast<int32_t>(value & IRGB_WRITE_MASK);
        for (int k = 0; k < 3; ++k)
            s->data[IR1 + k] =
                static_cast<int32_t>(((value >> (5 * k)) & IRGB_CHANNEL_MAX) << IRGB_SHIFT);
        return;
    case LZCS:
        s->data[LZCS] = static_cast<int32_t>(value);
        s->data[LZCR] = static_cast<int32_t>(leading_bit_count(value));
        return;
    default: // ORGB and LZCR are read-only
        return;
    }
}

extern "C" uint32_t psx_gte_read_ctrl(const psx_gte_state *s, int reg) {
    const int r = reg_index(reg);
    const int32_t w = s->ctrl[r];
    return static_cast<uint32_t>((CTRL_READ_SIGNED & bit(r)) != 0 ? low16s(w) : w);
}

extern "C" void psx_gte_write_ctrl(psx_gte_state *s, int reg, uint32_t value) {
    const int r = reg_index(reg);
    if ((CTRL_WRITE_SPECIAL & bit(r)) != 0) // FLAG
        value = with_error_summary(value & FLAG_WRITE_MASK);
    s->ctrl[r] = static_cast<int32_t>(value);
}
