// sin, cos and sincos for the self-test's rotation matrices without the C
// library, linked in place of its own (ld --wrap) where those cannot run: under
// qemu-ppc they execute an ISA 3.0 rounding-mode instruction (mffscrni) that
// the emulated 32-bit CPUs reject. Within a few units in the last place for
// |x| < 2^19 * pi/2: the self-test keeps 12 fraction bits of each.
#include <cstdint>

extern "C" double __wrap_sin(double x);
extern "C" double __wrap_cos(double x);
extern "C" void __wrap_sincos(double x, double *s, double *c);

namespace {

// pi/2 in three parts of 33 bits each (the last one rounded): n * part is
// exact for |n| < 2^20, so x - n * pi/2 loses nothing to cancellation.
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_3 = 2.02226624871116645580e-21;
constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;

// x = n * pi/2 + r with |r| <= pi/4 (a hair more from rounding n).
double reduce(double x, int64_t &n) {
    const double q = x * TWO_OVER_PI;
    n = static_cast<int64_t>(q < 0 ? q - 0.5 : q + 0.5);
    const double k = static_cast<double>(n);
    return ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
}

// Taylor series on |r| <= pi/4: the first omitted term is below 2^-62.
double sin_kernel(double r) {
    const double z = r * r;
    const double p = -1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                     z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    return r + r * z * p;
}

double cos_kernel(double r) {
    const double z = r * r;
    const double p = 1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600 +
                     z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
    return 1.0 - 0.5 * z + z * z * p;
}

} // namespace

void __wrap_sincos(double x, double *s, double *c) {
    int64_t n = 0;
    const double r = reduce(x, n);
    const double sr = sin_kernel(r), cr = cos_kernel(r);
    switch (n & 3) {
    case 0: *s = sr, *c = cr; break;
    case 1: *s = cr, *c = -sr; break;
    case 2: *s = -sr, *c = -cr; break;
    default: *s = -cr, *c = sr; break;
    }
}

double __wrap_sin(double x) {
    double s, c;
    __wrap_sincos(x, &s, &c);
    return s;
}

double __wrap_cos(double x) {
    double s, c;
    __wrap_sincos(x, &s, &c);
    return c;
}
