/*
 * Picks a step of 1, 2 or 5 times a power of ten and lists its multiples within a range.
 */
#include "render/round_ticks.h"

#include <cmath>

double RoundStep(double span, int intervals)
{
    const double raw = span / intervals;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    // For a span of 230 in 5 intervals, raw is 46 and magnitude 10, so 50 is the first step large
    // enough; a raw of 70 falls through to 100.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : { 1.0, 2.0, 5.0 })
        if (m * magnitude >= raw)
            return m * magnitude;
    return 10.0 * magnitude;
}

std::vector<double> RoundTicks(double low, double high, int intervals)
{
    if (!(high > low))
        return { low };
    const double step = RoundStep(high - low, intervals);
    std::vector<double> ticks;
    // Counted in whole steps, so that the values do not drift by adding.
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first; k * step <= high + step * 1e-9; k += 1.0) {
        const double value = k * step;
        ticks.push_back(std::fabs(value) < step * 1e-6 ? 0.0 : value);
    }
    return ticks;
}
