#pragma once
// A potential carried from one grid onto another over the same box: each of
// the second grid's nodes takes the trilinear blend of the first grid's
// values around it, a wall counting as 0 V. It starts a solve close to its
// answer: a finer mesh's from the coarser mesh's answer, or a mesh that
// differs from a solved one by a few node planes (a finger's edges). A warm
// start changes the iterations, not the answer.

#include "physics/field_grid.h"

#include <array>
#include <span>
#include <vector>

// A potential with the coordinates of its grid (walls included, as
// FieldGrid holds them), kept where the grid itself is not.
struct GridPotential {
    std::vector<double> x, y, z;
    std::vector<double> potential; // per node in FieldGrid::Index order
    bool operator==(const GridPotential&) const = default;
};

// The potential at each node of target (FieldGrid::Index order). At a node
// on planes from has too, the value is from's own, to the bit.
std::vector<double> InterpolatePotential(const GridPotential& from, const FieldGrid& target);

// The same from a grid at hand: potential has one value per node of from.
std::vector<double> InterpolatePotential(
    const FieldGrid& from, std::span<const double> potential, const FieldGrid& target);

// The potential at a point of from's box (mm) and its gradient (V/mm), from
// the same trilinear blend: at a node the node's own value, to the bit; the
// gradient is the blend's own inside the mesh cell that holds the point
// (the cell above it on a plane). A point beyond the walls counts as on them.
struct PotentialSample {
    double value = 0.0;
    std::array<double, 3> gradient {};
};
PotentialSample SamplePotential(
    const FieldGrid& from, std::span<const double> potential, const std::array<double, 3>& point);
