#include "physics/graded_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double DistanceToFine(const AxisPlan& plan, double x)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (double f : plan.fine)
        nearest = std::min(nearest, std::abs(x - f));
    return nearest;
}

double DistanceToSpan(const AxisPlan& plan, double x)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const AxisPlan::Span& span : plan.spans)
        nearest = std::min(nearest, std::max({ 0.0, span.low - x, x - span.high }));
    return nearest;
}

double Step(const AxisPlan& plan, double x)
{
    const double distance = DistanceToFine(plan, x);
    // Without fine points the axis is as coarse as its length allows.
    double grown = std::isinf(distance) ? plan.high - plan.low
                                        : plan.fineStep + (plan.growth - 1.0) * distance;
    if (!plan.spans.empty())
        grown = std::min(grown, plan.spanStep + (plan.growth - 1.0) * DistanceToSpan(plan, x));
    return std::min(grown, plan.high - plan.low);
}

// Nodes strictly inside (a, b) at equal shares of the integral of
// 1 / step, with the interval count of density 1 times the density.
void FillSegment(const AxisPlan& plan, double a, double b, double density, std::vector<double>& out)
{
    // March at an eighth of the local step: the integral stays accurate
    // where the step changes fast, at a cost in proportion to the nodes.
    std::vector<double> at { a };
    std::vector<double> cumulative { 0.0 };
    while (at.back() < b) {
        const double x0 = at.back();
        // A step below the coordinates' resolution still moves on.
        const double x1 = std::min(b, std::max(x0 + Step(plan, x0) / 8.0, std::nextafter(x0, b)));
        cumulative.push_back(
            cumulative.back() + 0.5 * (x1 - x0) * (1.0 / Step(plan, x0) + 1.0 / Step(plan, x1)));
        at.push_back(x1);
    }
    const double total = cumulative.back();
    // The family's unit density takes its share of the integral, rounded
    // up (at least one interval), and density d d / MeshFamilyUnit times
    // that: every density that is a multiple of the unit has the same
    // multiple of the unit's intervals in every segment, so a level's meshes
    // are one map of the axis at exactly proportional steps.
    const double unitIntervals = std::max(1.0, std::ceil(total * MeshFamilyUnit - 1e-9));
    const int intervals
        = std::max(1, static_cast<int>(std::ceil(unitIntervals * density / MeshFamilyUnit - 1e-6)));
    std::size_t s = 0;
    for (int m = 1; m < intervals; ++m) {
        const double target = total * m / intervals;
        while (cumulative[s + 1] < target)
            ++s;
        const double t = (target - cumulative[s]) / (cumulative[s + 1] - cumulative[s]);
        out.push_back(at[s] + t * (at[s + 1] - at[s]));
    }
    out.push_back(b);
}

} // namespace

std::vector<double> GradedAxis(const AxisPlan& plan, double density)
{
    std::vector<double> stops { plan.low };
    for (double f : plan.fixed)
        if (f > plan.low && f < plan.high)
            stops.push_back(f);
    stops.push_back(plan.high);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    std::vector<double> axis { stops.front() };
    for (std::size_t s = 0; s + 1 < stops.size(); ++s)
        FillSegment(plan, stops[s], stops[s + 1], density, axis);
    return axis;
}
