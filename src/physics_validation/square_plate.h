#pragma once
// The validation geometry with a known answer: a square plate of side
// L = 1 mm in the middle of a grounded cubic box, optionally with a
// dielectric filling the box's lower half. Its capacitance in free space is
// 0.3608 x 4 pi eps0 L.

#include "physics/field_grid.h"

#include <cstddef>

inline constexpr double SquarePlateNormalisedCapacitance = 0.3608;

struct SquarePlateCase {
    int plateNodes = 8; // nodes across the plate: h = L / plateNodes
    double marginSides = 1.0; // free space between plate edge and wall, in plate sides
    double lowerPermittivity = 1.0;
};

// Grid of the case. Each node stands for an h x h square, so the plate's
// edge lies half a step beyond its outer nodes; marginSides x plateNodes
// free nodes separate it from the wall, which stands one step further: the
// wall is (marginSides + h / 2) from the plate, a difference the grid
// extrapolation removes with the rest of the step's error.
FieldGrid SquarePlateGrid(const SquarePlateCase& plate);

struct SquarePlateResult {
    double normalised = 0.0; // C / (4 pi eps0 L)
    int iterations = 0;
    std::size_t nodes = 0;
};

SquarePlateResult SolveSquarePlate(const SquarePlateCase& plate);
