// Self-test of the GTE module: known-answer checks and seeded comparisons,
// all through the public interface. Prints one line per failed check, the
// three information lines and a summary; exits 1 if any check failed.
#include "psx/gte.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// Shared by the whole run: CHECK alone changes both counters, and main turns them into the summary
// and the exit status. A failed check doesn't stop its test, so later steps still run on whatever
// state the failed one left.
int checks = 0;
int fails = 0;

// The message's arguments are evaluated after the prefix is printed, so a
// register shown in a message is read again when the check has failed.
#define CHECK(cond, ...)                                                                           \
    do {                                                                                           \
        ++checks;                                                                                  \
        if (!(cond)) {                                                                             \
            ++fails;                                                                               \
            std::printf("FALLO %s:%d: ", __FILE__, __LINE__);                                      \
            std::printf(__VA_ARGS__);                                                              \
            std::printf("\n");                                                                     \
        }                                                                                          \
    } while (0)

// Register access goes through the public read and write functions, not the struct's arrays,
// because some registers act when accessed: writing LZCS changes LZCR, and writing SXYP moves
// SXY2.
uint32_t rd(const psx_gte_state &s, int reg) { return psx_gte_read_data(&s, reg); }
uint32_t rc(const psx_gte_state &s, int reg) { return psx_gte_read_ctrl(&s, reg); }
void wd(psx_gte_state &s, int reg, uint32_t v) { psx_gte_write_data(&s, reg, v); }
void wc(psx_gte_state &s, int reg, uint32_t v) { psx_gte_write_ctrl(&s, reg, v); }
// SXY2 packs X in the low half and Y in the high half. The int16_t cast restores the sign, so a
// half of 0xFFFF compares as -1 and not 65535.
int32_t sx2(const psx_gte_state &s) { return static_cast<int16_t>(rd(s, PSX_GTE_SXY2) & 0xFFFF); }
int32_t sy2(const psx_gte_state &s) { return static_cast<int16_t>(rd(s, PSX_GTE_SXY2) >> 16); }

// Compares the divider with a rounded floating-point quotient over a sweep of dividends and
// divisors, tracking the largest error and the share of exact results. The divider is an
// approximation, so the check accepts an error of up to 3 as long as more than 90% of the
// quotients are exact.
void test_unr_division() {
    int cases = 0, exact = 0, worst = 0;
    // Steps of 7 from 1 end exactly on 0xFFFF (1 + 7 * 9362), so both ends of the divisor range
    // are covered.
    for (uint32_t d = 1; d < 0x10006; d += 7) {
        uint32_t g = 0;
        for (;;) {
            const double e = std::floor(static_cast<double>(g) * 65536.0 / static_cast<double>(d) + 0.5);
            const int expected = e > 131071.0 ? 0x1FFFF : static_cast<int>(e);
            const int got = static_cast<int>(psx_gte_unr_divide(g, d));
            const int err = std::abs(got - expected);
            worst = err > worst ? err : worst;
            exact += got == expected ? 1 : 0;
            ++cases;
            // Dividends grow by about a third each time (0, 1, 2, 3, 5, 7, 10, 14...), dense at
            // the small end and sparse above. The loop stops before g reaches 2 * d, where the
            // quotient saturates; that case has its own check below.
            g = g + g / 3 + 1;
            if (g > 0xFFFF || g >= 2 * d)
                break;
        }
    }
    CHECK(worst <= 3 && exact > 0.9 * cases, "division UNR: peor error %d, exactos %d de %d", worst, exact,
          cases);
    CHECK(psx_gte_unr_divide(1000, 1000) == 0x10000, "1000/1000 = %u", psx_gte_unr_divide(1000, 1000));
    CHECK(psx_gte_unr_divide(2000, 1000) == 0x1FFFF, "desbordamiento -> 0x1FFFF");
    std::printf("  division UNR: %d casos, %.1f%% exactos, error maximo %d (aproximacion del hardware)\n", cases,
                exact * 100.0 / cases, worst);
}

