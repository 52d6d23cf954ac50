#pragma once
// The field solve's module: the potential solve on hypre, with hypre and
// Open MPI, loaded on the first solve. Loading those libraries and the many
// they bring costs a run more than everything else it does before its first
// line; only runs that solve should pay it.

#include "physics/potential_solve.h"

#include <span>

struct HypreSolveEntries {
    PotentialSolution (*solvePotential)(
        const FieldGrid& grid, std::span<const double> conductorVolts);
};

inline constexpr const char* HypreSolveModule = "libquorvane_hypre_solve.so";
inline constexpr const char* HypreSolveEntriesName = "quorvane_hypre_solve_entries";
