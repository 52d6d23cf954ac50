/*
 * Solves a square plate held at 1 V inside a grounded box and divides its charge by 4 pi eps0 L,
 * so that the result compares directly with the known free-space value.
 */
#include "physics_validation/square_plate.h"

#include "physics/potential_solve.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

int MarginNodes(const SquarePlateCase& plate)
{
    return static_cast<int>(std::lround(plate.marginSides * plate.plateNodes));
}

} // namespace

FieldGrid SquarePlateGrid(const SquarePlateCase& plate)
{
    const int n = plate.plateNodes;
    const int m = MarginNodes(plate);
    // With plateNodes 8 and marginSides 1, m is 8: 24 x 24 x 17 nodes 0.125 mm apart, the plate on
    // node plane 8, half way up.
    FieldGrid grid(n + 2 * m, n + 2 * m, 2 * m + 1, 1.0 / n);
    // Layers 0..m lie below the plate's plane (node plane m).
    for (int layer = 0; layer <= m; ++layer)
        grid.layerPermittivity[static_cast<std::size_t>(layer)] = plate.lowerPermittivity;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            grid.conductor[grid.Index(m + i, m + j, m)] = 0;
    return grid;
}

SquarePlateResult SolveSquarePlate(const SquarePlateCase& plate)
{
    const FieldGrid grid = SquarePlateGrid(plate);
    const std::array<double, 1> volts { 1.0 };
    const PotentialSolution solution = SolvePotential(grid, volts);
    const double charge = ConductorCharges(grid, solution.potential, 1)[0];
    // At 1 V the charge is the capacitance; the last factor is L, 1 mm.
    return { charge / (4.0 * std::numbers::pi * VacuumPermittivityFemtofaradPerMm * 1.0),
        solution.iterations, grid.NodeCount() };
}
