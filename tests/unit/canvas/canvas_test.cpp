/*
 * Draws lines and polygons on small in-memory canvases and checks the resulting pixels, the pen
 * state and the reported damage. Two ways of checking are used: tables of expected pixels for
 * single shapes, and 2000 generated shapes compared with a second canvas filled by another route.
 * Both rely on a new canvas being white, so a pixel in the pen or brush colour must come from the
 * drawing under test. Pixels lie row by row in Bits(), at index y * width + x.
 */
#include "canvas/canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

int CountColour(const Canvas& canvas, TColor colour)
{
    // Visits the whole surface, so a test can tell that nothing was painted outside the pixels it
    // lists.
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            n += canvas.Pixel(x, y) == colour ? 1 : 0;
    return n;
}

struct LineCase {
    const char* name;
    TPoint from;
    TPoint to;
    TPenStyle style;
    int width;
    // Must hold no pixel twice and none off the 20 x 20 canvas: its size is compared with the
    // number of red pixels.
    std::vector<TPoint> set; // every pixel the line sets
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasLineTest : public testing::TestWithParam<LineCase> { };

TEST_P(CanvasLineTest, SetsExactlyTheExpectedPixels)
{
    const LineCase& c = GetParam();
    Canvas canvas(20, 20);
    canvas.SetPenColor(clRed);
    canvas.SetPenStyle(c.style);
    canvas.SetPenWidth(c.width);
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);

    for (const TPoint& p : c.set)
        EXPECT_EQ(canvas.Pixel(p.x, p.y), clRed) << p.x << "," << p.y;
    // Together with the loop above this proves the set exact: every listed pixel is red, and an
    // equal count leaves no room for a red pixel elsewhere.
    EXPECT_EQ(CountColour(canvas, clRed), static_cast<int>(c.set.size()));
    // The pen ends on the target although that pixel is not painted, even when it lies off the
    // canvas, as x = 25 does in the clipped case.
    EXPECT_EQ(canvas.PenPos().x, c.to.x);
    EXPECT_EQ(canvas.PenPos().y, c.to.y);
}

