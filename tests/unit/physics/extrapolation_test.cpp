#include "physics/extrapolation.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Synthetic sequences with a known limit: each helper must recover it.
TEST(Extrapolation, RecoversOrderAndLimitOfAPowerLaw)
{
    const auto f = [](double h) { return 2.0 + 3.0 * std::pow(h, 1.5); };
    EXPECT_NEAR(ObservedOrder(f(0.4), f(0.2), f(0.1)), 1.5, 1e-12);
    EXPECT_NEAR(RichardsonLimit(f(0.2), f(0.1), 1.5), 2.0, 1e-12);
    // A wrong order misses the limit, on the side of the finer value.
    EXPECT_GT(RichardsonLimit(f(0.2), f(0.1), 2.0), 2.0);
}

TEST(Extrapolation, BoxLimitUndoesAnImageTermInOneOverDistance)
{
    const double freeSpace = 0.36;
    const auto boxed = [&](double d) { return 1.0 / (1.0 / freeSpace - 0.7 / d); };
    EXPECT_NEAR(BoxLimit(boxed(1.5), 1.5, boxed(2.5), 2.5), freeSpace, 1e-12);
    EXPECT_NEAR(BoxLimit(boxed(4.0), 4.0, boxed(2.0), 2.0), freeSpace, 1e-12);
}

} // namespace
