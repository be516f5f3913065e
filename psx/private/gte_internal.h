// Private to the GTE module: register names, FLAG bits and the hardware's
// data widths. Never installed; the public interface is psx/gte.h.
#ifndef PSX_GTE_INTERNAL_H
#define PSX_GTE_INTERNAL_H

#include "psx/gte.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

// The arithmetic helpers are small and hot: inline them into every command.
// A build may define PSX_GTE_INLINE as plain `inline` to leave the choice to
// its compiler, trading speed for size (the WebAssembly build, say).
#ifndef PSX_GTE_INLINE
#if defined(__GNUC__)
#define PSX_GTE_INLINE inline __attribute__((always_inline))
#else
#define PSX_GTE_INLINE inline
#endif
#endif

namespace psx::gte {

// Register numbers, as in the hardware's register maps: data[VXY0], ctrl[FLAG].
#define PSX_GTE_INTERNAL_ENUMERATOR_(name) name,
enum DataReg : int { PSX_GTE_DATA_REGISTERS(PSX_GTE_INTERNAL_ENUMERATOR_) };
enum CtrlReg : int { PSX_GTE_CONTROL_REGISTERS(PSX_GTE_INTERNAL_ENUMERATOR_) };
#undef PSX_GTE_INTERNAL_ENUMERATOR_

static_assert(LZCR == 31 && FLAG == 31 && H == 26 && MAC0 == 24 && OFX == 24);

inline constexpr int REGISTER_COUNT = 32;
inline constexpr int REGISTER_INDEX_MASK = REGISTER_COUNT - 1; // 5-bit field

// FLAG bits.
inline constexpr uint32_t FLAG_ERROR = PSX_GTE_FLAG_ERROR;
inline constexpr uint32_t FLAG_MAC1_POS = PSX_GTE_FLAG_MAC1_POS;
inline constexpr uint32_t FLAG_MAC2_POS = PSX_GTE_FLAG_MAC2_POS;
inline constexpr uint32_t FLAG_MAC3_POS = PSX_GTE_FLAG_MAC3_POS;
inline constexpr uint32_t FLAG_MAC1_NEG = PSX_GTE_FLAG_MAC1_NEG;
inline constexpr uint32_t FLAG_MAC2_NEG = PSX_GTE_FLAG_MAC2_NEG;
inline constexpr uint32_t FLAG_MAC3_NEG = PSX_GTE_FLAG_MAC3_NEG;
inline constexpr uint32_t FLAG_IR1_SAT = PSX_GTE_FLAG_IR1_SAT;
inline constexpr uint32_t FLAG_IR2_SAT = PSX_GTE_FLAG_IR2_SAT;
inline constexpr uint32_t FLAG_IR3_SAT = PSX_GTE_FLAG_IR3_SAT;
inline constexpr uint32_t FLAG_COLOR_R_SAT = PSX_GTE_FLAG_COLOR_R_SAT;
inline constexpr uint32_t FLAG_COLOR_G_SAT = PSX_GTE_FLAG_COLOR_G_SAT;
inline constexpr uint32_t FLAG_COLOR_B_SAT = PSX_GTE_FLAG_COLOR_B_SAT;
inline constexpr uint32_t FLAG_SZ_OTZ_SAT = PSX_GTE_FLAG_SZ_OTZ_SAT;
inline constexpr uint32_t FLAG_DIV_OVERFLOW = PSX_GTE_FLAG_DIV_OVERFLOW;
inline constexpr uint32_t FLAG_MAC0_POS = PSX_GTE_FLAG_MAC0_POS;
inline constexpr uint32_t FLAG_MAC0_NEG = PSX_GTE_FLAG_MAC0_NEG;
inline constexpr uint32_t FLAG_SX2_SAT = PSX_GTE_FLAG_SX2_SAT;
inline constexpr uint32_t FLAG_SY2_SAT = PSX_GTE_FLAG_SY2_SAT;
inline constexpr uint32_t FLAG_IR0_SAT = PSX_GTE_FLAG_IR0_SAT;
inline constexpr uint32_t FLAG_ERROR_MASK = PSX_GTE_FLAG_ERROR_MASK;
inline constexpr uint32_t FLAG_WRITE_MASK = PSX_GTE_FLAG_WRITE_MASK;

static_assert(FLAG_ERROR_MASK == ((FLAG_MAC1_POS | FLAG_MAC2_POS | FLAG_MAC3_POS | FLAG_MAC1_NEG |
                                   FLAG_MAC2_NEG | FLAG_MAC3_NEG | FLAG_IR1_SAT | FLAG_IR2_SAT) |
                                  (FLAG_SZ_OTZ_SAT | FLAG_DIV_OVERFLOW | FLAG_MAC0_POS |
                                   FLAG_MAC0_NEG | FLAG_SX2_SAT | FLAG_SY2_SAT)),
              "the error summary counts bits 30-23 and 18-13");
static_assert((FLAG_ERROR_MASK & (FLAG_IR3_SAT | FLAG_COLOR_R_SAT | FLAG_COLOR_G_SAT |
                                  FLAG_COLOR_B_SAT | FLAG_IR0_SAT)) == 0,
              "IR3, colour and IR0 clamps never set the summary by themselves");
static_assert(FLAG_WRITE_MASK == (~FLAG_ERROR & ~uint32_t{0xFFF}));

// FLAG with the summary bit derived from the others.
constexpr uint32_t with_error_summary(uint32_t flag) {
    return (flag & FLAG_ERROR_MASK) != 0 ? flag | FLAG_ERROR : flag;
}

// Per-component flag bits, indexed by component n = 1..3 (index 0 unused).
inline constexpr uint32_t FLAG_MAC_POS[4] = {0, FLAG_MAC1_POS, FLAG_MAC2_POS, FLAG_MAC3_POS};
inline constexpr uint32_t FLAG_MAC_NEG[4] = {0, FLAG_MAC1_NEG, FLAG_MAC2_NEG, FLAG_MAC3_NEG};
inline constexpr uint32_t FLAG_IR_SAT[4] = {0, FLAG_IR1_SAT, FLAG_IR2_SAT, FLAG_IR3_SAT};
inline constexpr uint32_t FLAG_COLOR_SAT[4] = {0, FLAG_COLOR_R_SAT, FLAG_COLOR_G_SAT,
                                               FLAG_COLOR_B_SAT};

// ---- Widths ---------------------------------------------------------------
// All intermediate arithmetic is signed 64-bit; C++20 defines the conversions
// and shifts below as two's-complement wrap and arithmetic shift.

// Keeps the low `Bits` bits of v and sign-extends from bit Bits-1.
template <int Bits>
constexpr int64_t wrap_signed(int64_t v) {
    static_assert(Bits > 0 && Bits < 64);
    return static_cast<int64_t>(static_cast<uint64_t>(v) << (64 - Bits)) >> (64 - Bits);
}

// The MAC1-MAC3 accumulators are 44 bits wide.
inline constexpr int ACC_BITS = 44;
inline constexpr int64_t ACC_MAX = (int64_t{1} << (ACC_BITS - 1)) - 1; // 0x7FFFFFFFFFF
inline constexpr int64_t ACC_MIN = -(int64_t{1} << (ACC_BITS - 1));    // -0x80000000000
constexpr int64_t wrap44(int64_t v) { return wrap_signed<ACC_BITS>(v); }

// The MAC registers are 32 bits wide.
inline constexpr int64_t MAC32_MAX = INT32_MAX;
inline constexpr int64_t MAC32_MIN = INT32_MIN;
constexpr int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// 16-bit views of a register word.
constexpr int32_t low16s(int32_t w) { return static_cast<int16_t>(w); }
constexpr int32_t high16s(int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) >> 16); }
constexpr uint32_t low16u(int32_t w) { return static_cast<uint32_t>(w) & 0xFFFFu; }
// Two 16-bit values packed into a word, `lo` in the low half.
constexpr int32_t pack16(int32_t lo, int32_t hi) {
    return static_cast<int32_t>(static_cast<uint32_t>(hi) << 16 | low16u(lo));
}
static_assert(low16s(pack16(-2, 3)) == -2 && high16s(pack16(-2, 3)) == 3);