// Four projections that build on each other: registers not rewritten keep their values from the
// step before, so reordering the steps changes the expected numbers. FLAG is stored anew by each
// command, so every flag check concerns the latest command only.
void test_rtps_fixed(psx_gte_state &s) {
    psx_gte_reset(&s);
    // 0x1000 is 1.0 with 12 fraction bits. RT11, RT22 and RT33 get it in the low halves of their
    // words and the other entries are 0, which gives the identity matrix.
    wc(s, PSX_GTE_RT11RT12, 0x1000);
    wc(s, PSX_GTE_RT13RT21, 0);
    wc(s, PSX_GTE_RT22RT23, 0x1000);
    wc(s, PSX_GTE_RT31RT32, 0);
    wc(s, PSX_GTE_RT33, 0x1000);
    wc(s, PSX_GTE_H, 1000);
    // The vertex is (100, 50, 1000): 0x64 in the low half, 0x32 in the high half. With H equal to
    // the depth the scale is 1, so X and Y come out unchanged.
    wd(s, PSX_GTE_VXY0, 0x320064);
    wd(s, PSX_GTE_VZ0, 1000);
    psx_gte_command(&s, 0x80001);
    CHECK(sx2(s) == 100 && sy2(s) == 50, "RTPS identidad: (%d, %d) esperado (100, 50)", sx2(s), sy2(s));
    CHECK(rd(s, PSX_GTE_SZ3) == 1000, "SZ3 = %u", rd(s, PSX_GTE_SZ3));
    CHECK(rd(s, PSX_GTE_IR1) == 100, "IR1 = %d", static_cast<int32_t>(rd(s, PSX_GTE_IR1)));
    CHECK((rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_ERROR) == 0, "sin banderas de error: FLAG %08x", rc(s, PSX_GTE_FLAG));

    // The offsets have 16 fraction bits: 160 and 120. TRZ raises the depth to 2000 and halves the
    // scale, so X = 100 / 2 + 160 = 210 and Y = 50 / 2 + 120 = 145.
    wc(s, PSX_GTE_OFX, 0xA00000);
    wc(s, PSX_GTE_OFY, 0x780000);
    wc(s, PSX_GTE_TRZ, 1000);
    psx_gte_command(&s, 0x80001);
    CHECK(sx2(s) == 210 && sy2(s) == 145, "RTPS con OF/TR: (%d, %d) esperado (210, 145)", sx2(s), sy2(s));

    // X = 30000 at depth 100. H is more than twice the depth, so the quotient saturates just below
    // 2.0, and X still lands far beyond the 0x3FF limit.
    wd(s, PSX_GTE_VXY0, 30000);
    wd(s, PSX_GTE_VZ0, 100);
    wc(s, PSX_GTE_TRZ, 0);
    psx_gte_command(&s, 0x80001);
    CHECK(sx2(s) == 0x3FF && (rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_SX2_SAT) != 0, "SX2 saturado a 0x3FF con bandera");

    // 0xFFCE is -50 as a signed 16-bit Z. With TRZ at 0 the depth clamps to 0, and a zero divisor
    // counts as division overflow.
    wd(s, PSX_GTE_VXY0, 0xA000A);
    wd(s, PSX_GTE_VZ0, 0xFFCE);
    psx_gte_command(&s, 0x80001);
    CHECK((rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_DIV_OVERFLOW) != 0, "z negativa: bandera de division");
}

