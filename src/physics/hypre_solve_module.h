#pragma once
// The field solve's module: the potential solve on hypre, with hypre and
// Open MPI, loaded on the first solve. Loading those libraries and the many
// they bring costs a run more than everything else it does before its first
// line; only runs that solve should pay it.
//
// Callers use PotentialSolver (potential_solve.h), which holds one
// HypreSolverState made by createSolver and released by destroySolver.

#include "physics/potential_solve.h"

#include <optional>
#include <span>
#include <string>

struct HypreSolveEntries {
    // Assembles the grid's operator and sets up its preconditioner. Throws
    // std::runtime_error when hypre fails.
    HypreSolverState* (*createSolver)(const FieldGrid& grid);
    // Assembles another grid's operator in place of the state's, keeping
    // the preconditioner set up for the first (PotentialSolver::SwitchGrid;
    // the caller checks that the grids match).
    void (*switchGrid)(HypreSolverState& state, const FieldGrid& grid);
    // One voltage set on the state's operator; initialGuess is empty or a
    // potential per node (checked by the caller).
    PotentialSolution (*solve)(HypreSolverState& state, std::span<const double> conductorVolts,
        std::span<const double> initialGuess);
    void (*destroySolver)(HypreSolverState* state);
    // The ranks' exchanges outside a solve (shared_solves.h); both start
    // MPI if it has not started.
    void (*declineSharedSolves)(const std::string& reason);
    std::optional<std::string> (*finishSharedSolves)();
};

// The module's entries, loaded on the first call (potential_solve.cpp).
// Throws std::logic_error when main() has not prepared MPI's environment
// (mpi_environment.h), std::runtime_error when the module cannot be loaded.
const HypreSolveEntries& HypreSolve();

inline constexpr const char* HypreSolveModule = "libquorvane_hypre_solve.so";
inline constexpr const char* HypreSolveEntriesName = "quorvane_hypre_solve_entries";
