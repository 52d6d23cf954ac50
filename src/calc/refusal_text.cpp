#include "calc/refusal_text.h"

#include "calc/conductor_census.h"

namespace {

constexpr const char* TooMuchPoints = "Too Much Points";

} // namespace

std::string RefusalText(const RunReport& report)
{
    if (report.messages.empty())
        return {};
    const std::string& message = report.messages.front();
    if (message != TooMuchPoints)
        return message;
    // The pass with the finger has at least the other's points: name it
    // whenever it was the one refused.
    const bool withFinger = report.pointCount[1] > MaxPointCount;
    return TooMuchPointsText(report.pointCount[withFinger ? 1 : 0], withFinger);
}

std::string TooMuchPointsText(std::int32_t points, bool withFinger)
{
    return std::string(TooMuchPoints) + ": " + std::to_string(points) + " points "
        + (withFinger ? "with" : "without") + " the finger, " + std::to_string(MaxPointCount)
        + " at most; the point-charge figures were not computed";
}
