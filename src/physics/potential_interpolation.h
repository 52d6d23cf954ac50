#pragma once
// A potential carried from one grid onto another of the same box: the
// starting point of a solve on a mesh that differs from a solved one by a
// few node planes (a finger's edges), closer to its answer than zero.

#include "physics/field_grid.h"

#include <vector>

// A potential with the coordinates of its grid (walls included, as
// FieldGrid holds them).
struct GridPotential {
    std::vector<double> x, y, z;
    std::vector<double> potential; // per node in FieldGrid::Index order
    bool operator==(const GridPotential&) const = default;
};

// The potential at each node of target: trilinear between the nodes of from
// around it, a wall counting as 0 V. At a node on planes from has too, the
// value is from's own, to the bit. Both grids span the same box.
std::vector<double> InterpolatePotential(const GridPotential& from, const FieldGrid& target);
