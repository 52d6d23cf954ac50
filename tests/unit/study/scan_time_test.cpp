// The time a scan is said to take before it starts: a measured position's
// seconds, scaled to the grid of the scan's stack-up, times the positions
// over the solves side by side, in the words of a stall's length.
#include "study/scan_time.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct ScanTimeCase {
    const char* name;
    double secondsEach;
    int positions;
    int sideBySide;
    const char* text;
};

class ScanTimeTest : public testing::TestWithParam<ScanTimeCase> { };

TEST_P(ScanTimeTest, IsEachPositionsTimeOverTheSolvesSideBySide)
{
    const ScanTimeCase& c = GetParam();
    EXPECT_EQ(AboutDurationText(ScanSeconds(c.secondsEach, c.positions, c.sideBySide)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanTimeTest,
    testing::Values(
        // 110 positions of 15 s on 15 workers: 110 s.
        ScanTimeCase { "FifteenWorkers", 15.0, 110, 15, "about 1 min 50 s" },
        // The button: 196 positions of 4.15 s on 4 workers, 203.35 s.
        ScanTimeCase { "FourWorkers", 4.15, 196, 4, "about 3 min 23 s" },
        ScanTimeCase { "OneWorker", 4.15, 196, 1, "about 13 min 33 s" },
        // Whole minutes say no seconds.
        ScanTimeCase { "WholeMinutes", 2.5, 48, 2, "about 1 min" },
        // Rounded to the nearest second: 0.6 s is about 1 s, 0.4 s under it.
        ScanTimeCase { "RoundedUp", 0.006, 100, 1, "about 1 s" },
        ScanTimeCase { "UnderASecond", 0.004, 100, 1, "under 1 s" },
        // No solves side by side counts as one.
        ScanTimeCase { "NoneSideBySide", 3.0, 10, 0, "about 30 s" }),
    [](const auto& test) { return std::string(test.param.name); });

struct ScaleCase {
    const char* name;
    MeasuredSolve measured;
    double bytes;
    std::optional<double> secondsEach;
};

class PositionSecondsTest : public testing::TestWithParam<ScaleCase> { };

TEST_P(PositionSecondsTest, FollowTheGridsSize)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(SecondsEachPosition(c.measured, c.bytes), c.secondsEach);
}

INSTANTIATE_TEST_SUITE_P(Grids, PositionSecondsTest,
    testing::Values(ScaleCase { "SameGrid", { 4.0, 3e6 }, 3e6, 4.0 },
        ScaleCase { "TwiceTheNodes", { 4.0, 3e6 }, 6e6, 8.0 },
        ScaleCase { "AQuarterOfThem", { 4.0, 8e6 }, 2e6, 1.0 },
        // A measurement without a grid says nothing of another.
        ScaleCase { "NoGridMeasured", { 4.0, 0.0 }, 3e6, std::nullopt }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
