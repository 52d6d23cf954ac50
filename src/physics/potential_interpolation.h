#pragma once
// A potential carried from one grid to another over the same box: each of
// the second grid's nodes takes the trilinear blend of the first grid's
// values at the corners of the cell it falls in, the walls at 0 V. A coarser
// mesh's answer so carried is a start for the finer mesh's solve (a warm
// start changes its iterations, not its answer).

#include "physics/field_grid.h"

#include <span>
#include <vector>

// potential has one value per node of `from` (FieldGrid::Index order); the
// result one per node of `to`. Both grids span the same box, as the meshes
// of one layout at two densities do.
std::vector<double> InterpolatePotential(
    const FieldGrid& from, std::span<const double> potential, const FieldGrid& to);

// The same added to `into` (one value per node of `to`), without a vector
// of its own: a finer mesh's answer corrected by a coarser mesh's change.
void AddInterpolatedPotential(const FieldGrid& from, std::span<const double> potential,
    const FieldGrid& to, std::span<double> into);
