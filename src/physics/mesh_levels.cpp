/*
 * Scales the shared density fractions to a refinement level and passes them with a figure's values
 * to the series extrapolation.
 */
#include "physics/mesh_levels.h"

#include <stdexcept>

std::vector<double> MeshDensities(int refinement)
{
    std::vector<double> densities;
    // Refinement 2 gives 2.0, 1.5, 1.0 and 0.5.
    for (double relative : ErrorEstimateDensities)
        densities.push_back(relative * refinement);
    return densities;
}

Extrapolated ExtrapolateLevels(std::span<const double> values, int refinement)
{
    // An empty or partial set of values throws here, before any extrapolation.
    if (values.size() != ErrorEstimateDensities.size())
        throw std::logic_error("a figure's values do not match the level's meshes");
    return ExtrapolateSeries(values, MeshDensities(refinement));
}
