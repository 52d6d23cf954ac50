#pragma once
// Limits of a sequence of solves: the grid step halved (Richardson) and the
// grounded box moved away. Used by the validation of the solver and by the
// grid-convergence figures of the examples.

// Observed order p of convergence from three solves on grids halved each
// time: (f1 - f2) / (f2 - f3) = 2^p.
double ObservedOrder(double coarse, double medium, double fine);

// The value at step 0 from solves at steps 2h and h, for an error ~ h^order.
double RichardsonLimit(double coarse, double fine, double order);

// The capacitance with the box at infinity from capacitances c1, c2 with
// the walls at distances d1, d2: the box's image charge adds a term in 1/d
// to 1/C, so 1/C is extrapolated linearly in 1/d to 1/d = 0.
double BoxLimit(double c1, double d1, double c2, double d2);
