// The layout figures on the examples, on a coarse box so the tests stay
// quick: the finger's effect, the Maxwell matrix's physics, and the cases
// with nothing to solve.
#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/layout_grid.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

PatternGridData Example(const std::string& name)
{
    PatternGridData pattern;
    EXPECT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name, pattern)) << name;
    return pattern;
}

CapacitanceRequest CoarseRequest(bool matrix = false)
{
    CapacitanceRequest request;
    request.setting.stackUp.marginMm = 2.0;
    request.maxwellMatrix = matrix;
    return request;
}

class ExamplesWithFingerSlow : public testing::TestWithParam<const char*> { };

TEST_P(ExamplesWithFingerSlow, FingerLowersTheMutualCapacitance)
{
    const auto figures = SolveCapacitance(Example(GetParam()), CoarseRequest());
    ASSERT_TRUE(figures.has_value());
    ASSERT_TRUE(figures->cm1.has_value());
    EXPECT_GT(figures->cm0, 0.0);
    EXPECT_LT(*figures->cm1, figures->cm0);
    EXPECT_GT(*figures->cm1, 0.0);
    EXPECT_EQ(*figures->delta, *figures->cm1 - figures->cm0);
    EXPECT_EQ(*figures->ratio, *figures->delta / figures->cm0);
    // Cin's capacitance to everything includes its coupling to Cdrv.
    EXPECT_GT(figures->cp, figures->cm0);
    EXPECT_EQ(figures->iterations.size(), 2u) << "Cin at 1 V without and with the finger";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesWithFingerSlow,
    testing::Values("button_ring.pat", "comb.pat", "heavy_comb.pat", "slider.pat"),
    [](const auto& test) {
        std::string name = test.param;
        return name.substr(0, name.find('.'));
    });

// The finger stands on the cover whatever its thickness: Cm1 changes
// smoothly with it, without the jump a finger lifted to the next grid plane
// would make (about 3 % for 0.1 mm). The mesh moves with the cover's top, so
// the level's own figures differ by some mesh noise (about 0.3 %) besides
// the physical curvature (about 0.5 %).
TEST(CapacitanceSolveSlow, FingerFollowsTheCoverSmoothly)
{
    const PatternGridData pattern = Example("button_ring.pat");
    double cm1[4] = {};
    const double covers[4] = { 0.9, 1.0, 1.1, 1.2 };
    for (int n = 0; n < 4; ++n) {
        CapacitanceRequest request = CoarseRequest();
        request.setting.stackUp.cover.thicknessMm = covers[n];
        const auto figures = SolveCapacitance(pattern, request);
        ASSERT_TRUE(figures && figures->cm1);
        cm1[n] = *figures->levels.front().cm1;
    }
    for (int n = 1; n < 3; ++n) {
        const double curvature = cm1[n - 1] - 2 * cm1[n] + cm1[n + 1];
        EXPECT_LT(std::abs(curvature), 0.01 * cm1[n]) << "at " << covers[n] << " mm";
        EXPECT_GT(cm1[n + 1], cm1[n - 1]) << "a thicker cover keeps the finger further away";
    }
}

TEST(CapacitanceSolveSlow, LayoutWithoutFingerHasNoTouchedFigures)
{
    const auto figures = SolveCapacitance(Example("button_no_finger.pat"), CoarseRequest());
    ASSERT_TRUE(figures.has_value());
    EXPECT_GT(figures->cm0, 0.0);
    EXPECT_FALSE(figures->cm1 || figures->delta || figures->ratio);
    EXPECT_EQ(figures->iterations.size(), 1u) << "Cm and Cp from Cin at 1 V";
}

class MaxwellExamplesSlow : public testing::TestWithParam<const char*> { };

// Reciprocity makes the matrix symmetric; a conductor at 1 V induces
// negative charge on every other (grounded) one, and the rest of its field
// ends on the box, so each row sums to a positive value.
TEST_P(MaxwellExamplesSlow, MatrixIsSymmetricWithNegativeCouplingsAndPositiveRowSums)
{
    const auto figures = SolveCapacitance(Example(GetParam()), CoarseRequest(true));
    ASSERT_TRUE(figures && figures->maxwell);
    const auto& c = figures->maxwell->matrix;
    const std::size_t n = c.size();
    ASSERT_EQ(figures->maxwell->conductors.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        double rowSum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            rowSum += c[i][j];
            if (i != j) {
                EXPECT_LT(c[i][j], 0.0) << i << "," << j;
                EXPECT_NEAR(c[i][j], c[j][i], 1e-6 * c[i][i]) << i << "," << j;
            }
        }
        EXPECT_GT(rowSum, 0.0) << "row " << i;
    }
    // The matrix shares the touched geometry's solves with the figures: Cm
    // is Cdrv's charge in Cin's column.
    const bool touched = figures->cm1.has_value();
    EXPECT_EQ(-c[CdrvConductor][CinConductor], touched ? *figures->cm1 : figures->cm0);
}

INSTANTIATE_TEST_SUITE_P(Examples, MaxwellExamplesSlow,
    testing::Values("button_ring.pat", "button_no_finger.pat"), [](const auto& test) {
        std::string name = test.param;
        return name.substr(0, name.find('.'));
    });

TEST(CapacitanceSolveSlow, MatrixListsOnlyConductorsTheLayoutHas)
{
    const auto ring = SolveCapacitance(Example("button_ring.pat"), CoarseRequest(true));
    const auto bare = SolveCapacitance(Example("button_no_finger.pat"), CoarseRequest(true));
    ASSERT_TRUE(ring && ring->maxwell && bare && bare->maxwell);
    EXPECT_EQ(
        ring->maxwell->conductors, (std::vector<std::string> { "Cin", "Cdrv", "GND", "finger" }));
    EXPECT_EQ(bare->maxwell->conductors, (std::vector<std::string> { "Cin", "Cdrv", "GND" }));
}

struct NothingToSolve {
    const char* name;
    void (*draw)(PatternGridData&);
};

void PrintTo(const NothingToSolve& c, std::ostream* out)
{
    *out << c.name;
}

class NothingToSolveCases : public testing::TestWithParam<NothingToSolve> { };

TEST_P(NothingToSolveCases, NeedsVisibleSenseAndDrive)
{
    PatternGridData pattern;
    GetParam().draw(pattern);
    int solves = 0;
    CapacitanceRequest request = CoarseRequest();
    request.cancelled = [&] { return ++solves, false; };
    EXPECT_FALSE(SolveCapacitance(pattern, request).has_value());
    EXPECT_EQ(solves, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NothingToSolveCases,
    testing::Values(NothingToSolve { "empty", [](PatternGridData&) {} },
        NothingToSolve { "only_cin", [](PatternGridData& p) { p.At(10, 10) = Cin; } },
        NothingToSolve { "only_cdrv_and_finger",
            [](PatternGridData& p) {
                p.At(10, 10) = Cdrv;
                p.At(12, 10) = Finger;
            } },
        NothingToSolve { "cin_below_visible_rows",
            [](PatternGridData& p) {
                p.At(10, 10) = Cdrv;
                p.At(10, 70) = Cin;
            } }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CapacitanceSolve, CancelStopsBetweenSolves)
{
    int asked = 0;
    CapacitanceRequest request = CoarseRequest();
    request.cancelled = [&] { return ++asked > 1; }; // after the first solve
    EXPECT_FALSE(SolveCapacitance(Example("button_ring.pat"), request).has_value());
    EXPECT_EQ(asked, 2);
}

} // namespace
