#pragma once
// The electrostatic potential on a FieldGrid with each conductor held at a
// given voltage: the 7-point box-integration operator on the grid's dual cells, conductor nodes
// fixed and eliminated symmetrically, solved by conjugate gradients preconditioned with hypre's
// BoomerAMG to a relative residual of 1e-9.

#include "physics/field_grid.h"

#include <span>
#include <vector>

struct PotentialSolution {
    std::vector<double> potential; // volts, per node in FieldGrid::Index order
    int iterations = 0;
    double relativeResidual = 0.0;
};

inline constexpr double SolveTolerance = 1e-9;
// 8.8541878128e-12 F/m = 8.8541878128e-15 F/mm.
inline constexpr double VacuumPermittivityFemtofaradPerMm = 8.8541878128;

// conductorVolts[c] is conductor c's potential; the walls are at 0 V.
PotentialSolution SolvePotential(const FieldGrid& grid, std::span<const double> conductorVolts);

// Charge on every conductor in femtofarad-volts (fC): the discrete Gauss flux
// eps0 * sum over its nodes and their six neighbours of
// coupling * (phi_node - phi_neighbour), with the couplings of the operator
// (FieldGrid::Couplings); walls count as neighbours at 0 V.
std::vector<double> ConductorCharges(
    const FieldGrid& grid, const std::vector<double>& potential, int conductorCount);
