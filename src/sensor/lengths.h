#pragma once
// The lengths a sensor's shapes and layers can take are the stack-up's
// (LengthProblem, MinLengthMm to MaxLengthMm): one rule judges every length
// the field solve is given, whichever file it came from. Coordinates lie
// within MaxLengthMm of the origin.

#include "base/shown_number.h"
#include "physics/stack_up.h"

#include <string>

namespace quorvane::sensor {

inline constexpr double ShortestLengthMm = MinLengthMm;
inline constexpr double LongestLengthMm = MaxLengthMm;

// Empty when |mm| (a coordinate) is finite and at most LongestLengthMm.
std::string CoordinateProblem(double mm);

using quorvane::ShownNumber;

} // namespace quorvane::sensor
