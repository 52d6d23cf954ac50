#include "physics/extrapolation.h"
#include "physics/mesh_levels.h"
#include "physics_validation/convergence.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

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

// A figure's mesh error as a power series in the step h = 1 / density:
// limit + a h + b h^2 + c h^3 + d h^4.
struct Series {
    double limit, a, b, c, d;
    double At(double density) const
    {
        const double h = 1.0 / density;
        return limit + h * (a + h * (b + h * (c + h * d)));
    }
    std::vector<double> On(std::span<const double> densities) const
    {
        std::vector<double> values;
        for (double density : densities)
            values.push_back(At(density));
        return values;
    }
};

// Coefficients of the size the solves show, relative to the limit: at level 1
// the first-order term is about 10 % and the others a few percent, of
// either sign.
const Series ShapedLikeTheSolves[] = {
    { 220.0, 30.0, -10.0, 3.0, 0.0 },
    { -16.0, -1.5, 0.6, -0.2, 0.0 },
    { 700.0, 80.0, 20.0, -5.0, 0.0 },
    { 1.0, 0.0, 0.0, 0.0, 0.0 },
};

TEST(SeriesLimit, TakesOutEveryTermUpToTheThirdOnEveryLevel)
{
    for (int level = 1; level <= 4; ++level)
        for (const Series& s : ShapedLikeTheSolves) {
            const auto densities = MeshDensities(level);
            const Extrapolated e = ExtrapolateSeries(s.On(densities), densities);
            EXPECT_NEAR(e.value, s.limit, 1e-11 * std::abs(s.limit)) << "level " << level;
            EXPECT_EQ(e.order, 3.0);
            EXPECT_FALSE(e.observedOrder);
        }
}

// The estimate is the last term's change times the safety factor, or the
// floor at the level's step; it covers a fourth-order remainder as large as
// the solves leave and the third-order term it was calibrated with.
TEST(SeriesLimit, EstimateCoversTheRemainderAndFallsWithTheLevel)
{
    struct Case {
        const char* what;
        Series series;
    };
    const Case cases[] = {
        { "a third-order term", { 220.0, 30.0, -10.0, 3.0, 0.0 } },
        { "a fourth-order term beside it", { 220.0, 30.0, -10.0, 3.0, 0.4 } },
        { "a fourth-order term with no third", { 220.0, 30.0, -10.0, 0.0, 0.03 } },
        { "a falling figure (ΔC)", { -16.0, -1.5, 0.6, -0.02, -0.002 } },
    };
    for (const Case& c : cases) {
        double previous = 1.0;
        for (int level = 1; level <= 4; ++level) {
            const auto densities = MeshDensities(level);
            const std::vector<double> values = c.series.On(densities);
            const Extrapolated e = ExtrapolateSeries(values, densities);
            const double trueError = std::abs(e.value / c.series.limit - 1.0);
            EXPECT_LE(trueError, e.relativeError) << c.what << ", level " << level;
            EXPECT_GE(e.relativeError, SeriesErrorFloor / level) << c.what;
            EXPECT_LT(e.relativeError, previous) << c.what << ", level " << level;
            previous = e.relativeError;
            // Without the coarsest mesh the fit is one term shorter.
            const Extrapolated shorter = ExtrapolateSeries(
                std::span(values).first(3), std::span<const double>(densities).first(3));
            EXPECT_NEAR(e.relativeError,
                std::max(SeriesErrorSafety * std::abs(e.value - shorter.value) / std::abs(e.value),
                    SeriesErrorFloor / level),
                1e-15)
                << c.what;
        }
    }
}

TEST(SeriesLimit, IsLinearInTheValuesAndNeedsTwoMeshesOrMore)
{
    const auto densities = MeshDensities(1);
    const Series parts[] = { { 3.0, 1.0, 0.5, 0.1, 0.2 }, { 4.0, -2.0, 0.3, 0.7, -0.1 } };
    std::vector<double> sum;
    for (double density : densities)
        sum.push_back(parts[0].At(density) + parts[1].At(density));
    EXPECT_NEAR(ExtrapolateSeries(sum, densities).value,
        ExtrapolateSeries(parts[0].On(densities), densities).value
            + ExtrapolateSeries(parts[1].On(densities), densities).value,
        1e-12);
    // Two meshes a factor 2 apart: Richardson's limit at order 1.
    const std::array<double, 2> two { 2.0, 1.0 };
    EXPECT_NEAR(ExtrapolateSeries(std::array { 5.5, 7.0 }, two).value, 4.0, 1e-12);
    const std::array<double, 1> one { 1.0 };
    EXPECT_THROW(ExtrapolateSeries(one, one), std::invalid_argument);
    EXPECT_THROW(ExtrapolateSeries(std::array { 1.0, 2.0 }, one), std::invalid_argument);
}

} // namespace
