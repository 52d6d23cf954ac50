#include "physics_validation/convergence.h"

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

// Three meshes whose steps grow by unequal ratios, as the graded meshes'
// node counts give them.
TEST(Extrapolation, FromThreeMeshesFindsTheOrderAndTheLimit)
{
    const auto f = [](double h) { return 2.0 + 3.0 * std::pow(h, 1.5); };
    const double h1 = 0.1, h2 = 0.19, h3 = 0.41;
    const Extrapolated e = ExtrapolateFromThree(f(h1), f(h2), f(h3), h2 / h1, h3 / h2, 1.0);
    EXPECT_TRUE(e.observedOrder);
    EXPECT_NEAR(e.order, 1.5, 1e-8);
    EXPECT_NEAR(e.value, 2.0, 1e-9);
    // The error estimate covers the finest solve's distance to the limit.
    EXPECT_NEAR(e.relativeError, 1.25 * (f(h1) - 2.0) / 2.0, 1e-9);
}

TEST(Extrapolation, FromThreeMeshesFallsBackToTheFormalOrder)
{
    // Changes of opposite sign: no order to observe.
    const Extrapolated oscillating = ExtrapolateFromThree(1.0, 1.1, 0.95, 2.0, 2.0, 1.0);
    EXPECT_FALSE(oscillating.observedOrder);
    EXPECT_EQ(oscillating.order, 1.0);
    EXPECT_NEAR(oscillating.value, 0.9, 1e-12);
    EXPECT_NEAR(oscillating.relativeError, 3.0 * 0.1 / 0.9, 1e-12);
    // Barely converging: an order below the credible range.
    const Extrapolated slow = ExtrapolateFromThree(1.0, 1.1, 1.2, 2.0, 2.0, 1.0);
    EXPECT_FALSE(slow.observedOrder);
}

TEST(Extrapolation, BoxLimitUndoesAnImageTermInOneOverDistance)
{
    const double freeSpace = 0.36;
    const auto boxed = [&](double d) { return 1.0 / (1.0 / freeSpace - 0.7 / d); };
    EXPECT_NEAR(BoxLimit(boxed(1.5), 1.5, boxed(2.5), 2.5), freeSpace, 1e-12);
    EXPECT_NEAR(BoxLimit(boxed(4.0), 4.0, boxed(2.0), 2.0), freeSpace, 1e-12);
}

} // namespace
