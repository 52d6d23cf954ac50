#pragma once
// Limits of a sequence of solves, for checking the solver against known
// answers: the grid refined (Richardson) and the grounded box moved away.
// Used by the validation tests and the grid-convergence figures of bench/,
// never by a figure the program reports (those are mesh_levels.h's).

#include "physics/extrapolation.h"

// Observed order p of convergence from three solves on grids halved each
// time: (f1 - f2) / (f2 - f3) = 2^p.
double ObservedOrder(double coarse, double medium, double fine);

// The value at step 0 from solves at steps 2h and h, for an error ~ h^order.
double RichardsonLimit(double coarse, double fine, double order);

// The capacitance with the box at infinity from capacitances c1, c2 with
// the walls at distances d1, d2: the box's image charge adds a term in 1/d
// to 1/C, so 1/C is extrapolated linearly in 1/d to 1/d = 0.
double BoxLimit(double c1, double d1, double c2, double d2);

// Orders outside this range (or solves that do not converge monotonically)
// are not taken from the solves.
inline constexpr double LowestCredibleOrder = 0.5;
inline constexpr double HighestCredibleOrder = 3.0;

// From solves on a fine, a medium and a coarse mesh whose typical steps grow
// by the ratios r21 = h2 / h1 and r32 = h3 / h2 (both above 1): Richardson's
// limit with the order the three solves show, or formalOrder when that is
// not credible. The error is the distance from the finest solve to the limit
// with a safety factor, 1.25 with an observed order and 3 with the formal.
Extrapolated ExtrapolateFromThree(
    double fine, double medium, double coarse, double r21, double r32, double formalOrder);
