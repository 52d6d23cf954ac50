// One grid's solver kept for several voltage sets, warm starts and a switch
// to another grid on the same mesh: the answers equal those of solves on
// their own; a good start saves iterations, a potential carried over from a
// coarser mesh among them.
#include "physics/potential_interpolation.h"
#include "physics/potential_solve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Two plates side by side in a box, on a stretched mesh with a dielectric
// below them: conductor 0 and 1; with one more node plane across the gap
// between them (after node 6), the plates' nodes after it one further on.
FieldGrid TwoPlates(bool planeInTheGap = false)
{
    std::vector<double> x { 0.0 }, y { 0.0 }, z { 0.0 };
    for (int n = 1; n <= 15; ++n) {
        x.push_back(x.back() + 0.4 + 0.05 * n);
        y.push_back(y.back() + 0.5);
        z.push_back(z.back() + (n < 8 ? 0.3 : 0.6));
    }
    if (planeInTheGap)
        x.insert(x.begin() + 8, 0.5 * (x[7] + x[8]));
    const int shift = planeInTheGap ? 1 : 0;
    FieldGrid grid(x, y, z);
    for (int layer = 0; layer <= 6; ++layer)
        grid.layerPermittivity[static_cast<std::size_t>(layer)] = 4.4;
    for (int j = 4; j < 10; ++j) {
        for (int i = 3; i < 6; ++i)
            grid.conductor[grid.Index(i, j, 6)] = 0;
        for (int i = 8; i < 11; ++i)
            grid.conductor[grid.Index(i + shift, j, 6)] = 1;
    }
    return grid;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (std::size_t n = 0; n < a.size(); ++n)
        largest = std::max(largest, std::abs(a[n] - b[n]));
    return largest;
}

// The solve's tolerance bounds the residual; on this small, well-conditioned
// system the potential follows within a few orders more.
constexpr double SamePotential = 1e-6;

TEST(PotentialSolver, SolvesEachVoltageSetAsASolveOnItsOwn)
{
    const FieldGrid grid = TwoPlates();
    PotentialSolver solver(grid);
    EXPECT_EQ(solver.NodeCount(), grid.NodeCount());
    EXPECT_EQ(solver.ConductorCount(), 2);
    const std::array<std::array<double, 2>, 3> voltageSets { { { 1.0, 0.0 }, { 0.0, 1.0 },
        { 2.5, -1.0 } } };
    std::vector<std::vector<double>> kept;
    for (const auto& volts : voltageSets) {
        const PotentialSolution shared = solver.Solve(volts);
        const PotentialSolution alone = SolvePotential(grid, volts);
        EXPECT_LE(shared.relativeResidual, SolveTolerance);
        EXPECT_LT(LargestDifference(shared.potential, alone.potential), SamePotential);
        EXPECT_EQ(shared.potential[grid.Index(4, 5, 6)], volts[0]);
        EXPECT_EQ(shared.potential[grid.Index(9, 5, 6)], volts[1]);
        kept.push_back(shared.potential);
    }
    // The operator is linear: 2.5 x the first set minus the second.
    std::vector<double> combined(grid.NodeCount());
    for (std::size_t n = 0; n < combined.size(); ++n)
        combined[n] = 2.5 * kept[0][n] - kept[1][n];
    EXPECT_LT(LargestDifference(combined, kept[2]), 10 * SamePotential);
}

TEST(PotentialSolver, WarmStartChangesTheIterationsNotTheAnswer)
{
    const FieldGrid grid = TwoPlates();
    PotentialSolver solver(grid);
    const std::array<double, 2> volts { 1.0, 0.0 };
    const PotentialSolution cold = solver.Solve(volts);
    ASSERT_GT(cold.iterations, 2);

    // From the answer itself there is nothing left to do.
    const PotentialSolution again = solver.Solve(volts, cold.potential);
    EXPECT_LE(again.iterations, 1);
    EXPECT_LT(LargestDifference(again.potential, cold.potential), SamePotential);

    // From a nearby answer (one plate a little higher) fewer iterations, the
    // same answer as from zero.
    const std::array<double, 2> nearby { 1.02, 0.0 };
    const PotentialSolution fromZero = solver.Solve(nearby);
    const PotentialSolution warm = solver.Solve(nearby, cold.potential);
    EXPECT_LT(warm.iterations, fromZero.iterations);
    EXPECT_LT(LargestDifference(warm.potential, fromZero.potential), SamePotential);

    // A guess that is wrong on the conductors still holds them at their
    // voltages.
    std::vector<double> wrong(grid.NodeCount(), 7.0);
    const PotentialSolution fixedUp = solver.Solve(volts, wrong);
    EXPECT_LT(LargestDifference(fixedUp.potential, cold.potential), SamePotential);
}

// The plates with a third conductor, a column from above their gap to the
// top wall (a finger), on the same mesh.
FieldGrid TwoPlatesAndAColumn()
{
    FieldGrid grid = TwoPlates();
    for (int k = 9; k < grid.nz; ++k)
        for (int j = 5; j < 9; ++j)
            for (int i = 6; i < 8; ++i)
                grid.conductor[grid.Index(i, j, k)] = 2;
    return grid;
}

