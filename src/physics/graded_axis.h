#pragma once
// One axis of the solve's tensor-product mesh: node coordinates between two
// grounded walls, finest near chosen points and growing geometrically away
// from them, with chosen coordinates (conductor edges, layer interfaces)
// always among the nodes.

#include <vector>

// The mesh family's unit density. Between two fixed coordinates the unit
// density takes the number of intervals its step asks for, rounded up, and
// density d d / MeshFamilyUnit times as many, spread by the same step
// function: the meshes of densities that are multiples of the unit are one
// map of each axis at steps in exact proportion (1/2 nests 1/4, 1 nests
// 1/2 and 1/4). A figure's mesh error is then one power series in the step
// on all of them, which the extrapolation takes out (extrapolation.h).
inline constexpr double MeshFamilyUnit = 0.25;

struct AxisPlan {
    double low = 0.0, high = 1.0; // the walls, in mm
    std::vector<double> fixed; // coordinates that must be nodes, strictly between the walls
    std::vector<double> fine; // where the field changes fastest
    double fineStep = 1.0; // step at a fine point at density 1, mm
    double growth = 1.4; // ratio of neighbouring steps away from it
    // Stretches where an outline runs across the axis (a circle, an oblique
    // edge): the step inside is spanStep at density 1, growing from their
    // ends as from a fine point.
    struct Span {
        double low = 0.0, high = 0.0;
    };
    std::vector<Span> spans;
    double spanStep = 1.0;
};

// The coordinates of the walls and the nodes between them, increasing;
// front() and back() are the walls. The step at a point is about
// (fineStep + (growth - 1) x distance to the nearest fine point) / density, or
// the same from the nearest span with spanStep where that is smaller, or a
// little less, with the interval counts of MeshFamilyUnit's family.
std::vector<double> GradedAxis(const AxisPlan& plan, double density);
