/*
 * Estimates how long a scan takes by scaling one measured solve in proportion to its bytes, then
 * counting rounds of positions run side by side.
 */
#include "study/scan_time.h"

#include "study/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::optional<double> SecondsEachPosition(const MeasuredSolve& measured, double bytes)
{
    if (!(measured.bytes > 0.0))
        return std::nullopt;
    return measured.seconds * (bytes / measured.bytes);
}

double ScanSeconds(double secondsEach, int positions, int sideBySide)
{
    const int side = std::max(1, sideBySide);
    // Rounds up: 10 positions, 4 at a time, make 3 rounds, so 4 times secondsEach is returned.
    const int rounds = (positions + side - 1) / side;
    return secondsEach * (1 + rounds);
}

std::string AboutDurationText(double seconds)
{
    const long long whole = std::llround(seconds);
    if (whole < 1)
        return "under 1 s";
    return "about " + DurationText(std::chrono::seconds(whole));
}
