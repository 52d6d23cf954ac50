#include "sensor/lengths.h"

#include <charconv>
#include <cmath>

namespace quorvane::sensor {

std::string ShownNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string LengthProblem(double mm)
{
    if (std::isfinite(mm) && mm >= ShortestLengthMm && mm <= LongestLengthMm)
        return {};
    return "must be between " + ShownNumber(ShortestLengthMm) + " and "
        + ShownNumber(LongestLengthMm) + " mm, not " + ShownNumber(mm);
}

std::string CoordinateProblem(double mm)
{
    if (std::isfinite(mm) && std::abs(mm) <= LongestLengthMm)
        return {};
    return "must lie within " + ShownNumber(LongestLengthMm) + " mm of the origin, not "
        + ShownNumber(mm);
}

} // namespace quorvane::sensor
