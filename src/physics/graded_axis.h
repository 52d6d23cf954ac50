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
    double fineStep = 1.0; // step at a fine point at density 1, mm
    double growth = 1.4; // ratio of neighbouring steps away from it
};

// The coordinates of the walls and the nodes between them, increasing;
// front() and back() are the walls. The step at a point is about
// (fineStep + (growth - 1) x distance to the nearest fine point) / density, or a
// little less. Between two fixed coordinates density 1/2 has the number of
// intervals that step asks for at density 1/2 (rounded up, at least one),
// and density d 2d times as many, spread by the same step function. So
// densities that are multiples of 1/2 nest: one k times another splits each
// of the other's intervals into k (1 nests 1/2, 2 nests 1, 3 nests 3/2).
std::vector<double> GradedAxis(const AxisPlan& plan, double density);
