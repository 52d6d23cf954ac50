#include "pattern/drawing.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class DrawingTest : public testing::Test {
protected:
    Canvas canvas { SurfaceWidth, SurfaceHeight };
};

bool IsSilver(const Canvas& c, int x, int y)
{
    return c.Pixel(x, y) == clSilver;
}

TEST_F(DrawingTest, GridLinesLieEveryTenPixelsInThreeLayers)
{
    DrawGridLines(canvas);
    // Look along y = 5 and x = 5, away from the lines of the other direction.
    for (int x = 0; x < SurfaceWidth; ++x) {
        const bool onLine = x % 10 == 0 || (x % 100 == 1);
        EXPECT_EQ(IsSilver(canvas, x, 4), onLine) << "x=" << x; // y = 4 is even: dots show
    }
    for (int y = 0; y < SurfaceHeight; ++y) {
        const bool onLine = y % 10 == 0 || (y % 100 == 1);
        EXPECT_EQ(IsSilver(canvas, 4, y), onLine) << "y=" << y;
    }
    // Odd multiples of 10 are dotted, multiples of 20 solid, multiples of 100 two wide.
    EXPECT_FALSE(IsSilver(canvas, 10, 5));
    EXPECT_TRUE(IsSilver(canvas, 20, 5));
    EXPECT_FALSE(IsSilver(canvas, 21, 5));
    EXPECT_TRUE(IsSilver(canvas, 700, 5));
    EXPECT_TRUE(IsSilver(canvas, 701, 5));
    EXPECT_FALSE(IsSilver(canvas, 702, 5));
    // The last lines are at 790; the bottom pixel line 640 carries the line below row 63.
    EXPECT_TRUE(IsSilver(canvas, 790, 4));
    EXPECT_FALSE(IsSilver(canvas, 799, 5));
    EXPECT_TRUE(IsSilver(canvas, 5, 640));
}

TEST_F(DrawingTest, HelpersLeaveTheBrushWhiteAndTheGridLeavesTheBlackDottedPen)
{
    SetGridPen(canvas, clBlue, TPenStyle::psSolid, 3);
    DrawCellSquare(canvas, 3, 4, Cdrv);
    EXPECT_EQ(canvas.BrushColor(), clWhite);
    EXPECT_EQ(canvas.PenColor(), clBlue);

    DrawGridLines(canvas);
    EXPECT_EQ(canvas.PenColor(), clBlack);
    EXPECT_EQ(canvas.PenStyle(), TPenStyle::psDot);
    EXPECT_EQ(canvas.PenWidth(), 1);
    EXPECT_EQ(canvas.BrushColor(), clWhite);
}

struct CellColourCase {
    CellKind kind;
    TColor colour;
};

class CellColourTest : public testing::TestWithParam<CellColourCase> { };

TEST_P(CellColourTest, FillsTheCellInteriorInTheKindsColour)
{
    Canvas canvas(SurfaceWidth, SurfaceHeight);
    DrawCellSquare(canvas, 0, 0, Cin); // something to paint over
    DrawCellSquare(canvas, 0, 0, GetParam().kind);
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 10; ++x)
            ASSERT_EQ(canvas.Pixel(x, y), GetParam().colour) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CellColourTest,
    testing::Values(CellColourCase { Empty, clWhite }, CellColourCase { Cin, clBlue },
        CellColourCase { Cdrv, clRed }, CellColourCase { GND, clGreen },
        CellColourCase { Finger, clGray }, CellColourCase { 7, clWhite },
        CellColourCase { -1, clWhite }, CellColourCase { 9, clWhite }),
    [](const testing::TestParamInfo<CellColourCase>& test) {
        const CellKind kind = test.param.kind;
        return (kind < 0 ? "Minus" : "Value") + std::to_string(kind < 0 ? -kind : kind);
    });

TEST_F(DrawingTest, ACellInRow64ShowsOnlyItsTopPixelLine)
{
    SetGridPen(canvas, clBlue, TPenStyle::psSolid, 1);
    DrawCellSquare(canvas, 5, 64, Cin);
    for (int x = 50; x <= 60; ++x)
        EXPECT_EQ(canvas.Pixel(x, 640), clBlue) << x;
    EXPECT_EQ(canvas.Pixel(55, 639), clWhite);
}

