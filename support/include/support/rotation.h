// cos and sin of the 4,096 angles k * 2 pi / 4096 in 4.12 fixed point (times
// 4096, rounded half away from zero): the entries of the game-like records'
// rotations. Computed when compiling, so that no program built on them calls
// the C library's sin and cos, which some emulated CPUs cannot run (qemu-ppc);
// a test checks every entry against std::lround(4096 * std::cos(a)).
#ifndef PSX_GTE_SUPPORT_ROTATION_H
#define PSX_GTE_SUPPORT_ROTATION_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace psx::gte_support {

inline constexpr int ANGLES = 4096;

namespace rotation_detail {

// pi/2 in three parts of 33 bits each: k * part is exact for the k needed here,
// so x - k * pi/2 loses nothing to cancellation.
inline constexpr double PIO2_1 = 1.57079632673412561417e+00;
inline constexpr double PIO2_2 = 6.07710050630396597660e-11;
inline constexpr double PIO2_3 = 2.02226624871116645580e-21;
inline constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;

// Taylor series on |r| <= pi/4: the first omitted term is below 2^-62.
constexpr double sin_kernel(double r) {
    const double z = r * r;
    const double p = -1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                     z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    return r + r * z * p;
}
constexpr double cos_kernel(double r) {
    const double z = r * r;
    const double p = 1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600 +
                     z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
    return 1.0 - 0.5 * z + z * z * p;
}

constexpr int32_t rounded(double x) { return static_cast<int32_t>(x < 0 ? x - 0.5 : x + 0.5); }

// {cos, sin} of angle k, times 4096 and rounded.
constexpr std::array<int32_t, 2> entry(int k) {
    const double a = k * 2 * 3.141592653589793 / ANGLES; // the angle as the records have always drawn it
    const double q = a * TWO_OVER_PI;
    const int64_t n = static_cast<int64_t>(q + 0.5);
    const double kn = static_cast<double>(n);
    const double r = ((a - kn * PIO2_1) - kn * PIO2_2) - kn * PIO2_3;
    const double s = sin_kernel(r), c = cos_kernel(r);
    const double cos_a = (n & 3) == 0 ? c : (n & 3) == 1 ? -s : (n & 3) == 2 ? -c : s;
    const double sin_a = (n & 3) == 0 ? s : (n & 3) == 1 ? c : (n & 3) == 2 ? -s : -c;
    return {rounded(4096 * cos_a), rounded(4096 * sin_a)};
}

constexpr std::array<std::array<int32_t, 2>, ANGLES> table() {
    std::array<std::array<int32_t, 2>, ANGLES> t{};
    for (int k = 0; k < ANGLES; ++k)
        t[static_cast<std::size_t>(k)] = entry(k);
    return t;
}

} // namespace rotation_detail

inline constexpr std::array<std::array<int32_t, 2>, ANGLES> ROTATION = rotation_detail::table();
static_assert(ROTATION[0][0] == 4096 && ROTATION[0][1] == 0 && ROTATION[1024][0] == 0 && ROTATION[1024][1] == 4096 &&
              ROTATION[2048][0] == -4096 && ROTATION[3072][1] == -4096);

// cos(k * 2 pi / 4096) and sin(...) times 4096, rounded.
constexpr int32_t rotation_cos(int k) { return ROTATION[static_cast<std::size_t>(k)][0]; }
constexpr int32_t rotation_sin(int k) { return ROTATION[static_cast<std::size_t>(k)][1]; }

} // namespace psx::gte_support

#endif