// In the dotted row from x = 1 to 8, x runs over 1 to 7 because the end is left out, and the even
// ones 2, 4 and 6 are set. In the clipped case the pen's second row would be y = 20, just below
// the canvas, so only the 20 pixels of row 19 remain.
INSTANTIATE_TEST_SUITE_P(Lines, CanvasLineTest,
    testing::Values(LineCase { "EndPixelLeftOut", { 2, 3 }, { 6, 3 }, TPenStyle::psSolid, 1,
                        { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 } } },
        LineCase { "Backwards", { 6, 3 }, { 2, 3 }, TPenStyle::psSolid, 1,
            { { 6, 3 }, { 5, 3 }, { 4, 3 }, { 3, 3 } } },
        LineCase { "ToItselfDrawsNothing", { 4, 4 }, { 4, 4 }, TPenStyle::psSolid, 1, {} },
        LineCase { "OnePixel", { 4, 4 }, { 5, 5 }, TPenStyle::psSolid, 1, { { 4, 4 } } },
        LineCase { "Diagonal", { 0, 0 }, { 3, 3 }, TPenStyle::psSolid, 1,
            { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        LineCase { "DottedKeepsEvenMajorCoordinates", { 1, 2 }, { 8, 2 }, TPenStyle::psDot, 1,
            { { 2, 2 }, { 4, 2 }, { 6, 2 } } },
        LineCase { "DottedVerticalUsesY", { 3, 0 }, { 3, 5 }, TPenStyle::psDot, 1,
            { { 3, 0 }, { 3, 2 }, { 3, 4 } } },
        LineCase { "WideVerticalExtendsRight", { 3, 0 }, { 3, 3 }, TPenStyle::psSolid, 2,
            { { 3, 0 }, { 4, 0 }, { 3, 1 }, { 4, 1 }, { 3, 2 }, { 4, 2 } } },
        LineCase { "WideHorizontalExtendsDown", { 0, 5 }, { 2, 5 }, TPenStyle::psSolid, 2,
            { { 0, 5 }, { 1, 5 }, { 0, 6 }, { 1, 6 } } },
        LineCase { "ClippedAtTheEdges", { -5, 19 }, { 25, 19 }, TPenStyle::psSolid, 2,
            { { 0, 19 }, { 1, 19 }, { 2, 19 }, { 3, 19 }, { 4, 19 }, { 5, 19 }, { 6, 19 },
                { 7, 19 }, { 8, 19 }, { 9, 19 }, { 10, 19 }, { 11, 19 }, { 12, 19 }, { 13, 19 },
                { 14, 19 }, { 15, 19 }, { 16, 19 }, { 17, 19 }, { 18, 19 }, { 19, 19 } } }),
    [](const testing::TestParamInfo<LineCase>& test) { return std::string(test.param.name); });

// The line one pixel per step, as the canvas draws any slanted line; lines
// along a row or a column must set exactly these pixels.
std::vector<TPoint> StepByStepPixels(TPoint from, TPoint to, bool dotted, int width)
{
    std::vector<TPoint> pixels;
    // dy is kept negative, so err = dx + dy weighs both axes in a single sum.
    const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    // On an exact diagonal x counts as the major axis; it decides both the dot pattern and the
    // direction in which width extends.
    const bool xMajor = dx >= -dy;
    int x = from.x, y = from.y, err = dx + dy;
    // Stops on reaching the end point before storing it, so that pixel is left out and a line to
    // itself gives an empty list.
    while (x != to.x || y != to.y) {
        if (!dotted || ((xMajor ? x : y) & 1) == 0)
            for (int k = 0; k < width; ++k)
                pixels.push_back({ xMajor ? x : x + k, xMajor ? y + k : y });
        // Both tests must use this one value, taken before err changes, so that a single pass can
        // step in x and y together. From (0,0) to (3,1) err starts at 2: e2 = 4 steps x only, e2 =
        // 2 steps both, e2 = 6 steps x only, giving (0,0), (1,0), (2,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

TEST(CanvasTest, RowsAndColumnsSetThePixelsOfTheStepByStepLine)
{
    // The fixed seed repeats the same cases on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 rng(15);
    // Reaches beyond all four sides of the 20 x 17 canvas, so lines partly or wholly outside are
    // tried too.
    std::uniform_int_distribution<int> coordinate(-6, 26);
    std::uniform_int_distribution<int> widths(1, 3);
    for (int k = 0; k < 2000; ++k) {
        const TPoint from { coordinate(rng), coordinate(rng) };
        // Even k then takes over from.y and gives a row, odd k takes over from.x and gives a
        // column. Dots come at every third k, so both directions occur dotted and solid.
        TPoint to { coordinate(rng), coordinate(rng) };
        (k % 2 == 0 ? to.y : to.x) = k % 2 == 0 ? from.y : from.x;
        const bool dotted = k % 3 == 0;
        const int width = widths(rng);
        Canvas canvas(20, 17);
        canvas.SetPenColor(clRed);
        canvas.SetPenStyle(dotted ? TPenStyle::psDot : TPenStyle::psSolid);
        canvas.SetPenWidth(width);
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);

        // The reference is clipped pixel by pixel after stepping, so dots keep the parity of the
        // unclipped coordinates even when a line starts outside.
        Canvas expected(20, 17);
        for (const TPoint& p : StepByStepPixels(from, to, dotted, width))
            if (p.x >= 0 && p.y >= 0 && p.x < 20 && p.y < 17)
                expected.Bits()[p.y * 20 + p.x] = clRed.Rgb32();
        ASSERT_TRUE(std::equal(canvas.Bits(), canvas.Bits() + 20 * 17, expected.Bits()))
            << "(" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")"
            << (dotted ? " dotted" : " solid") << " width " << width;
    }
}

TEST(CanvasTest, NewCanvasIsWhiteWithBlackSolidPenAndWhiteBrush)
{
    Canvas canvas(8, 5);
    EXPECT_EQ(CountColour(canvas, clWhite), 40);
    EXPECT_EQ(canvas.PenColor(), clBlack);
    EXPECT_EQ(canvas.PenStyle(), TPenStyle::psSolid);
    EXPECT_EQ(canvas.PenWidth(), 1);
    EXPECT_EQ(canvas.BrushColor(), clWhite);
}

TEST(CanvasTest, PolygonFillsHalfOpenRectangleThenOutlinesIt)
{
    Canvas canvas(20, 20);
    canvas.SetPenColor(clRed);
    canvas.SetBrushColor(clBlue);
    // The first corner is not repeated at the end, yet the outline expected below includes the
    // closing edge from (6,2) back to (2,2).
    const std::array<TPoint, 4> square { { { 2, 2 }, { 2, 6 }, { 6, 6 }, { 6, 2 } } };
    canvas.Polygon(square);

    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool onOutline
                = (x == 2 || x == 6 || y == 2 || y == 6) && x >= 2 && x <= 6 && y >= 2 && y <= 6;
            // The fill's first row and column, at 2, are covered by the outline painted after it,
            // so blue is left only at 3 to 5, nine pixels inside a ring of sixteen.
            const bool inside = x > 2 && x < 6 && y > 2 && y < 6;
            const TColor expected = onOutline ? clRed : inside ? clBlue : clWhite;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;
        }
    }
}

