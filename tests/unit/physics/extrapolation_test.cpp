#include "physics/extrapolation.h"
#include "physics_validation/convergence.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Errors that mix a first- and a second-order term: the value is the limit
// at order 1.5 and its error covers the limit whatever the mix, pure first
// order included.
TEST(Extrapolation, BracketedOrderCoversEveryMixOfFirstAndSecondOrder)
{
    for (double share : { 0.0, 0.3, 0.7, 1.0 }) {
        const auto f = [&](double h) { return 5.0 + 2.0 * (share * h + (1.0 - share) * h * h); };
        const double fine = f(0.1), coarse = f(0.2);
        const Extrapolated e = ExtrapolateBracketed(fine, coarse, 2.0, 1.0, 2.0);
        EXPECT_FALSE(e.observedOrder);
        EXPECT_EQ(e.order, 1.5);
        EXPECT_NEAR(e.value, RichardsonLimit(coarse, fine, 1.5), 1e-12);
        EXPECT_LE(std::abs(e.value - 5.0) / e.value, e.relativeError) << "share " << share;
        // A pure first-order error sits at the bracket's far end, inside
        // the safety factor's margin and not beyond it.
        EXPECT_LT(std::abs(e.value - 5.0) / e.value, e.relativeError / 1.2) << "share " << share;
    }
    // Equal solves: nothing to extrapolate, no error.
    const Extrapolated same = ExtrapolateBracketed(3.0, 3.0, 2.0, 1.0, 2.0);
    EXPECT_EQ(same.value, 3.0);
    EXPECT_EQ(same.relativeError, 0.0);
}

} // namespace