// Runs one RTPT on a state and three RTPS on a copy of it, then compares the screen and depth
// FIFOs. Each RTPS pushes one result, so after three pushes both states should hold the same
// entries, including SZ0, which keeps the depth that was in SZ3 beforehand. Other registers are
// not compared.
void test_rtpt_equals_rtps() {
    psx_gte_state a, b;
    uint32_t vertices[6];
    int differing = 0;
    psx_gte_reset(&a);
    std::srand(7);
    for (int c = 0; c < 2000; ++c) {
        psx_gte_reset(&a);
        // The multiplication spreads the random value into the upper bits, which rand may leave at
        // 0, so both 16-bit entries of each word vary.
        for (int r = PSX_GTE_RT11RT12; r <= PSX_GTE_RT33; ++r)
            wc(a, r, static_cast<uint32_t>(std::rand()) * 0x9E3779B1u);
        for (int r = PSX_GTE_TRX; r <= PSX_GTE_TRZ; ++r)
            wc(a, r, static_cast<uint32_t>(std::rand() % 20000 - 10000));
        wc(a, PSX_GTE_OFX, static_cast<uint32_t>(std::rand() % 640) << 15);
        wc(a, PSX_GTE_OFY, static_cast<uint32_t>(std::rand() % 480) << 15);
        wc(a, PSX_GTE_H, static_cast<uint32_t>(std::rand() % 1000 + 100));
        wc(a, PSX_GTE_DQA, static_cast<uint32_t>(std::rand() % 2000 - 1000));
        wc(a, PSX_GTE_DQB, static_cast<uint32_t>(std::rand()));
        for (int k = 0; k < 3; ++k) {
            // Separate declarations fix the order of the three rand calls; within one expression
            // the order would be unspecified and the cases could differ between compilers.
            const int za = std::rand(), yb = std::rand(), xc = std::rand();
            wd(a, 2 * k, (static_cast<uint32_t>(yb % 4000 - 2000) << 16) |
                             (static_cast<uint32_t>(xc % 4000 - 2000) & 0xFFFF));
            wd(a, 2 * k + 1, static_cast<uint32_t>(za % 4000 - 2000) & 0xFFFF);
        }
        // Copied after the inputs are set and before the command runs, so both paths start from
        // identical registers.
        b = a;
        psx_gte_command(&a, 0x80030);
        for (int r = 0; r < 6; ++r)
            vertices[r] = rd(b, r);
        // RTPS reads vertex 0 only, so each saved vertex is loaded there in turn, in the order
        // RTPT handles them.
        for (int k = 0; k < 3; ++k) {
            wd(b, PSX_GTE_VXY0, vertices[2 * k]);
            wd(b, PSX_GTE_VZ0, vertices[2 * k + 1]);
            psx_gte_command(&b, 0x80001);
        }
        for (const int r : {PSX_GTE_SXY0, PSX_GTE_SXY1, PSX_GTE_SXY2, PSX_GTE_SZ0, PSX_GTE_SZ1, PSX_GTE_SZ2,
                            PSX_GTE_SZ3}) {
            if (rd(a, r) != rd(b, r)) {
                ++differing;
                break;
            }
        }
    }
    CHECK(differing == 0, "RTPT != 3 x RTPS en %d de 2000 casos", differing);
    std::printf("  RTPT frente a 3 x RTPS: 2000 casos aleatorios, %d diferencias en SXY/SZ\n", differing);
}

// Checks the screen-triangle cross product and both depth averages against hand-computed values.
// For (0, 0), (10, 0), (0, 10) the product is 10 * 10 = 100; swapping two vertices would negate
// it.
void test_geometry_fixed(psx_gte_state &s) {
    psx_gte_reset(&s);
    wd(s, PSX_GTE_SXY0, 0);
    wd(s, PSX_GTE_SXY1, 10);
    wd(s, PSX_GTE_SXY2, 0xA0000);
    psx_gte_command(&s, 0x06);
    CHECK(rd(s, PSX_GTE_MAC0) == 100, "NCLIP = %d esperado 100", static_cast<int32_t>(rd(s, PSX_GTE_MAC0)));

    wd(s, PSX_GTE_SZ0, 1000);
    wd(s, PSX_GTE_SZ1, 2000);
    wd(s, PSX_GTE_SZ2, 3000);
    wd(s, PSX_GTE_SZ3, 4000);
    // 1365 is about 4096 / 3. AVSZ3 sums SZ1 to SZ3 and leaves out SZ0: 1365 * 9000 / 4096 =
    // 2999.27, truncated to 2999.
    wc(s, PSX_GTE_ZSF3, 1365);
    psx_gte_command(&s, 0x2D);
    CHECK(rd(s, PSX_GTE_OTZ) == 2999, "AVSZ3 OTZ = %u esperado 2999", rd(s, PSX_GTE_OTZ));

    // 1024 is exactly 4096 / 4, and all four depths count: 1024 * 10000 / 4096 = 2500.
    wc(s, PSX_GTE_ZSF4, 1024);
    psx_gte_command(&s, 0x2E);
    CHECK(rd(s, PSX_GTE_OTZ) == 2500, "AVSZ4 OTZ = %u esperado 2500", rd(s, PSX_GTE_OTZ));
}

