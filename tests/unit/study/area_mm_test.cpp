// A scan's area in millimetres: each corner the cell it lies in, the step
// whole cells, and what has no cells refused with the value and the reason.
#include "study/area_mm.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

struct AreaCase {
    const char* name;
    AreaMm mm;
    double pitchMm;
    ScanArea cells; // when refused, unused
    const char* refusal; // empty: converted
};

void PrintTo(const AreaCase& c, std::ostream* os)
{
    *os << c.name;
}

class AreaInCellsTest : public testing::TestWithParam<AreaCase> { };

TEST_P(AreaInCellsTest, GivesTheCellsOrSaysWhy)
{
    const AreaCase& c = GetParam();
    const auto converted = AreaInCells(c.mm, c.pitchMm);
    if (*c.refusal == '\0') {
        ASSERT_TRUE(std::holds_alternative<ScanArea>(converted))
            << std::get<std::string>(converted);
        EXPECT_EQ(std::get<ScanArea>(converted), c.cells);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(converted));
    EXPECT_EQ(std::get<std::string>(converted), c.refusal);
}

constexpr auto Rect = ScanShape::Rectangle;
constexpr auto Line = ScanShape::Line;

INSTANTIATE_TEST_SUITE_P(Areas, AreaInCellsTest,
    testing::Values(
        // Cell centres at 0.5 mm: 20.25 mm is column 40's, and any point of a
        // cell stands for it; the step 1 mm is two cells.
        AreaCase { "CentresOfCells", { Rect, { 20.25, 16.25, 22.25, 18.25 }, 1.0 }, 0.5,
            { Rect, { 40, 32, 44, 36 }, 2 }, "" },
        AreaCase { "PointsInsideCells", { Rect, { 20.0, 16.49, 22.4, 18.0 }, 0.5 }, 0.5,
            { Rect, { 40, 32, 44, 36 }, 1 }, "" },
        // The default step stays the area's own, in cells.
        AreaCase { "DefaultStep", { Line, { 5.0, 5.0, 10.0, 5.0 }, std::nullopt }, 0.5,
            { Line, { 10, 10, 20, 10 }, 2 }, "" },
        // The layout's corners: its far edges belong to its last cells.
        AreaCase { "WholeLayout", { Rect, { 0.0, 0.0, 40.0, 32.0 }, 0.5 }, 0.5,
            { Rect, { 0, 0, 79, 63 }, 1 }, "" },
        // 0.1 mm at 0.05 mm a cell is 2.0000000000000004 cells.
        AreaCase { "StepOfRoundedCells", { Rect, { 0.0, 0.0, 0.975, 0.975 }, 0.1 }, 0.05,
            { Rect, { 0, 0, 19, 19 }, 2 }, "" },
        AreaCase { "BeyondTheRight", { Rect, { 0.0, 0.0, 40.01, 5.0 }, 1.0 }, 0.5, {},
            "--rect: x 40.01 mm lies beyond the layout, which is 0 to 40 mm across (80 cells of "
            "0.5 mm)" },
        AreaCase { "AboveTheTop", { Line, { 1.0, -0.25, 5.0, 5.0 }, 1.0 }, 0.25, {},
            "--line: y -0.25 mm lies beyond the layout, which is 0 to 16 mm down (64 cells of "
            "0.25 mm)" },
        AreaCase { "NoNumber", { Rect, { NAN, 0.0, 1.0, 1.0 }, 1.0 }, 0.5, {},
            "--rect: x nan mm lies beyond the layout, which is 0 to 40 mm across (80 cells of "
            "0.5 mm)" },
        AreaCase { "StepBetweenCells", { Rect, { 0.0, 0.0, 5.0, 5.0 }, 0.75 }, 0.5, {},
            "--step 0.75 mm is not a whole number of cells of 0.5 mm: the finger stands on cell "
            "centres, so the step must be 0.5 mm or a multiple of it" },
        AreaCase { "StepBelowACell", { Rect, { 0.0, 0.0, 5.0, 5.0 }, 0.2 }, 0.5, {},
            "--step 0.2 mm is not a whole number of cells of 0.5 mm: the finger stands on cell "
            "centres, so the step must be 0.5 mm or a multiple of it" },
        AreaCase { "StepBeyondAnyCount", { Rect, { 0.0, 0.0, 5.0, 5.0 }, 1e300 }, 0.5, {},
            "--step 1e+300 mm is not a whole number of cells of 0.5 mm: the finger stands on cell "
            "centres, so the step must be 0.5 mm or a multiple of it" }),
    [](const testing::TestParamInfo<AreaCase>& test) { return test.param.name; });

