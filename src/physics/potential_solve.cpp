#include "physics/potential_solve.h"

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"

#include <stdexcept>

PotentialSolution SolvePotential(const FieldGrid& grid, std::span<const double> conductorVolts)
{
    if (static_cast<int>(conductorVolts.size()) < grid.ConductorCount())
        throw std::invalid_argument("a conductor of the grid has no voltage");
    static const HypreSolveEntries& hypre
        = OnDemandModuleEntries<HypreSolveEntries>(HypreSolveModule, HypreSolveEntriesName);
    return hypre.solvePotential(grid, conductorVolts);
}
