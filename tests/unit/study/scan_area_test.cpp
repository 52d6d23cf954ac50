// Where a scan puts the finger and which areas it refuses.

#include "pattern/pattern_grid.h"
#include "study/scan_area.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ScanAreaTest, RectangleRunsRowByRowLeftToRight)
{
    const ScanArea area { ScanShape::Rectangle, { 3, 5, 7, 8 }, 2 };
    EXPECT_EQ(ScanPositions(area),
        (std::vector<ScanPosition> { { 3, 5 }, { 5, 5 }, { 7, 5 }, { 3, 7 }, { 5, 7 }, { 7, 7 } }));
    EXPECT_EQ(ScanPositions(ScanArea {}).size(), 40u * 32u);
}

TEST(ScanAreaTest, StepPastTheGridGivesTheFirstCornerOnly)
{
    // A step near the largest int: the next anchor lies beyond any int.
    const int huge = std::numeric_limits<int>::max();
    EXPECT_EQ(ScanPositions({ ScanShape::Rectangle, { 1, 2, 79, 63 }, huge }),
        (std::vector<ScanPosition> { { 1, 2 } }));
    EXPECT_EQ(ScanPositions({ ScanShape::Line, { 1, 2, 79, 63 }, huge }),
        (std::vector<ScanPosition> { { 1, 2 } }));
}

TEST(ScanAreaTest, LineSamplesRoundToCellsAndDropRepeats)
{
    // Length 5 (3-4-5): samples at 0, 2, 4 cells of length: (0, 0), (1.2, 1.6),
    // (2.4, 3.2) rounded.
    EXPECT_EQ(ScanPositions({ ScanShape::Line, { 0, 0, 3, 4 }, 2 }),
        (std::vector<ScanPosition> { { 0, 0 }, { 1, 2 }, { 2, 3 } }));
    // A shallow line at step 1: length 10.05, eleven samples, and the rows
    // rounded from 0.0995 k; none repeats.
    EXPECT_EQ(ScanPositions({ ScanShape::Line, { 10, 20, 20, 21 }, 1 }).size(), 11u);
    // Along a diagonal, samples 0.71 cells apart on each axis: 0, 0.71, 1.41,
    // 2.12, 2.83, 3.54, 4.24, 4.95 round to 0, 1, 1, 2, 3, 4, 4, 5.
    EXPECT_EQ(ScanPositions({ ScanShape::Line, { 0, 0, 5, 5 }, 1 }),
        (std::vector<ScanPosition> { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } }));
}

struct ProblemCase {
    const char* name;
    ScanArea area;
    const char* says; // part of the message, or null when the area is fine
};

class AreaProblemTest : public testing::TestWithParam<ProblemCase> { };

TEST_P(AreaProblemTest, SaysWhatIsWrong)
{
    const auto problem = AreaProblem(GetParam().area);
    if (GetParam().says == nullptr) {
        EXPECT_FALSE(problem) << *problem;
    } else {
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(GetParam().says), std::string::npos) << *problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaProblemTest,
    testing::Values(ProblemCase { "WholeGrid", {}, nullptr },
        ProblemCase { "StepZero", { ScanShape::Rectangle, { 0, 0, 79, 63 }, 0 }, "step" },
        ProblemCase {
            "RowBelowTheGrid", { ScanShape::Rectangle, { 0, 0, 79, 64 }, 2 }, "visible grid" },
        ProblemCase {
            "NegativeColumn", { ScanShape::Rectangle, { -1, 0, 10, 10 }, 2 }, "visible grid" },
        ProblemCase { "SwappedCorners", { ScanShape::Rectangle, { 10, 0, 5, 10 }, 2 }, "top left" },
        ProblemCase { "LineOutside", { ScanShape::Line, { 0, 0, 80, 10 }, 2 }, "line must lie" },
        ProblemCase { "LineOfOnePoint", { ScanShape::Line, { 4, 4, 4, 4 }, 2 }, "differ" },
        ProblemCase { "LineBackwards", { ScanShape::Line, { 40, 10, 5, 10 }, 2 }, nullptr }),
    [](const testing::TestParamInfo<ProblemCase>& test) { return test.param.name; });

struct ElectrodeAreaCase {
    const char* name;
    std::vector<std::pair<int, int>> cells; // (column, row), any kind
    CellRect area;
};

class ElectrodeAreaTest : public testing::TestWithParam<ElectrodeAreaCase> { };

// The default rectangle of a finger scan: the electrodes and 4 cells around
// them, within the visible grid.
TEST_P(ElectrodeAreaTest, BoxesTheElectrodesWithAMargin)
{
    PatternGridData grid;
    for (const auto& [column, row] : GetParam().cells)
        grid.At(column, row) = row % 2 == 0 ? Cin : GND;
    EXPECT_EQ(ElectrodeArea(grid, 4), GetParam().area);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ElectrodeAreaTest,
    testing::Values(ElectrodeAreaCase { "NoneGivesTheWholeGrid", {}, { 0, 0, 79, 63 } },
        ElectrodeAreaCase { "TwoCells", { { 30, 20 }, { 40, 25 } }, { 26, 16, 44, 29 } },
        ElectrodeAreaCase { "ClampedAtTheCorner", { { 78, 62 } }, { 74, 58, 79, 63 } },
        ElectrodeAreaCase { "HiddenRowsIgnored", { { 10, 10 }, { 50, 70 } }, { 6, 6, 14, 14 } }),
    [](const auto& test) { return std::string(test.param.name); });

// The default rectangle of a finger scan: the sensing electrodes alone, as
// far around them as the finger reaches; a layout without Cin scans the grid.
TEST(ElectrodeAreaTest, OfOneKindBoxesOnlyItsCells)
{
    PatternGridData grid;
    grid.At(5, 5) = GND;
    grid.At(70, 60) = Cdrv;
    grid.At(30, 20) = Cin;
    grid.At(40, 25) = Cin;
    EXPECT_EQ(ElectrodeArea(grid, 2, Cin), (CellRect { 28, 18, 42, 27 }));
    EXPECT_EQ(ElectrodeArea(grid, 2), (CellRect { 3, 3, 72, 62 }));
    grid.At(30, 20) = Empty;
    grid.At(40, 25) = Empty;
    EXPECT_EQ(ElectrodeArea(grid, 2, Cin), (CellRect { 0, 0, 79, 63 }));
}

} // namespace
