// The default line of a slider study puts the whole finger down at every
// position, and a line that does not is recognised as such.

#include "pattern/pattern_file.h"
#include "study/finger_fit.h"
#include "study/linearity.h"

#include <gtest/gtest.h>
#include <string>

namespace {

PatternGridData Example(const std::string& name)
{
    PatternGridData grid;
    EXPECT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name, grid));
    return grid;
}

struct ExampleLineCase {
    const char* file;
    int roundFinger; // 0: the file's own Finger cells
    CellRect line;
    bool whole; // false where no row or column of the line's length fits
};

class FingerLineTest : public testing::TestWithParam<ExampleLineCase> { };

// The finger must land whole at every position along the default line, at
// the finest step; the line stays as long as the Cin cells' box and as near
// its middle as that allows. Where nothing fits, the middle line stays and
// the count says so.
TEST_P(FingerLineTest, PlacesTheWholeFingerAtEveryPosition)
{
    const PatternGridData file = Example(GetParam().file);
    const PatternGridData base = BaseLayout(file);
    const FingerStamp stamp = GetParam().roundFinger > 0 ? RoundStamp(GetParam().roundFinger)
                                                         : StampOfFingerCells(file);
    ASSERT_FALSE(stamp.empty());
    const std::optional<CellRect> line = FingerLine(base, stamp);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, GetParam().line)
        << line->c0 << "," << line->r0 << " " << line->c1 << "," << line->r1;
    for (const int step : { 1, 2, 3 })
        EXPECT_EQ(FewestPlacedCells(base, stamp, { ScanShape::Line, *line, step })
                == static_cast<int>(stamp.size()),
            GetParam().whole)
            << "step " << step;
}

INSTANTIATE_TEST_SUITE_P(Examples, FingerLineTest,
    testing::Values(
        // One row above the pads, between them and the drive bar.
        ExampleLineCase { "slider.pat", 0, { 24, 29, 41, 29 }, true },
        // Four rows tall, it fits nowhere inside the GND frame: above it.
        ExampleLineCase { "slider.pat", 4, { 24, 22, 41, 22 }, true },
        ExampleLineCase { "button_ring.pat", 0, { 38, 23, 40, 23 }, true },
        ExampleLineCase { "button_no_finger.pat", 4, { 38, 23, 40, 23 }, true },
        ExampleLineCase { "comb.pat", 0, { 25, 22, 25, 40 }, true },
        ExampleLineCase { "heavy_comb.pat", 0, { 13, 8, 13, 56 }, false },
        ExampleLineCase { "heavy_circling_mesh.pat", 0, { 22, 8, 37, 8 }, true }),
    [](const testing::TestParamInfo<ExampleLineCase>& test) {
        std::string name = test.param.file;
        name = name.substr(0, name.find('.'));
        return name + (test.param.roundFinger > 0 ? "_Round" : "_OwnFinger");
    });

TEST(FingerFitTest, TheMiddleOfTheSliderPlacesTwoOfFiveCells)
{
    // The line through the Cin rows puts only the cells above them down.
    const PatternGridData file = Example("slider.pat");
    EXPECT_EQ(FewestPlacedCells(BaseLayout(file), StampOfFingerCells(file),
                  { ScanShape::Line, *SliderLine(file), 1 }),
        2);
}

TEST(FingerFitTest, WithoutARowThatFitsTheLineStaysInTheMiddle)
{
    // A Cin bar in a layout covered with GND: no row leaves room.
    PatternGridData grid;
    for (int r = 0; r < VisibleRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            grid.At(c, r) = GND;
    for (int c = 10; c <= 30; ++c)
        grid.At(c, 30) = Cin;
    const FingerStamp stamp = RoundStamp(3);
    EXPECT_EQ(FingerLine(grid, stamp), SliderLine(grid));
    EXPECT_LT(FewestPlacedCells(grid, stamp, { ScanShape::Line, *SliderLine(grid), 1 }),
        static_cast<int>(stamp.size()));
    EXPECT_EQ(FingerLine(PatternGridData {}, stamp), std::nullopt);
}

} // namespace