// Switched to a grid with another conductor, the solver answers as one made
// for that grid, with the new conductor at its voltage, though it keeps the
// first grid's multigrid hierarchy; switched back, as it did at first.
TEST(PotentialSolver, SwitchedToAnotherGridAnswersAsASolverMadeForIt)
{
    const FieldGrid plates = TwoPlates();
    const FieldGrid column = TwoPlatesAndAColumn();
    const std::array<double, 3> volts { 1.0, 0.0, 0.5 };
    PotentialSolver solver(plates);
    const PotentialSolution before = solver.Solve(volts);

    solver.SwitchGrid(column);
    EXPECT_EQ(solver.ConductorCount(), 3);
    const PotentialSolution switched = solver.Solve(volts, before.potential);
    const PotentialSolution fresh = SolvePotential(column, volts);
    EXPECT_LE(switched.relativeResidual, SolveTolerance);
    EXPECT_LT(LargestDifference(switched.potential, fresh.potential), SamePotential);
    EXPECT_EQ(switched.potential[column.Index(6, 5, 10)], 0.5);

    solver.SwitchGrid(plates);
    EXPECT_LT(LargestDifference(solver.Solve(volts).potential, before.potential), SamePotential);
    EXPECT_THROW(solver.SwitchGrid(FieldGrid(4, 4, 4, 0.5)), std::invalid_argument);
}

TEST(PotentialSolver, StartsOnAFinerMeshFromAPotentialCarriedOver)
{
    const FieldGrid coarse = TwoPlates(), finer = TwoPlates(true);
    const std::array<double, 2> volts { 1.0, 0.0 };
    const PotentialSolution solved = SolvePotential(coarse, volts);
    const std::vector<double> start
        = InterpolatePotential({ coarse.x, coarse.y, coarse.z, solved.potential }, finer);
    const auto coarseAt
        = [&](int i, int j, int k) { return solved.potential[coarse.Index(i, j, k)]; };
    // On the planes both meshes have, the coarse values themselves; on the
    // new one, halfway between its neighbours.
    EXPECT_EQ(start[finer.Index(2, 5, 4)], coarseAt(2, 5, 4));
    EXPECT_EQ(start[finer.Index(12, 3, 9)], coarseAt(11, 3, 9));
    EXPECT_NEAR(start[finer.Index(7, 5, 4)], 0.5 * (coarseAt(6, 5, 4) + coarseAt(7, 5, 4)), 1e-12);

    PotentialSolver solver(finer);
    const PotentialSolution fromZero = solver.Solve(volts);
    const PotentialSolution warm = solver.Solve(volts, start);
    EXPECT_LT(warm.iterations, fromZero.iterations);
    EXPECT_LT(LargestDifference(warm.potential, fromZero.potential), SamePotential);
}

TEST(PotentialInterpolation, IsTrilinearBetweenNodesAndFallsToZeroAtTheWalls)
{
    // Nodes at x = 1, 2, 4 (walls at 0 and 5), y = 1, 2, z = 1 (walls one
    // step beyond), holding 1 + x + 2y + 3z.
    const std::vector<double> x { 0, 1, 2, 4, 5 }, y { 0, 1, 2, 3 }, z { 0, 1, 2 };
    const auto linear = [](double px, double py, double pz) { return 1 + px + 2 * py + 3 * pz; };
    GridPotential from { x, y, z, {} };
    for (double py : { 1.0, 2.0 })
        for (double px : { 1.0, 2.0, 4.0 })
            from.potential.push_back(linear(px, py, 1.0));
    // The same y and z; x = 1 and 4 shared, 1.5 and 3 between nodes, 4.5
    // halfway to the wall.
    const FieldGrid target({ 0, 1, 1.5, 3, 4, 4.5, 5 }, y, z);
    const std::vector<double> carried = InterpolatePotential(from, target);
    ASSERT_EQ(carried.size(), target.NodeCount());
    for (int j = 0; j < 2; ++j) {
        const double py = j + 1.0;
        EXPECT_EQ(carried[target.Index(0, j, 0)], linear(1, py, 1));
        EXPECT_EQ(carried[target.Index(3, j, 0)], linear(4, py, 1));
        EXPECT_NEAR(carried[target.Index(1, j, 0)], linear(1.5, py, 1), 1e-12);
        EXPECT_NEAR(carried[target.Index(2, j, 0)], linear(3, py, 1), 1e-12);
        EXPECT_NEAR(carried[target.Index(4, j, 0)], 0.5 * linear(4, py, 1), 1e-12);
    }
}

TEST(PotentialSolver, MovesAndRefusesBadArguments)
{
    const FieldGrid grid = TwoPlates();
    PotentialSolver first(grid);
    PotentialSolver moved(std::move(first));
    const std::array<double, 2> volts { 0.0, 1.0 };
    const std::array<double, 1> tooFew { 1.0 };
    EXPECT_THROW(moved.Solve(tooFew), std::invalid_argument);
    const std::vector<double> shortGuess(grid.NodeCount() - 1, 0.0);
    EXPECT_THROW(moved.Solve(volts, shortGuess), std::invalid_argument);
    EXPECT_THROW(SolvePotential(grid, tooFew), std::invalid_argument);
    const PotentialSolution solution = moved.Solve(volts);
    EXPECT_EQ(solution.potential[grid.Index(9, 5, 6)], 1.0);
    EXPECT_THROW(first.Solve(volts), std::logic_error); // NOLINT(bugprone-use-after-move)
    EXPECT_THROW(first.SwitchGrid(grid), std::logic_error); // NOLINT(bugprone-use-after-move)
}

} // namespace
