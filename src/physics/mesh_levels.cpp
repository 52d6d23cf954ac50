#include "physics/mesh_levels.h"

#include <stdexcept>

namespace {

// The orders the mesh error lies between: the field's edge singularities
// leave the charges first order in the step, the smooth field second order.
constexpr double EdgeOrder = 1.0;
constexpr double SmoothOrder = 2.0;

} // namespace

std::vector<double> MeshDensities(const StackUp& stackUp)
{
    std::vector<double> densities;
    for (double relative : ErrorEstimateDensities)
        densities.push_back(relative * stackUp.refinement);
    return densities;
}

Extrapolated ExtrapolateLevels(std::span<const double> values)
{
    if (values.size() != ErrorEstimateDensities.size())
        throw std::logic_error("a figure's values do not match the error estimate's meshes");
    return ExtrapolateBracketed(values[0], values[1],
        ErrorEstimateDensities[0] / ErrorEstimateDensities[1], EdgeOrder, SmoothOrder);
}