// The same signed views of a word in the record, loaded on their own: one
// sign-extending 16-bit load each, where a whole-word load needs a shift too.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
template <int High>
PSX_GTE_INLINE int32_t load16s(const int32_t &w) {
    constexpr std::size_t offset = (std::endian::native == std::endian::little) == (High != 0) ? 2 : 0;
    int16_t half;
    std::memcpy(&half, reinterpret_cast<const unsigned char *>(&w) + offset, sizeof half);
    return half;
}
PSX_GTE_INLINE int32_t load_low16s(const int32_t &w) { return load16s<0>(w); }
PSX_GTE_INLINE int32_t load_high16s(const int32_t &w) { return load16s<1>(w); }

// Entry k (0..8, row by row) of the 3x3 matrix whose five words start at
// control register `base`: two signed 16-bit entries a word, low half first.
constexpr int32_t matrix_entry(const psx_gte_state &s, int base, int k) {
    const int32_t w = s.ctrl[base + k / 2];
    return k % 2 == 0 ? low16s(w) : high16s(w);
}

// IR1-IR3 clamp bounds: -0x8000..0x7FFF, or 0..0x7FFF with lm.
inline constexpr int32_t IR_MAX = 0x7FFF;
inline constexpr int32_t IR_MIN = -0x8000;
constexpr int32_t ir_lower(int lm) { return lm != 0 ? 0 : IR_MIN; }

