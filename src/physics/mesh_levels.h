#pragma once
// The meshes every field solve is taken on, and the one extrapolation that
// turns a figure's values on them into the figure: a single run and each
// position of a scan solve every mesh of the list and hand each figure's
// values, in the list's order, to ExtrapolateLevels.

#include "physics/extrapolation.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// The meshes a level's figures are extrapolated from, as fractions of the
// level's density, finest first: the level's own mesh and three coarser
// ones at 3/4, 1/2 and 1/4 of its density, all multiples of the mesh
// family's unit (MeshFamilyUnit, graded_axis.h) at every level, so that the
// four are one map of each axis at steps in exact proportion. Together the
// three coarser cost about half the finest.
inline constexpr std::array ErrorEstimateDensities { 1.0, 0.75, 0.5, 0.25 };

// The densities of those meshes at a level (a stack-up's refinement).
std::vector<double> MeshDensities(int refinement);

// One figure's limit from its values on level `refinement`'s meshes
// (values[l] on mesh l of ErrorEstimateDensities), with its estimated error
// (ExtrapolateSeries), as every figure of every field solve is
// extrapolated. Linear in the values: the parts of a figure (the channels'
// shares of Cin's charge) add up to the figure's limit.
Extrapolated ExtrapolateLevels(std::span<const double> values, int refinement);

// A figure read off each mesh's own figures (value(level) for each level of
// levels, in order), extrapolated at level `refinement`.
template <typename Levels, typename Value>
Extrapolated ExtrapolateAcross(const Levels& levels, int refinement, Value value)
{
    std::vector<double> values;
    for (const auto& level : levels)
        values.push_back(value(level));
    return ExtrapolateLevels(values, refinement);
}
