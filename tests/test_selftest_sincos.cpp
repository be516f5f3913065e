// The self-test's own sin and cos (psx/test/selftest_sincos.cpp, used where the
// C library's cannot run) against the C library's: the same rotation matrix
// entries for every angle the self-test draws, and a few units in the last
// place anywhere in a sweep.
#include <gtest/gtest.h>

#include <cmath>

extern "C" double __wrap_sin(double x);
extern "C" double __wrap_cos(double x);
extern "C" void __wrap_sincos(double x, double *s, double *c);

TEST(SelftestSincos, SameMatrixEntriesAsTheCLibrary) {
    for (int k = 0; k < 4096; ++k) {
        // The self-test's angle and rounding (test_mvmva_vs_float).
        const double angle = static_cast<double>(2 * k) * 3.141592653589793 * 0.000244140625;
        EXPECT_EQ(std::lround(4096.0 * __wrap_cos(angle)), std::lround(4096.0 * std::cos(angle))) << "k = " << k;
        EXPECT_EQ(std::lround(__wrap_sin(angle) * 4096.0), std::lround(std::sin(angle) * 4096.0)) << "k = " << k;
    }
}

TEST(SelftestSincos, WithinAFewUlpOverManyTurns) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const double x = i * 0.000987654321;
        double s, c;
        __wrap_sincos(x, &s, &c);
        worst = std::fmax(worst, std::fabs(s - std::sin(x)));
        worst = std::fmax(worst, std::fabs(c - std::cos(x)));
        ASSERT_EQ(s, __wrap_sin(x));
        ASSERT_EQ(c, __wrap_cos(x));
    }
    EXPECT_LE(worst, 4 * 2.220446049250313e-16); // 4 ulp of 1
    EXPECT_EQ(__wrap_sin(0.0), 0.0);
    EXPECT_EQ(__wrap_cos(0.0), 1.0);
}