// Rotates random vectors about the Y axis, adds a translation and compares MAC1 to MAC3 with the
// same sum in floating point. The expected values use the rounded matrix entries cs and sn, not
// the exact cosine and sine, so rounding the matrix adds no error.
void test_mvmva_vs_float() {
    psx_gte_state s;
    int worst = 0;
    std::srand(11);
    for (int c = 0; c < 2000; ++c) {
        psx_gte_reset(&s);
        const int k = std::rand() % 4096;
        // 0.000244140625 is 1 / 4096, so k picks one of 4096 equal steps around a full turn.
        const double angle = static_cast<double>(2 * k) * 3.141592653589793 * 0.000244140625;
        const long cs = std::lround(4096.0 * std::cos(angle));
        const long sn = std::lround(std::sin(angle) * 4096.0);
        // The mask keeps a negative entry's sign bits out of the upper half, which holds the
        // neighbouring matrix entry and must stay 0.
        wc(s, PSX_GTE_RT11RT12, static_cast<uint32_t>(cs) & 0xFFFF);
        wc(s, PSX_GTE_RT13RT21, static_cast<uint32_t>(sn) & 0xFFFF);
        wc(s, PSX_GTE_RT22RT23, 0x1000);
        wc(s, PSX_GTE_RT31RT32, static_cast<uint32_t>(-sn) & 0xFFFF);
        wc(s, PSX_GTE_RT33, static_cast<uint32_t>(cs) & 0xFFFF);
        const long tx = std::rand() % 2000 - 1000, ty = std::rand() % 2000 - 1000, tz = std::rand() % 2000 - 1000;
        wc(s, PSX_GTE_TRX, static_cast<uint32_t>(tx));
        wc(s, PSX_GTE_TRY, static_cast<uint32_t>(ty));
        wc(s, PSX_GTE_TRZ, static_cast<uint32_t>(tz));
        const long vx = std::rand() % 8000 - 4000, vy = std::rand() % 8000 - 4000, vz = std::rand() % 8000 - 4000;
        wd(s, PSX_GTE_VXY0, (static_cast<uint32_t>(vy) << 16) | (static_cast<uint32_t>(vx) & 0xFFFF));
        wd(s, PSX_GTE_VZ0, static_cast<uint32_t>(vz) & 0xFFFF);
        psx_gte_command(&s, 0x80012);
        const double expected[3] = {static_cast<double>(cs * vx + sn * vz) * 0.000244140625 + static_cast<double>(tx),
                                    static_cast<double>(ty + vy),
                                    static_cast<double>(cs * vz - sn * vx) * 0.000244140625 + static_cast<double>(tz)};
        for (int i = 0; i < 3; ++i) {
            // Going through int32_t keeps the sign where long has 64 bits. The expected value is
            // floored because the command's arithmetic right shift rounds towards minus infinity.
            const long mac = static_cast<int32_t>(rd(s, PSX_GTE_MAC1 + i));
            const long err = std::labs(mac - static_cast<long>(std::floor(expected[i])));
            worst = err > worst ? static_cast<int>(err) : worst;
        }
    }
    CHECK(worst <= 1, "MVMVA frente a coma flotante: error maximo %d", worst);
    std::printf("  MVMVA (RT * V0 + TR) frente a coma flotante: 2000 casos, error maximo %d\n", worst);
}

// Interpolates from IR1-IR3 towards the far colour at both ends of the range: IR0 = 0 leaves the
// input, IR0 = 4096 (1.0) gives the far colour.
void test_intpl_and_fifo(psx_gte_state &s) {
    psx_gte_reset(&s);
    wc(s, PSX_GTE_RFC, 2048);
    wc(s, PSX_GTE_GFC, 1024);
    wc(s, PSX_GTE_BFC, 0);
    wd(s, PSX_GTE_RGBC, 0);
    wd(s, PSX_GTE_IR1, 256);
    wd(s, PSX_GTE_IR2, 256);
    wd(s, PSX_GTE_IR3, 256);
    wd(s, PSX_GTE_IR0, 0);
    psx_gte_command(&s, 0x80011);
    CHECK(rd(s, PSX_GTE_IR1) == 0x100, "INTPL IR0=0: IR1 = %x", rd(s, PSX_GTE_IR1));

    // The command overwrites IR1 to IR3 with its result, so the inputs are loaded again.
    wd(s, PSX_GTE_IR1, 256);
    wd(s, PSX_GTE_IR2, 256);
    wd(s, PSX_GTE_IR3, 256);
    wd(s, PSX_GTE_IR0, 4096);
    psx_gte_command(&s, 0x80011);
    CHECK(rd(s, PSX_GTE_IR1) == 0x800 && rd(s, PSX_GTE_IR2) == 0x400, "INTPL IR0=1: IR1 = %x IR2 = %x",
          rd(s, PSX_GTE_IR1), rd(s, PSX_GTE_IR2));
    // The colour FIFO takes each result divided by 16, red in the low byte: 0x800 gives 0x80,
    // 0x400 gives 0x40 and blue stays 0. The mask drops the top byte, which is not a colour
    // component.
    CHECK((rd(s, PSX_GTE_RGB2) & 0xFFFFFF) == 0x004080, "RGB2 = %06x esperado 004080",
          rd(s, PSX_GTE_RGB2) & 0xFFFFFF);
}

