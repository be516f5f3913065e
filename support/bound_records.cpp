// The bound-targeted records.
#include "support/records.h"

#include <algorithm>
#include <initializer_list>

namespace psx::gte_support {
namespace {

// A value at or beside one of `bounds`.
int32_t near(EdgeRandom &rng, std::initializer_list<int64_t> bounds) {
    // The index has to stay below the list's size, so every call passes at least one bound.
    const int64_t b = *(bounds.begin() + rng.below(static_cast<uint32_t>(bounds.size())));
    // The sum is made in 64 bits and then cut to 32, so it wraps instead of overflowing: INT32_MAX
    // + 2 becomes 0x80000001, just past the opposite end.
    return static_cast<int32_t>(static_cast<uint32_t>(b + rng.between(-2, 2)));
}

} // namespace

// Registers are set straight in the arrays, not through the module's writes, and those not drawn
// stay 0. Each draw moves the generator on, so adding or reordering one changes everything drawn
// after it.
psx_gte_state bound_record(EdgeRandom &rng) {
    psx_gte_state s{};
    auto matrix = [&](int first) {
        // 0x1000 is 1.0 with 12 fraction bits, so the matrix below is an identity, or its
        // negative, and passes a vector through at full size.
        const int32_t one = rng.below(4) == 0 ? -0x1000 : 0x1000;
        if (rng.below(4) == 0) {
            for (int r = first; r < first + 5; ++r)
                s.ctrl[r] = static_cast<int32_t>(rng.word());
        } else {
            s.ctrl[first] = static_cast<int32_t>(pack(one, 0));         // M11 M12
            s.ctrl[first + 1] = 0;                                      // M13 M21
            s.ctrl[first + 2] = static_cast<int32_t>(pack(one, 0));     // M22 M23
            s.ctrl[first + 3] = 0;                                      // M31 M32
            s.ctrl[first + 4] = one;                                    // M33
        }
    };
    matrix(PSX_GTE_RT11RT12);
    matrix(PSX_GTE_L11L12);
    matrix(PSX_GTE_LR1LR2);
    int32_t v[3][3];
    for (int i = 0; i < 3; ++i) {
        // Components stay small so that the translation decides which bound a sum meets.
        for (int k = 0; k < 3; ++k)
            v[i][k] = rng.between(-64, 64);
        s.data[2 * i] = static_cast<int32_t>(pack(v[i][0], v[i][1]));
        s.data[2 * i + 1] = v[i][2];
    }
    // Translations meet a bound after V0 is added; 44-bit ones come from the 32-bit ends.
    for (int k = 0; k < 3; ++k) {
        const int32_t target = near(rng, {0x7FFF, -0x8000, 0, 0xFF0, 0x1000, 0xFFFF, 0x10000, INT32_MAX, INT32_MIN});
        // With a positive identity, V0 cancels out: for target 0x7FFF and component 64, the
        // translation is 0x7FBF and the sum is 0x7FFF again. The subtraction is unsigned because
        // INT32_MIN less 64 would overflow a signed one.
        s.ctrl[PSX_GTE_TRX + k] = static_cast<int32_t>(static_cast<uint32_t>(target) - static_cast<uint32_t>(v[0][k]));
        s.ctrl[PSX_GTE_RBK + k] = near(rng, {0x7FFF, -0x8000, 0xFF0, 0, INT32_MAX, INT32_MIN});
        s.ctrl[PSX_GTE_RFC + k] = near(rng, {0x7FFF, -0x8000, 0xFF0, 0, INT32_MAX, INT32_MIN});
    }
    if (rng.below(2) == 0) {
        // Row 3 of RT zero: SZ3 is TRZ itself, and H sits beside twice it.
        s.ctrl[PSX_GTE_RT31RT32] = 0;
        s.ctrl[PSX_GTE_RT33] = 0;
        const int32_t z = rng.between(1, 0x7FFF);
        s.ctrl[PSX_GTE_TRZ] = z;
        // The divide overflows once H reaches twice SZ3, so z = 100 gives H of 199, 200 or 201, on
        // both sides of that limit.
        s.ctrl[PSX_GTE_H] = std::clamp(2 * z + rng.between(-1, 1), 0, 0xFFFF);
    } else {
        s.ctrl[PSX_GTE_H] = near(rng, {0, 0xFFFF, 0x8000, 0x7FFF});
    }
    // The offsets have 16 fraction bits: these bounds are 1023 and -1024 pixels, the ends of the
    // screen range.
    s.ctrl[PSX_GTE_OFX] = near(rng, {0x3FF0000, -0x4000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_OFY] = near(rng, {0x3FF0000, -0x4000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_DQA] = near(rng, {0, 1, -1, 0x7FFF, -0x8000});
    s.ctrl[PSX_GTE_DQB] = near(rng, {0x1000000, 0, INT32_MAX, INT32_MIN});
    s.ctrl[PSX_GTE_ZSF3] = near(rng, {0x1000, 0x7FFF, -0x8000, 0x155});
    s.ctrl[PSX_GTE_ZSF4] = near(rng, {0x1000, 0x7FFF, -0x8000, 0x100});
    s.data[PSX_GTE_RGBC] = static_cast<int32_t>(rng.word());
    s.data[PSX_GTE_IR0] = near(rng, {0, 0x1000, 0x7FFF, -0x8000});
    for (int r = PSX_GTE_IR1; r <= PSX_GTE_IR3; ++r)
        s.data[r] = near(rng, {0x7FFF, -0x8000, 0, 0xFF0, 0x1000});
    for (int r = PSX_GTE_SXY0; r <= PSX_GTE_SXYP; ++r) {
        // Drawn in its own statement because C++ does not fix the order in which two arguments of
        // one call are evaluated.
        const int32_t y = near(rng, {0x3FF, -0x400, 0});
        s.data[r] = static_cast<int32_t>(pack(near(rng, {0x3FF, -0x400, 0x7FFF, -0x8000}), y));
    }
    for (int r = PSX_GTE_SZ0; r <= PSX_GTE_SZ3; ++r)
        s.data[r] = near(rng, {0, 0xFFFF, 0x7FFF, 0x8000});
    for (int r = PSX_GTE_RGB0; r <= PSX_GTE_RGB2; ++r)
        s.data[r] = static_cast<int32_t>(rng.word());
    for (int r = PSX_GTE_MAC0; r <= PSX_GTE_MAC3; ++r)
        s.data[r] = near(rng, {0x7FFF, -0x8000, INT32_MAX, INT32_MIN, 0xFF0});
    s.data[PSX_GTE_IRGB] = static_cast<int32_t>(rng.word());
    s.data[PSX_GTE_LZCS] = static_cast<int32_t>(rng.word());
    return s;
}

} // namespace psx::gte_support