// The points of an area in mm where the finger stands anywhere (a sensor
// file's): each the first point plus whole steps, the far end kept where the
// step reaches it but for rounding, and what has no points refused.
struct PointsCase {
    const char* name;
    AreaMm mm;
    double stepMm;
    std::vector<PointMm> points; // when refused, unused
    const char* refusal; // a part of the sentence; empty: points given
};

void PrintTo(const PointsCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointsOfAreaTest : public testing::TestWithParam<PointsCase> { };

TEST_P(PointsOfAreaTest, GivesThePointsOrSaysWhy)
{
    const PointsCase& c = GetParam();
    const auto points = PointsOfArea(c.mm, c.stepMm);
    if (*c.refusal == '\0') {
        ASSERT_TRUE(std::holds_alternative<std::vector<PointMm>>(points))
            << std::get<std::string>(points);
        EXPECT_EQ(std::get<std::vector<PointMm>>(points), c.points);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(points));
    EXPECT_NE(std::get<std::string>(points).find(c.refusal), std::string::npos)
        << std::get<std::string>(points);
}

INSTANTIATE_TEST_SUITE_P(Points, PointsOfAreaTest,
    testing::Values(
        // Row by row, y then x; negative coordinates are the sensor's own.
        PointsCase { "RectangleRowByRow", { Rect, { -1.0, 0.0, 1.0, 1.5 }, std::nullopt }, 1.5,
            { { -1.0, 0.0 }, { 0.5, 0.0 }, { -1.0, 1.5 }, { 0.5, 1.5 } }, "" },
        // 0.7 / 0.1 is 6.999999999999999: the far edge is kept all the same,
        // and every point is x0 + k step (0.30000000000000004 the fourth), not
        // a running sum.
        PointsCase { "FarEdgeDespiteRounding", { Rect, { 0.0, 0.0, 0.7, 0.0 }, std::nullopt }, 0.1,
            { { 0.0, 0.0 }, { 0.1, 0.0 }, { 0.2, 0.0 }, { 0.1 * 3, 0.0 }, { 0.1 * 4, 0.0 },
                { 0.1 * 5, 0.0 }, { 0.1 * 6, 0.0 }, { 0.1 * 7, 0.0 } },
            "" },
        PointsCase { "OnePointRectangle", { Rect, { 2.0, 3.0, 2.0, 3.0 }, std::nullopt }, 1.0,
            { { 2.0, 3.0 } }, "" },
        // Along a 5 mm line every 2 mm: 0, 2 and 4 mm of its length.
        PointsCase { "LineEveryStepOfItsLength", { Line, { 0.0, 0.0, 3.0, 4.0 }, std::nullopt },
            2.0, { { 0.0, 0.0 }, { 0.4 * 3.0, 0.4 * 4.0 }, { 0.8 * 3.0, 0.8 * 4.0 } }, "" },
        PointsCase { "StepZero", { Rect, { 0.0, 0.0, 1.0, 1.0 }, std::nullopt }, 0.0, {},
            "needs a length above 0" },
        PointsCase { "StepNotANumber", { Rect, { 0.0, 0.0, 1.0, 1.0 }, std::nullopt }, std::nan(""),
            {}, "needs a length above 0" },
        PointsCase { "CornersSwapped", { Rect, { 1.0, 0.0, 0.0, 1.0 }, std::nullopt }, 0.5, {},
            "must not lie below" },
        PointsCase { "LineOfOnePoint", { Line, { 1.0, 1.0, 1.0, 1.0 }, std::nullopt }, 0.5, {},
            "its two ends are the same point" },
        PointsCase { "TooManyPoints", { Rect, { 0.0, 0.0, 100.0, 100.0 }, std::nullopt }, 0.01, {},
            "more than 1000000 positions" }),
    [](const testing::TestParamInfo<PointsCase>& test) { return std::string(test.param.name); });

} // namespace