// Squares IR1 to IR3 in place, with and without the 12-bit shift. It does no reset, and each
// command works on the results of the one before. With the shift, 256 * 256 / 4096 = 16 and (-512)
// * (-512) / 4096 = 64.
void test_sqr(psx_gte_state &s) {
    wd(s, PSX_GTE_IR1, 256);
    wd(s, PSX_GTE_IR2, 0xFFFFFE00);
    wd(s, PSX_GTE_IR3, 0x7FFF);
    psx_gte_command(&s, 0x80028);
    CHECK(rd(s, PSX_GTE_IR1) == 16 && rd(s, PSX_GTE_IR2) == 64, "SQR: IR1 %x IR2 %x", rd(s, PSX_GTE_IR1),
          rd(s, PSX_GTE_IR2));

    // IR1 and IR2 still hold 16 and 64, whose unshifted squares 256 and 4096 fit. Only IR3
    // saturates, and its flag is not part of the error summary, so bit 31 must stay clear.
    wd(s, PSX_GTE_IR3, 0x7FFF);
    psx_gte_command(&s, 0x28);
    CHECK(rd(s, PSX_GTE_IR3) == 0x7FFF && (rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_IR3_SAT) != 0 &&
              (rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_ERROR) == 0,
          "SQR sin sf: IR3 saturado, bandera 22 sin bit 31 (FLAG %08x)", rc(s, PSX_GTE_FLAG));

    wd(s, PSX_GTE_IR1, 0x7FFF);
    psx_gte_command(&s, 0x28);
    CHECK((rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_IR1_SAT) != 0 && (rc(s, PSX_GTE_FLAG) & PSX_GTE_FLAG_ERROR) != 0,
          "SQR sin sf: IR1 saturado activa el bit 31 (FLAG %08x)", rc(s, PSX_GTE_FLAG));
}

// Checks registers whose reads or writes do more than store a word. LZCR counts the leading bits
// equal to the sign bit: 20 zeros for 0xF00, 16 ones for 0xFFFF0000.
void test_register_interface(psx_gte_state &s) {
    psx_gte_reset(&s);
    wd(s, PSX_GTE_LZCS, 0xF00);
    CHECK(rd(s, PSX_GTE_LZCR) == 20, "LZCR(0xF00) = %u esperado 20", rd(s, PSX_GTE_LZCR));
    wd(s, PSX_GTE_LZCS, 0xFFFF0000);
    CHECK(rd(s, PSX_GTE_LZCR) == 16, "LZCR(0xFFFF0000) = %u esperado 16", rd(s, PSX_GTE_LZCR));
    // Three 5-bit fields, red lowest: 1, 16 and 31. Each is multiplied by 0x80 on its way to IR1,
    // IR2 and IR3, giving 0x80, 0x800 and 0xF80; ORGB packs them back into the same word.
    wd(s, PSX_GTE_IRGB, 0x7E01);
    CHECK(rd(s, PSX_GTE_IR3) == 0xF80 && rd(s, PSX_GTE_IR2) == 0x800, "IRGB -> IR");
    CHECK(rd(s, PSX_GTE_ORGB) == 0x7E01, "ORGB = %x", rd(s, PSX_GTE_ORGB));
    wd(s, PSX_GTE_SXYP, 0x70003);
    CHECK(rd(s, PSX_GTE_SXY2) == 0x70003, "SXYP empuja a SXY2");
    wc(s, PSX_GTE_H, 0x8000);
    CHECK(rc(s, PSX_GTE_H) == 0xFFFF8000u, "H se lee con signo (fallo del hardware)");
}

} // namespace

// The state starts uninitialised, and test_rtps_fixed resets it before any use. test_sqr does no
// reset of its own, so it must come after a test that does.
int main() {
    psx_gte_state s;
    test_unr_division();
    test_rtps_fixed(s);
    test_rtpt_equals_rtps();
    test_geometry_fixed(s);
    test_mvmva_vs_float();
    test_intpl_and_fifo(s);
    test_sqr(s);
    test_register_interface(s);
    std::printf("%d comprobaciones, %d fallos\n", checks, fails);
    return fails == 0 ? 0 : 1;
}
