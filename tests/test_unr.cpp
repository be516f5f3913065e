// The UNR reciprocal divider, public and internal.
#include "psx/gte.h"
#include "psx/private/gte_unr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// q is the expected 16.16 quotient, with 0x10000 standing for 1.0, and what says in a failure
// message why the case is there.
struct Division {
    uint32_t n, d, q;
    const char *what;
};

TEST(Unr, KnownQuotients) {
    // The expected values are the divider's own results, not the rounded true quotients. 58243 /
    // 29122 is really about 0x1FFFD.8, yet the entry is 0x1FFFF.
    const Division cases[] = {
        {1000, 1000, 0x10000, "exact 1.0"},
        {2000, 1000, 0x1FFFF, "n = 2d overflows"},
        {1999, 1000, 0x1FFBF, "just below 2.0"},
        {1000, 2000, 0x8000, "one half"},
        {1, 3, 0x5555, "seed entry 128"},
        {2, 3, 0xAAAB, "rounded up"},
        {0, 1, 0, "zero dividend"},
        {1, 0xFFFF, 1, "largest divisor"},
        {0x1FFFD, 0xFFFF, 0x1FFFD, "largest quotient below the clamp"},
        {0xFFFF, 0x8000, 0x1FFFE, "divisor with bit 15 alone"},
        {58243, 29122, 0x1FFFF, "approximation overshoots 0x20000 and clamps"},
        {5, 0, 0x1FFFF, "divisor 0"},
        {0, 0, 0x1FFFF, "0 / 0"},
        {65327, 32705, 0x1FF57, "one of the four cases 3 units off"},
        {65327, 32726, 0x1FF03, "another"},
    };
    for (const Division &c : cases)
        EXPECT_EQ(psx_gte_unr_divide(c.n, c.d), c.q) << c.n << " / " << c.d << ": " << c.what;
}

TEST(Unr, CoreSeedStepsOfOneThousand) {
    // z = 6, dn = 0xFA00, k = 244, entry 0x05: the division lands on 1.0 exactly.
    EXPECT_EQ(psx::gte::unr_table[244], 0x05);
    EXPECT_EQ(psx::gte::unr_core(1000, 1000), 0x10000u);
}

// A divisor above 0xFFFF never reaches the table with a bad index; both
// operands lose the same low bits, so the result still approximates n/d.
TEST(Unr, DivisorsAbove16BitsAreNormalised) {
    // In the last case both operands shift right by one: 5 becomes 2 and 0x10000 becomes 0x8000,
    // so the result is 4 where the true quotient is 5.
    const Division cases[] = {
        {0x20000, 0x20000, 0x10000, "1.0"},
        {0x10000, 0x20000, 0x8000, "0.5"},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, "largest operands, as 0xFFFF / 0xFFFF"},
        {0xFFFFFFFF, 0x80000000, 0x1FFFE, "just below 2.0"},
        {0xFFFFFFFF, 0x7FFFFFFF, 0x1FFFF, "2.0 saturates"},
        {0, 0xFFFFFFFF, 0, "zero dividend"},
        {5, 0x10000, 4, "the dividend's low bit is dropped with the divisor's"},
    };
    for (const Division &c : cases)
        EXPECT_EQ(psx_gte_unr_divide(c.n, c.d), c.q) << std::hex << c.n << " / " << c.d << ": " << c.what;

    // A fixed starting value gives the same operand pairs on each run, so a failure can be
    // repeated.
    uint32_t x = 0x9E3779B9;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1664525u + 1013904223u;
        // x >> 1 is below 2^31, so d runs from 0x10000 to at most 0x8000FFFF and the sum cannot
        // wrap.
        const uint32_t d = 0x10000u + (x >> 1) % 0xFFFEFFFFu;
        x = x * 1664525u + 1013904223u;
        // The modulus is d with its low bit cleared, which is never zero here and keeps n below d.
        const uint32_t n = x % (2 * (d >> 1));
        const double exact = std::ldexp(static_cast<double>(n), 16) / d;
        const uint32_t q = psx_gte_unr_divide(n, d);
        ASSERT_LE(q, 0x1FFFFu);
        if (exact < 0x1FFF0) {
            // The low bits lost in normalising move the quotient by a few units, hence a tolerance
            // instead of equality.
            ASSERT_NEAR(static_cast<double>(q), exact, 8.0) << n << " / " << d;
        }
    }
}

} // namespace
