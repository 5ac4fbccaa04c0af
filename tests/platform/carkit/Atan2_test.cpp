#include "platform/carkit/Atan2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The slip angles every wheel works out each step come from this: it must agree with the library
// in every quadrant, across the magnitudes a car's velocities take, and on the edges.
TEST(Atan2Test, AgreesWithTheLibraryAllRoundTheCircle) {
    for (float magnitude : {1e-6f, 0.01f, 1.0f, 37.5f, 1e4f}) {
        for (int step = 0; step < 3600; ++step) {
            const float turn = static_cast<float>(step) * 0.1f * 0.0174532925f;
            const float y = magnitude * std::sin(turn), x = magnitude * 1.7f * std::cos(turn);
            SCOPED_TRACE(testing::Message() << "y " << y << " x " << x);
            EXPECT_NEAR(carkit::Atan2(y, x), std::atan2(y, x), 5e-7f);
        }
    }
}

TEST(Atan2Test, KeepsTheLibrarysEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float y, x; };
    for (const Case c : {Case{0.0f, 0.0f}, Case{-0.0f, 0.0f}, Case{0.0f, -0.0f}, Case{-0.0f, -0.0f},
                         Case{0.0f, 5.0f}, Case{-0.0f, 5.0f}, Case{0.0f, -5.0f}, Case{-0.0f, -5.0f},
                         Case{3.0f, 0.0f}, Case{-3.0f, 0.0f}, Case{2.0f, 2.0f}, Case{-2.0f, -2.0f},
                         Case{1.0f, inf}, Case{-1.0f, -inf}, Case{inf, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " x " << c.x);
        const float ours = carkit::Atan2(c.y, c.x), library = std::atan2(c.y, c.x);
        EXPECT_NEAR(ours, library, 5e-7f);
        EXPECT_EQ(std::signbit(ours), std::signbit(library));
    }
    EXPECT_TRUE(std::isnan(carkit::Atan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(carkit::Atan2(1.0f, nan)));
}

} // namespace
