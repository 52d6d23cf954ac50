#pragma once
// One axis of the solve's tensor-product mesh: node coordinates between two
// grounded walls, finest near chosen points and growing geometrically away
// from them, with chosen coordinates (conductor edges, layer interfaces)
// always among the nodes.

#include <vector>

struct AxisPlan {
    double low = 0.0, high = 1.0; // the walls, in mm
    std::vector<double> fixed; // coordinates that must be nodes, strictly between the walls
    std::vector<double> fine; // where the field changes fastest
    double fineStep = 1.0; // step near a fine point at density 1, mm
    double fineReach = 0.0; // distance from a fine point the fine step extends to, mm
    double growth = 1.4; // ratio of neighbouring steps beyond it
};

// The coordinates of the walls and the nodes between them, increasing;
// front() and back() are the walls. The step at a point is about
// (fineStep + (growth - 1) x distance beyond fineReach) / density. Between
// two fixed coordinates the number of intervals is that of density 1 times
// the density, rounded up (at least one), spread by the same step function,
// so an integer density splits every interval of density 1 into that many:
// density 2 nests density 1.
std::vector<double> GradedAxis(const AxisPlan& plan, double density);
