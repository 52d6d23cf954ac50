/*
 * Checks each request and hands it to the hypre module, which is loaded on first use through a
 * table of entry points. A PotentialSolver owns one opaque solver state in that module and keeps
 * the grid's dimensions and counts beside it, so that wrong arguments are refused before they
 * reach hypre. PrepareMpiEnvironment must have run before the first solver is made.
 */
#include "physics/potential_solve.h"

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"
#include "physics/mpi_environment.h"
#include "physics/stack_up.h"

#include <atomic>
#include <stdexcept>
#include <utility>

namespace {

std::atomic<bool> Started = false;

const HypreSolveEntries& Hypre()
{
    return HypreSolve();
}

} // namespace

const HypreSolveEntries& HypreSolve()
{
    if (!MpiEnvironmentPrepared())
        throw std::logic_error("the program's main() must call PrepareMpiEnvironment before the "
                               "first field solve");
    // Set before loading begins, so a load that fails partway still counts as started.
    Started = true;
    // The static loads the module once, even with several threads arriving together; if loading
    // throws, the next call tries again.
    static const HypreSolveEntries& hypre
        = OnDemandModuleEntries<HypreSolveEntries>(HypreSolveModule, HypreSolveEntriesName);
    return hypre;
}

bool PotentialSolverStarted()
{
    return Started;
}

PotentialSolver::PotentialSolver(const FieldGrid& grid)
    : dimensions_ { grid.nx, grid.ny, grid.nz }
    , nodes_(grid.NodeCount())
    , conductors_(grid.ConductorCount())
{
    // hypre ends the whole process (MPI_Abort) when one of its allocations
    // fails: the memory the solve will take is asked for first, so that a
    // shortage is an ordinary std::bad_alloc the caller can report.
    EnsureSolveMemory(static_cast<double>(grid.NodeCount()));
    state_ = Hypre().createSolver(grid);
}

PotentialSolver::~PotentialSolver()
{
    // Null after a move, when the state belongs to another solver.
    if (state_)
        Hypre().destroySolver(state_);
}

PotentialSolver::PotentialSolver(PotentialSolver&& other) noexcept
    : state_(std::exchange(other.state_, nullptr))
    , dimensions_(other.dimensions_)
    , nodes_(other.nodes_)
    , conductors_(other.conductors_)
{ }

PotentialSolver& PotentialSolver::operator=(PotentialSolver&& other) noexcept
{
    // The state held here passes to other and is destroyed with it.
    std::swap(state_, other.state_);
    std::swap(dimensions_, other.dimensions_);
    std::swap(nodes_, other.nodes_);
    std::swap(conductors_, other.conductors_);
    return *this;
}

HypreSolverState& PotentialSolver::State()
{
    if (!state_)
        throw std::logic_error("a moved-from potential solver cannot solve");
    return *state_;
}

void PotentialSolver::SwitchGrid(const FieldGrid& grid)
{
    HypreSolverState& state = State();
    // The node counts per axis are what is compared; keeping the planes at the same coordinates is
    // up to the caller.
    if (dimensions_ != std::array<int, 3> { grid.nx, grid.ny, grid.nz })
        throw std::invalid_argument("the grid does not have the solver's nodes per axis");
    Hypre().switchGrid(state, grid);
    // Later solves are checked against the new grid's conductors: going from 3 to 4 makes three
    // voltages too few. nodes_ stays right because the dimensions are equal.
    conductors_ = grid.ConductorCount();
}

PotentialSolution PotentialSolver::Solve(
    std::span<const double> conductorVolts, std::span<const double> initialGuess)
{
    HypreSolverState& state = State();
    // Extra voltages are accepted, so one list can serve grids with different conductor counts.
    if (static_cast<int>(conductorVolts.size()) < conductors_)
        throw std::invalid_argument("a conductor of the grid has no voltage");
    if (!initialGuess.empty() && initialGuess.size() != nodes_)
        throw std::invalid_argument("the initial guess does not have one value per node");
    return Hypre().solve(state, conductorVolts, initialGuess);
}

PotentialSolution SolvePotential(const FieldGrid& grid, std::span<const double> conductorVolts)
{
    // Checked here as well as in Solve, so that a short list is refused before the costly set-up.
    if (static_cast<int>(conductorVolts.size()) < grid.ConductorCount())
        throw std::invalid_argument("a conductor of the grid has no voltage");
    return PotentialSolver(grid).Solve(conductorVolts);
}
