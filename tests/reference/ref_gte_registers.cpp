// Frozen reference copy of the module, for the differential test and the
// benchmarks: do not optimise or change. Entry points are ref_gte_*.
// The register file: clearing a record and the CPU's view of the 64 registers.
#include "ref_gte_internal.h"

#include <bit>
#include <cstddef>
#include <type_traits>

namespace gte_reference {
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

} // namespace
} // namespace gte_reference

using namespace gte_reference;

void ref_gte_reset(psx_gte_state *s) { *s = psx_gte_state{}; }

uint32_t ref_gte_read_data(const psx_gte_state *s, int reg) {
    const int r = reg_index(reg);
    switch (r) {
    case VZ0: case VZ1: case VZ2: case IR0: case IR1: case IR2: case IR3:
        return static_cast<uint32_t>(low16s(s->data[r]));
    case OTZ: case SZ0: case SZ1: case SZ2: case SZ3:
        return low16u(s->data[r]);
    case SXYP:
        return static_cast<uint32_t>(s->data[SXY2]);
    case IRGB: case ORGB:
        return packed_ir_colour(*s);
    default:
        return static_cast<uint32_t>(s->data[r]);
    }
}

void ref_gte_write_data(psx_gte_state *s, int reg, uint32_t value) {
    const int r = reg_index(reg);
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
    case ORGB: case LZCR: // read-only
        return;
    case LZCS:
        s->data[LZCS] = static_cast<int32_t>(value);
        s->data[LZCR] = static_cast<int32_t>(leading_bit_count(value));
        return;
    default:
        s->data[r] = static_cast<int32_t>(value);
        return;
    }
}

uint32_t ref_gte_read_ctrl(const psx_gte_state *s, int reg) {
    const int r = reg_index(reg);
    switch (r) {
    case RT33: case L33: case LB3: case H: case DQA: case ZSF3: case ZSF4:
        return static_cast<uint32_t>(low16s(s->ctrl[r]));
    default:
        return static_cast<uint32_t>(s->ctrl[r]);
    }
}

void ref_gte_write_ctrl(psx_gte_state *s, int reg, uint32_t value) {
    const int r = reg_index(reg);
    if (r == FLAG)
        value = with_error_summary(value & FLAG_WRITE_MASK);
    s->ctrl[r] = static_cast<int32_t>(value);
}
