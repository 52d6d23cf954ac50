#pragma once
// The electrostatic potential on a FieldGrid with each conductor held at a
// given voltage: the 7-point box-integration operator on the grid's dual cells, conductor nodes
// fixed and eliminated symmetrically, solved by conjugate gradients preconditioned with hypre's
// BoomerAMG to a relative residual of 1e-8.

#include "physics/field_grid.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

struct PotentialSolution {
    std::vector<double> potential; // volts, per node in FieldGrid::Index order
    int iterations = 0;
    double relativeResidual = 0.0;
};

// Seven orders below the mesh's error of a percent or so: the figures move
// by a few parts in 1e9 against a solve to 1e-13.
inline constexpr double SolveTolerance = 1e-8;
// 8.8541878128e-12 F/m = 8.8541878128e-15 F/mm.
inline constexpr double VacuumPermittivityFemtofaradPerMm = 8.8541878128;

// The solver's state inside the field solve's module (hypre_solve_module.h).
struct HypreSolverState;

// One grid's operator, kept for several solves. The operator depends only on
// the grid (its coordinates, permittivities and which node belongs to which
// conductor), not on the conductors' voltages: making the solver assembles
// the matrix and sets up BoomerAMG once, the larger part of a solve's cost,
// and each Solve then costs only the conjugate-gradient iterations. Solves
// with different voltage sets on one grid (Cdrv at 1 V, then Cin at 1 V; the
// columns of a Maxwell matrix) share one solver.
//
//     PotentialSolver solver(grid);              // loads hypre on first use
//     auto a = solver.Solve(drivenVolts);        // from zero
//     auto b = solver.Solve(otherVolts, a.potential); // warm start
//
// A warm start begins the iterations from a given potential (a solution for
// nearby voltages, or interpolated from a similar grid) instead of zero: it
// changes the iterate and the iteration count, never the answer beyond the
// solve's tolerance, since convergence is judged by the residual relative to
// the right-hand side. Conductor nodes take their voltages whatever the guess.
//
// The solver copies what it needs: the grid need not outlive it. hypre keeps
// global state, so the solvers of one process run one call at a time (calls
// from several threads wait for each other); run solves side by side in
// separate processes. Under an MPI launcher every rank makes the same solver
// and calls Solve with the same arguments, each solving its own planes.
class PotentialSolver {
public:
    // Throws std::bad_alloc when the memory the solve takes cannot be had
    // (asked for first: hypre ends the process when its own allocation
    // fails), std::runtime_error when hypre cannot be loaded or fails.
    explicit PotentialSolver(const FieldGrid& grid);
    ~PotentialSolver();
    PotentialSolver(PotentialSolver&& other) noexcept;
    PotentialSolver& operator=(PotentialSolver&& other) noexcept;
    PotentialSolver(const PotentialSolver&) = delete;
    PotentialSolver& operator=(const PotentialSolver&) = delete;

    // conductorVolts[c] is conductor c's potential (at least ConductorCount()
    // values); the walls are at 0 V. initialGuess is empty (start from 0 V
    // with the conductors at their voltages) or one value per node in
    // FieldGrid::Index order. Throws std::invalid_argument for too few
    // voltages or a guess of the wrong size, std::runtime_error when the
    // iterations do not reach SolveTolerance.
    PotentialSolution Solve(
        std::span<const double> conductorVolts, std::span<const double> initialGuess = {});

    // Solves on `grid` from now on: a grid of the same nodes per axis that
    // differs from the one the solver was made for in its conductor nodes
    // (the finger's column standing on the finger-free grid's mesh). Its
    // matrix is assembled anew, but the multigrid hierarchy set up for the
    // first grid serves as the preconditioner: no set-up, which costs about
    // a solve, for a few more iterations the closer the grids are. The
    // answers are the new grid's to the same tolerance, since the
    // iterations are judged by its residual. Throws std::invalid_argument
    // for a grid of other dimensions.
    void SwitchGrid(const FieldGrid& grid);

    std::size_t NodeCount() const { return nodes_; }
    int ConductorCount() const { return conductors_; }

private:
    HypreSolverState& State(); // throws std::logic_error once moved from

    HypreSolverState* state_ = nullptr;
    std::array<int, 3> dimensions_ {};
    std::size_t nodes_ = 0;
    int conductors_ = 0;
};

// Whether this process has begun loading the solver's libraries (hypre, MPI):
// after that a forked process must not solve, since MPI's state does not
// survive a fork.
bool PotentialSolverStarted();

// One solve on its own: PotentialSolver(grid).Solve(conductorVolts).
PotentialSolution SolvePotential(const FieldGrid& grid, std::span<const double> conductorVolts);

// Charge on every conductor in femtofarad-volts (fC): the discrete Gauss flux
// eps0 * sum over its nodes and their six neighbours of
// coupling * (phi_node - phi_neighbour), with the couplings of the operator
// (FieldGrid::Couplings); walls count as neighbours at 0 V.
std::vector<double> ConductorCharges(
    const FieldGrid& grid, const std::vector<double>& potential, int conductorCount);

// The same flux summed over groups of conductor nodes: groupOfNode[n] is
// node n's group (0 to groupCount - 1), or -1 for a node counted in none.
std::vector<double> NodeGroupCharges(const FieldGrid& grid, const std::vector<double>& potential,
    const std::vector<int>& groupOfNode, int groupCount);
