// The solver against problems with known answers: an isolated square plate,
// and a plate on a dielectric interface where symmetry fixes the ratio.
#include "physics/potential_solve.h"
#include "physics_validation/convergence.h"
#include "physics_validation/square_plate.h"

#include <gtest/gtest.h>

namespace {

// Coarse grids keep this test quick; the README's table repeats it on finer
// grids with the observed order. Here the step error is taken as first
// order, the edge singularity's leading term.
TEST(SquarePlateSlow, ExtrapolatesToTheFreeSpaceValueWithinTwoPercent)
{
    const double margins[2] = { 1.0, 2.0 };
    double gridLimit[2] = {};
    for (int m = 0; m < 2; ++m) {
        const double coarse = SolveSquarePlate({ 8, margins[m], 1.0 }).normalised;
        const double fine = SolveSquarePlate({ 16, margins[m], 1.0 }).normalised;
        // A finer grid resolves the edge charge better; a nearer wall pulls
        // more field: both raise C.
        EXPECT_GT(fine, coarse);
        gridLimit[m] = RichardsonLimit(coarse, fine, 1.0);
    }
    EXPECT_GT(gridLimit[0], gridLimit[1]);
    // Walls stand margin + L/2 from the plate's centre.
    const double limit = BoxLimit(gridLimit[0], margins[0] + 0.5, gridLimit[1], margins[1] + 0.5);
    EXPECT_NEAR(limit / SquarePlateNormalisedCapacitance, 1.0, 0.02)
        << "C/(4 pi eps0 L) = " << limit;
}

TEST(SquarePlate, MultigridIterationsDoNotGrowWithTheGrid)
{
    const int coarse = SolveSquarePlate({ 8, 1.0, 1.0 }).iterations;
    const int fine = SolveSquarePlate({ 16, 1.0, 1.0 }).iterations;
    EXPECT_LE(fine, coarse + 2);
    EXPECT_LE(fine, 30);
}

class PlateOnInterface : public testing::TestWithParam<double> { };

// With the lower half of a symmetric box filled with eps_r, the vacuum
// potential still solves the discrete problem (each in-plane edge sees the
// mean of the two halves), so every flux scales by (1 + eps_r) / 2 exactly:
// only the solver's tolerance separates the two.
TEST_P(PlateOnInterface, CapacitanceScalesByTheMeanPermittivity)
{
    const double er = GetParam();
    const double vacuum = SolveSquarePlate({ 6, 1.0, 1.0 }).normalised;
    const double filled = SolveSquarePlate({ 6, 1.0, er }).normalised;
    EXPECT_NEAR(filled / vacuum, (1.0 + er) / 2.0, 1e-7 * er);
}

INSTANTIATE_TEST_SUITE_P(Permittivities, PlateOnInterface, testing::Values(2.0, 4.4, 11.7));

} // namespace

namespace {

// Units: one node at 1 V with its six neighbours at 0 V, h = 1 mm, in
// vacuum. Its flux is 6 eps0 h = 6 x 8.854e-12 F/m x 1e-3 m = 53.1 fF.
TEST(ConductorCharges, AreInFemtocoulombsPerVolt)
{
    FieldGrid grid(3, 3, 3, 1.0);
    grid.conductor[grid.Index(1, 1, 1)] = 0;
    std::vector<double> potential(grid.NodeCount(), 0.0);
    potential[grid.Index(1, 1, 1)] = 1.0;
    EXPECT_NEAR(ConductorCharges(grid, potential, 1)[0], 6 * 8.8541878128, 1e-9);
}

} // namespace
