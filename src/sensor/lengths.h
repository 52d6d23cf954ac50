#pragma once
// The lengths a physical model can mean: from a micrometre (a thinner copper
// gap or layer is below what the model resolves and what a board can be made
// with) to ten metres (beyond it, a typing error). Every length a sensor or a
// stack-up takes is judged by this one rule.

#include <string>

namespace quorvane::sensor {

inline constexpr double ShortestLengthMm = 1e-3;
inline constexpr double LongestLengthMm = 1e4;

// Empty when mm is finite and within the bounds; otherwise the reason, as
// the end of a sentence about the value: "must be between 0.001 and 10000
// mm, not 1e-07".
std::string LengthProblem(double mm);

// Empty when |mm| (a coordinate) is finite and at most LongestLengthMm.
std::string CoordinateProblem(double mm);

// A number as a message shows it: the shortest text that reads back to it.
std::string ShownNumber(double value);

} // namespace quorvane::sensor
