#include "physics/potential_solve.h"

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"
#include "physics/stack_up.h"

#include <stdexcept>

PotentialSolution SolvePotential(const FieldGrid& grid, std::span<const double> conductorVolts)
{
    if (static_cast<int>(conductorVolts.size()) < grid.ConductorCount())
        throw std::invalid_argument("a conductor of the grid has no voltage");
    // hypre ends the whole process (MPI_Abort) when one of its allocations
    // fails: the memory the solve will take is asked for first, so that a
    // shortage is an ordinary std::bad_alloc the caller can report.
    EnsureSolveMemory(static_cast<double>(grid.NodeCount()));
    static const HypreSolveEntries& hypre
        = OnDemandModuleEntries<HypreSolveEntries>(HypreSolveModule, HypreSolveEntriesName);
    return hypre.solvePotential(grid, conductorVolts);
}