// Screen coordinates SX2/SY2: -0x400..0x3FF. Depths SZ3/OTZ: 0..0xFFFF. IR0: 0..0x1000.
inline constexpr int32_t SXY_MIN = -0x400;
inline constexpr int32_t SXY_MAX = 0x3FF;
inline constexpr int64_t DEPTH_MIN = 0;
inline constexpr int64_t DEPTH_MAX = 0xFFFF;
inline constexpr int64_t IR0_MIN = 0;
inline constexpr int64_t IR0_MAX = 0x1000;

// A pushed colour's channels: 0..0xFF.
inline constexpr int32_t COLOR_MIN = 0;
inline constexpr int32_t COLOR_MAX = 0xFF;

// The commands' shift: sf selects 12 fraction bits.
inline constexpr int FRACTION_BITS = 12;

// True when lo <= v <= hi: one unsigned comparison (wrapping subtraction), in
// the width of v (32-bit values need no widening first).
template <class T>
PSX_GTE_INLINE bool in_range(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    static_assert(std::is_signed_v<T> && sizeof(T) >= sizeof(int32_t));
    using U = std::make_unsigned_t<T>;
    return static_cast<U>(static_cast<U>(v) - static_cast<U>(lo)) <= static_cast<U>(static_cast<U>(hi) - static_cast<U>(lo));
}

// Clamps v to lo..hi, OR-ing `bit` into flag when it had to. Clamps are rare
// in real use, so the test is one predictable branch.
template <class T>
PSX_GTE_INLINE T clamp_bit(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi, uint32_t bit, uint32_t &flag) {
    if (in_range(v, lo, hi)) [[likely]]
        return v;
    flag |= bit;
    return v < lo ? lo : hi;
}

// v's sign bit moved to the one-bit mask `bit` (a FLAG bit), so that OR-ing
// signs together raises the bit when any of them is negative: a clamp's flag
// without a branch, for clamps that fire on a large, changing share of inputs.
PSX_GTE_INLINE uint32_t sign_to(int32_t v, uint32_t bit) {
    return (static_cast<uint32_t>(v) & 0x80000000u) >> (31 - std::countr_zero(bit));
}

// FLAG as an unsigned word, and OR-ing bits into it.
inline uint32_t flag_of(const psx_gte_state &s) { return static_cast<uint32_t>(s.ctrl[FLAG]); }
inline void set_flag(psx_gte_state &s, uint32_t bits) {
    s.ctrl[FLAG] = static_cast<int32_t>(flag_of(s) | bits);
}

} // namespace psx::gte

#endif // PSX_GTE_INTERNAL_H
