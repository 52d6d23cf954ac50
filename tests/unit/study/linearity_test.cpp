// Where the channels say the finger is, and how far that is from where it is.

#include "study/linearity.h"
#include "study/scan_runner.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

struct ReportedCase {
    const char* name;
    std::vector<double> rates;
    std::optional<double> reported;
};

class ReportedAlongTest : public testing::TestWithParam<ReportedCase> { };

// Three channels on a horizontal line from (10, 5): centroids at 0, 4 and 8
// cells along it, one of them off the line (its row does not count).
TEST_P(ReportedAlongTest, WeighsCentroidsByPositiveRates)
{
    const CellRect line { 10, 5, 30, 5 };
    const std::vector<Channel> channels { { 4, 10.0, 5.0 }, { 4, 14.0, 9.0 }, { 4, 18.0, 5.0 } };
    const auto reported = ReportedAlong(line, channels, GetParam().rates);
    ASSERT_EQ(reported.has_value(), GetParam().reported.has_value());
    if (reported) {
        EXPECT_EQ(Bits(*reported), Bits(*GetParam().reported)) << *reported;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ReportedAlongTest,
    testing::Values(ReportedCase { "OneChannel", { 0.0, 5.0, 0.0 }, 4.0 },
        ReportedCase { "EvenSplit", { 0.0, 2.0, 2.0 }, 6.0 },
        ReportedCase { "OneToThree", { 1.0, 0.0, 3.0 }, 6.0 },
        ReportedCase { "NegativeRateWeighsNothing", { -7.0, 1.0, 3.0 }, 7.0 },
        ReportedCase { "NoResponse", { 0.0, -1.0, 0.0 }, std::nullopt }),
    [](const testing::TestParamInfo<ReportedCase>& test) { return test.param.name; });

TEST(LinearityTest, AlongIsMeasuredFromTheFirstEndInCells)
{
    // A 3-4-5 line backwards: (6, 8) to (0, 0).
    EXPECT_EQ(Bits(AlongLine({ 6, 8, 0, 0 }, 0.0, 0.0)), Bits(10.0));
    EXPECT_EQ(Bits(AlongLine({ 6, 8, 0, 0 }, 3.0, 4.0)), Bits(5.0));
    EXPECT_EQ(Bits(AlongLine({ 6, 8, 0, 0 }, 6.0, 8.0)), Bits(0.0));
}

TEST(LinearityTest, SummaryIsTheLargestAndTheRmsError)
{
    const auto summary = SummariseErrors({ 1.0, -1.0, -2.0 });
    ASSERT_TRUE(summary);
    EXPECT_EQ(Bits(summary->maxError), Bits(2.0));
    EXPECT_EQ(Bits(summary->rmsError), Bits(std::sqrt(2.0)));
    EXPECT_FALSE(SummariseErrors({}));
}

// Three pads in a row over a drive bar, GND around, mirror-symmetric about
// column 27: a finger over the middle pad must be reported there.
PatternGridData ThreePadSlider()
{
    PatternGridData grid;
    for (int c = 12; c <= 42; ++c) {
        grid.At(c, 14) = GND;
        grid.At(c, 30) = GND;
    }
    for (int r = 14; r <= 30; ++r) {
        grid.At(12, r) = GND;
        grid.At(42, r) = GND;
    }
    for (int c = 16; c <= 38; ++c)
        grid.At(c, 26) = Cdrv;
    for (const int left : { 20, 26, 32 })
        for (int c = left; c < left + 3; ++c)
            for (int r = 20; r <= 21; ++r)
                grid.At(c, r) = Cin;
    return grid;
}

struct SliderLineCase {
    const char* name;
    std::vector<std::pair<int, int>> cin; // (column, row)
    std::optional<CellRect> line;
};

class SliderLineTest : public testing::TestWithParam<SliderLineCase> { };

TEST_P(SliderLineTest, RunsThroughTheMiddleOfTheCinCellsAlongTheirLongerSide)
{
    PatternGridData grid;
    for (const auto& [column, row] : GetParam().cin)
        grid.At(column, row) = Cin;
    grid.At(40, 40) = Cdrv; // other kinds do not count
    EXPECT_EQ(SliderLine(grid), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SliderLineTest,
    testing::Values(SliderLineCase { "NoCin", {}, std::nullopt },
        SliderLineCase { "OneCell", { { 7, 9 } }, CellRect { 7, 9, 7, 9 } },
        SliderLineCase { "Wide", { { 10, 20 }, { 30, 23 } }, CellRect { 10, 21, 30, 21 } },
        SliderLineCase { "Tall", { { 5, 2 }, { 8, 50 } }, CellRect { 6, 2, 6, 50 } },
        SliderLineCase {
            "SquareGoesAlongTheRow", { { 0, 0 }, { 63, 63 } }, CellRect { 0, 31, 63, 31 } },
        // A Cin cell among the hidden rows is not part of the layout studied.
        SliderLineCase {
            "HiddenRowsIgnored", { { 10, 5 }, { 20, 5 }, { 15, 70 } }, CellRect { 10, 5, 20, 5 } }),
    [](const auto& test) { return std::string(test.param.name); });

struct CinPad {
    int c0, r0, c1, r1; // inclusive
};

struct AxisLineCase {
    const char* name;
    std::vector<CinPad> pads; // one channel each
    std::optional<CellRect> line;
};

class ChannelAxisLineTest : public testing::TestWithParam<AxisLineCase> { };

// The line a slider is studied along when the finger stands over its
// electrodes: the axis through its pads' centroids, from its first Cin cell
// to its last along that axis.
TEST_P(ChannelAxisLineTest, RunsAlongTheChannelsCentroidsOverTheCinCells)
{
    PatternGridData grid;
    for (const CinPad& pad : GetParam().pads)
        for (int c = pad.c0; c <= pad.c1; ++c)
            for (int r = pad.r0; r <= pad.r1; ++r)
                grid.At(c, r) = Cin;
    grid.At(0, 0) = Cdrv; // other kinds do not count
    grid.At(79, 63) = GND;
    EXPECT_EQ(ChannelAxisLine(grid), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Sliders, ChannelAxisLineTest,
    testing::Values(AxisLineCase { "NoCin", {}, std::nullopt },
        AxisLineCase { "FourSegmentsAlongARow",
            { { 10, 28, 17, 32 }, { 20, 28, 27, 32 }, { 30, 28, 37, 32 }, { 40, 28, 47, 32 } },
            CellRect { 10, 30, 47, 30 } },
        AxisLineCase { "Upright", { { 40, 5, 44, 12 }, { 40, 15, 44, 22 }, { 40, 25, 44, 32 } },
            CellRect { 42, 5, 42, 32 } },
        // The bounding box's middle row would miss all but the middle pad.
        AxisLineCase { "Diagonal", { { 10, 10, 12, 12 }, { 20, 20, 22, 22 }, { 30, 30, 32, 32 } },
            CellRect { 10, 10, 32, 32 } },
        AxisLineCase {
            "OneChannelIsTheSliderLine", { { 10, 20, 30, 22 } }, CellRect { 10, 21, 30, 21 } },
        // A pad among the hidden rows would tilt the axis.
        AxisLineCase { "HiddenRowsIgnored",
            { { 10, 20, 14, 22 }, { 30, 20, 34, 22 }, { 50, 70, 52, 72 } },
            CellRect { 10, 21, 34, 21 } }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LinearityTest, SymmetricSliderReportsTheMiddleWhereItIs)
{
    // Along row 23 from the first pad's centre column to the last's, every 3
    // cells: columns 21, 24, 27, 30, 33; a round finger of 3 cells.
    auto planned = PlanScan(
        ThreePadSlider(), { "slider3.pat", { ScanShape::Line, { 21, 23, 33, 23 }, 3 }, 3, {} });
    ASSERT_TRUE(std::holds_alternative<ScanPlan>(planned));
    const ScanPlan& plan = std::get<ScanPlan>(planned);
    ASSERT_EQ(plan.positions.size(), 5u);
    std::vector<ScanRow> rows(5);
    RunScan(plan, PendingIndices(plan, {}), 2,
        [&](const ScanRow& row) { rows[static_cast<std::size_t>(row.index)] = row; });

    for (std::size_t k = 0; k < rows.size(); ++k) {
        ASSERT_TRUE(rows[k].line && rows[k].line->reported);
        EXPECT_EQ(Bits(rows[k].line->along), Bits(3.0 * static_cast<double>(k)));
        EXPECT_EQ(Bits(*rows[k].line->error), Bits(*rows[k].line->reported - rows[k].line->along));
        if (k > 0) {
            EXPECT_GT(*rows[k].line->reported, *rows[k - 1].line->reported);
        }
    }
    // By symmetry the middle is exact up to rounding in the mirrored lines.
    EXPECT_NEAR(*rows[2].line->error, 0.0, 0.05);
    // Between pads the two neighbours share the response and pull the
    // report toward the middle pad's side symmetrically.
    EXPECT_NEAR(*rows[1].line->error, -*rows[3].line->error, 0.05);
    // The ends lie on the outer pads' centres; the weighted mean can only
    // pull them inward.
    EXPECT_GE(*rows[0].line->error, 0.0);
    EXPECT_LE(*rows[4].line->error, 0.0);

    const auto summary = LinearityOfRows(rows);
    ASSERT_TRUE(summary);
    double largest = 0.0;
    for (const ScanRow& row : rows)
        largest = std::max(largest, std::fabs(*row.line->error));
    EXPECT_EQ(Bits(summary->maxError), Bits(largest));
}

} // namespace
