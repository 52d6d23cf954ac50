#pragma once
// The meshes every field solve is taken on, and the one extrapolation that
// turns a figure's values on them into the figure: a single run and each
// position of a scan solve every mesh of the list and hand each figure's
// values, in the list's order, to ExtrapolateLevels.

#include "physics/extrapolation.h"
#include "physics/stack_up.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// The error estimate's meshes, relative to the level's: the level's own and
// one twice as coarse (every interval of the level's mesh spans two of the
// finer one's).
inline constexpr std::array ErrorEstimateDensities { 1.0, 0.5 };

// The densities of those meshes at a stack-up's level (its refinement).
std::vector<double> MeshDensities(const StackUp& stackUp);

// One figure's limit from its values on those meshes (values[l] on mesh l of
// ErrorEstimateDensities), with its estimated error, as every figure of
// every field solve is extrapolated. Linear in the values: the parts of a
// figure (the channels' shares of Cin's charge) add up to the figure's
// limit.
Extrapolated ExtrapolateLevels(std::span<const double> values);

// A figure read off each mesh's own figures (value(level) for each level of
// levels, in order), extrapolated.
template <typename Levels, typename Value>
Extrapolated ExtrapolateAcross(const Levels& levels, Value value)
{
    std::vector<double> values;
    for (const auto& level : levels)
        values.push_back(value(level));
    return ExtrapolateLevels(values);
}