TEST_F(DrawingTest, RepaintGoesRowByRowPumpingOncePerRowAndKeepsTheGrid)
{
    PatternGridData grid;
    grid.At(1, 0) = Cin;
    grid.At(2, 1) = 9;
    const PatternGridData before = grid;

    std::vector<int> rowsAtPump;
    int cellsSeen = 0;
    RepaintRows(
        canvas, grid, [&] { rowsAtPump.push_back(cellsSeen / GridColumns); },
        [&](int column, int row) {
            EXPECT_EQ(CellIndex(column, row),
                CellIndex(cellsSeen % GridColumns, cellsSeen / GridColumns));
            ++cellsSeen;
        });

    ASSERT_EQ(rowsAtPump.size(), static_cast<std::size_t>(GridRows));
    for (int r = 0; r < GridRows; ++r)
        EXPECT_EQ(rowsAtPump[r], r + 1);
    EXPECT_EQ(grid, before);
    EXPECT_EQ(canvas.Pixel(15, 5), clBlue);
    EXPECT_EQ(canvas.Pixel(25, 15), clWhite);
    EXPECT_EQ(canvas.Pixel(20, 5), clSilver); // grid drawn over the cells
}

TEST_F(DrawingTest, AnEditDuringThePumpShowsInTheRowsThatFollow)
{
    PatternGridData grid;
    int pumps = 0;
    RepaintPattern(canvas, grid, [&] {
        if (++pumps == 1)
            grid.At(3, 5) = GND; // a later row: drawn from the grid as it is then
    });
    EXPECT_EQ(canvas.Pixel(35, 55), clGreen);
}

// The grid is drawn again only where something changed since it was drawn
// last. A twin surface that asks for its writable pixels (a change of all of
// them) before every grid redraw gets the grid in full; after the same
// random cells, field-line segments in every pen, and pixels changed
// directly, both must hold the same pixels and leave the pen in one place.
TEST(GridRedraw, WhereChangedEqualsTheWholeGridAfterAnyDrawing)
{
    Canvas partial(SurfaceWidth, SurfaceHeight);
    Canvas whole(SurfaceWidth, SurfaceHeight);
    std::mt19937 random(15);
    const auto pick = [&](int below) { return static_cast<int>(random() % below); };
    const auto both = [&](const auto& draw) {
        draw(partial);
        draw(whole);
    };
    both([](Canvas& c) { DrawGridLines(c); });
    for (int round = 0; round < 1000; ++round) {
        for (int op = pick(4); op >= 0; --op) {
            const int kind = pick(3);
            // Often right beside a grid line, where a wide line's second
            // pixel row or column is easily missed; lines often tiny.
            const auto place = [&](int extent) {
                return pick(2) ? pick(extent + 20) - 10 : CellPixels * pick(80) + pick(4) - 1;
            };
            const int a = place(SurfaceWidth), b = place(SurfaceHeight);
            const int reach = pick(2) ? 2 : 20;
            const int c = a + pick(2 * reach + 1) - reach, d = b + pick(2 * reach + 1) - reach;
            const TColor colour = pick(2) ? clRed : clBlue;
            const TPenStyle style = pick(2) ? TPenStyle::psDot : TPenStyle::psSolid;
            const int width = 1 + pick(2);
            const int shape = pick(3); // along a row, along a column, or slanted
            const int toX = shape == 1 ? a : c, toY = shape == 0 ? b : d;
            both([&](Canvas& canvas) {
                if (kind == 0) {
                    DrawCellSquare(
                        canvas, a / CellPixels, b / CellPixels, static_cast<CellKind>(c & 3));
                } else if (kind == 1) {
                    SetGridPen(canvas, colour, style, width);
                    canvas.MoveTo(a, b);
                    canvas.LineTo(toX, toY);
                } else if (a >= 0 && a < SurfaceWidth && b >= 0 && b < SurfaceHeight) {
                    canvas.Bits()[b * SurfaceWidth + a] = colour.Rgb32();
                }
            });
        }
        whole.Bits(); // the whole surface counts as changed
        both([](Canvas& c) { DrawGridLines(c); });
        ASSERT_TRUE(std::equal(std::as_const(partial).Bits(),
            std::as_const(partial).Bits() + SurfaceWidth * SurfaceHeight,
            std::as_const(whole).Bits()))
            << "round " << round;
        ASSERT_EQ(partial.PenPos().x, whole.PenPos().x);
        ASSERT_EQ(partial.PenPos().y, whole.PenPos().y);
    }
}

} // namespace
