// The finger a scan moves: the base layout, the stamp from the file's Finger
// cells or a round one, and where it may be painted.

#include "study/finger_stamp.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    int size;
    FingerStamp cells;
};

class RoundStampTest : public testing::TestWithParam<RoundCase> { };

TEST_P(RoundStampTest, KeepsTheCellsWithinHalfTheSizeOfTheCentre)
{
    EXPECT_EQ(RoundStamp(GetParam().size), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundStampTest,
    testing::Values(RoundCase { 1, { { 0, 0 } } },
        // The four cells of a 2 x 2 box lie 0.71 from its centre: all kept,
        // anchored at its lower right cell (1, 1).
        RoundCase { 2, { { -1, -1 }, { 0, -1 }, { -1, 0 }, { 0, 0 } } },
        // 3 x 3: the corners lie 1.41 from the centre, within 1.5: kept.
        RoundCase { 3,
            { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 0, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 },
                { 1, 1 } } },
        // 4 x 4: the corners lie 2.12 from the centre, beyond 2.
        RoundCase { 4,
            { { -1, -2 }, { 0, -2 }, { -2, -1 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { -2, 0 },
                { -1, 0 }, { 0, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 } } }),
    [](const testing::TestParamInfo<RoundCase>& test) {
        return "Size" + std::to_string(test.param.size);
    });

TEST(FingerStampTest, FileFingerCellsAreOffsetsFromTheirBoxCentre)
{
    PatternGridData file;
    // Columns 10-13, rows 20-21: centre cell ((10 + 13) / 2, (20 + 21) / 2) = (11, 20).
    file.At(10, 20) = Finger;
    file.At(13, 20) = Finger;
    file.At(12, 21) = Finger;
    file.At(5, 70) = Finger; // below the visible rows: a run clears it
    EXPECT_EQ(StampOfFingerCells(file), (FingerStamp { { -1, 0 }, { 2, 0 }, { 1, 1 } }));
    EXPECT_TRUE(StampOfFingerCells(PatternGridData {}).empty());
}

TEST(FingerStampTest, BaseLayoutDropsTheFingerAndTheHiddenRows)
{
    PatternGridData file;
    file.At(1, 1) = Cin;
    file.At(2, 1) = Finger;
    file.At(3, 1) = 9; // no palette kind: kept as the run keeps it
    file.At(4, 63) = Cdrv;
    file.At(4, 64) = Cdrv;
    PatternGridData expected;
    expected.At(1, 1) = Cin;
    expected.At(3, 1) = 9;
    expected.At(4, 63) = Cdrv;
    EXPECT_EQ(BaseLayout(file), expected);
}

TEST(FingerStampTest, PaintsOnlyEmptyVisibleCells)
{
    PatternGridData grid;
    grid.At(0, 62) = Cin;
    const FingerStamp stamp = RoundStamp(3);
    // Anchored at (0, 63): of the 3 x 3 box, column -1 and row 64 fall outside
    // and (0, 62) holds Cin, leaving (1, 62), (0, 63) and (1, 63).
    EXPECT_EQ(PlaceStamp(grid, stamp, 0, 63), 3);
    EXPECT_EQ(grid.At(0, 62), Cin);
    EXPECT_EQ(grid.At(1, 62), Finger);
    EXPECT_EQ(grid.At(0, 63), Finger);
    EXPECT_EQ(grid.At(1, 63), Finger);
    EXPECT_EQ(grid.At(0, 64), Empty);
}

// The footprint over the electrodes counts the cells the painting skips,
// within the visible grid only.
TEST(FingerStampTest, CountsTheFootprintOverOneKind)
{
    PatternGridData grid;
    grid.At(0, 62) = Cin;
    grid.At(1, 62) = Cin;
    grid.At(1, 63) = GND;
    grid.At(0, 64) = Cin; // hidden
    const FingerStamp stamp = RoundStamp(3);
    EXPECT_EQ(CellsUnderStamp(grid, stamp, 0, 63, Cin), 2);
    EXPECT_EQ(CellsUnderStamp(grid, stamp, 0, 63, GND), 1);
    EXPECT_EQ(CellsUnderStamp(grid, stamp, 5, 5, Cin), 0);
    EXPECT_EQ(grid.At(0, 63), Empty) << "nothing painted";
}

} // namespace
