/*
 * Judges one coordinate at a time; an empty answer passes it, other text completes the caller's
 * message.
 */
#include "sensor/lengths.h"

#include <cmath>

namespace quorvane::sensor {

std::string CoordinateProblem(double mm)
{
    if (std::isfinite(mm) && std::abs(mm) <= LongestLengthMm)
        return {};
    return "must lie within " + ShownNumber(LongestLengthMm) + " mm of the origin, not "
        + ShownNumber(mm);
}

} // namespace quorvane::sensor
