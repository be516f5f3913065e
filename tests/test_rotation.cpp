// The game-like records' rotation entries, computed when compiling, against
// the C library's sin and cos: the same records as when they called those.
#include "support/rotation.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Rotation, EveryAngleAsTheCLibraryRoundsIt) {
    using namespace psx::gte_support;
    for (int k = 0; k < ANGLES; ++k) {
        const double a = k * 2 * 3.141592653589793 / ANGLES;
        EXPECT_EQ(rotation_cos(k), std::lround(4096 * std::cos(a))) << "angle " << k;
        EXPECT_EQ(rotation_sin(k), std::lround(4096 * std::sin(a))) << "angle " << k;
    }
}