// An upright rectangle (every cell of the grid) is filled without searching
// for crossings. The same rectangle with a fifth corner in the middle of an
// edge takes the even-odd search and must come out the same, at the edges of
// the surface, beyond them and with no inside at all.
TEST(CanvasTest, UprightRectanglesFillAsTheEvenOddSearchFillsThem)
{
    std::mt19937 rng(15);
    std::uniform_int_distribution<int> coordinate(-6, 26);
    for (int k = 0; k < 2000; ++k) {
        const int left = coordinate(rng), top = coordinate(rng);
        // Every seventh rectangle has no width; the two corner orders below run round it in
        // opposite directions.
        const int right = k % 7 == 0 ? left : coordinate(rng);
        const int bottom = coordinate(rng);
        const std::vector<TPoint> corners = k % 2 == 0
            ? std::vector<TPoint> { { left, top }, { left, bottom }, { right, bottom },
                  { right, top } }
            : std::vector<TPoint> { { left, top }, { right, top }, { right, bottom },
                  { left, bottom } };
        std::vector<TPoint> withMiddle = corners;
        // The new corner stays on the edge despite integer division: the edge's two ends share one
        // coordinate, whose doubled value halves exactly, and the other, rounded towards zero,
        // stays between them. Ends at -5 and 2 give -1.
        withMiddle.insert(withMiddle.begin() + 1,
            { (corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2 });
        Canvas fast(20, 17), searched(20, 17);
        for (Canvas* canvas : { &fast, &searched }) {
            canvas->SetPenColor(clRed);
            canvas->SetBrushColor(clBlue);
        }
        fast.Polygon(corners);
        searched.Polygon(withMiddle);
        ASSERT_TRUE(std::equal(std::as_const(fast).Bits(), std::as_const(fast).Bits() + 20 * 17,
            std::as_const(searched).Bits()))
            << "(" << left << "," << top << ") to (" << right << "," << bottom << ")";
    }
}

TEST(CanvasTest, DamageListenerGetsTheClippedChangedRectangle)
{
    Canvas canvas(10, 10);
    std::vector<PixelRect> damaged;
    // The listener holds a reference to the vector, which must therefore outlive the drawing calls
    // below.
    canvas.SetDamageListener([&](const PixelRect& r) { damaged.push_back(r); });
    canvas.MoveTo(-3, 4);
    canvas.LineTo(20, 4);
    canvas.MoveTo(50, 50);
    canvas.LineTo(60, 50); // entirely outside: nothing to report

    // One entry for two moves and two lines: moving the pen reports nothing either.
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].left, 0);
    EXPECT_EQ(damaged[0].top, 4);
    // Right and bottom are exclusive: the line covers columns 0 to 9 of row 4, hence 10 and 5.
    EXPECT_EQ(damaged[0].right, 10);
    EXPECT_EQ(damaged[0].bottom, 5);
}

} // namespace
