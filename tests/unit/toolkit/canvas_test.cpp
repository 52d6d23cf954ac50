/*
 * Checks drawing by the pixels it leaves behind. The parameterised test draws one line per case,
 * probes the expected coordinates, then counts the pen colour over the whole surface so that stray
 * pixels fail too. The plain tests cover the starting state, a filled and outlined polygon, and
 * the rectangle handed to the damage listener. Each test builds its own canvas, so no drawing
 * state carries over.
 */
#include "toolkit/canvas.h"

#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

int CountColour(const Canvas& canvas, TColor colour)
{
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
    // Red differs from the white background, so a red pixel can only come from the line.
    canvas.SetPenColor(clRed);
    canvas.SetPenStyle(c.style);
    canvas.SetPenWidth(c.width);
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);

    for (const TPoint& p : c.set)
        EXPECT_EQ(canvas.Pixel(p.x, p.y), clRed) << p.x << "," << p.y;
    // The loop above finds missing pixels, this count finds extra ones. A case must not list a
    // pixel twice: that would raise the size but not the count.
    EXPECT_EQ(CountColour(canvas, clRed), static_cast<int>(c.set.size()));
    EXPECT_EQ(canvas.PenPos().x, c.to.x);
    EXPECT_EQ(canvas.PenPos().y, c.to.y);
}

// Lines leave out their end point: x 1 to 8 covers 1 to 7, of which the dotted pen keeps 2, 4 and
// 6. In the clipped case the second row of the wide pen would be y 20, off the canvas, so just the
// 20 pixels of row 19 remain.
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
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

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
    // The first corner is not repeated: the canvas has to close the outline itself, along y 2 from
    // (6, 2) to (2, 2).
    const std::array<TPoint, 4> square { { { 2, 2 }, { 2, 6 }, { 6, 6 }, { 6, 2 } } };
    canvas.Polygon(square);

    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool onOutline
                = (x == 2 || x == 6 || y == 2 || y == 6) && x >= 2 && x <= 6 && y >= 2 && y <= 6;
            const bool inside = x > 2 && x < 6 && y > 2 && y < 6;
            // The outline is tested first because it overwrites the fill's left and top edges. The
            // fill reaches 2 to 5 and the outline 2 to 6, which leaves blue at 3 to 5.
            const TColor expected = onOutline ? clRed : inside ? clBlue : clWhite;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(CanvasTest, DamageListenerGetsTheClippedChangedRectangle)
{
    Canvas canvas(10, 10);
    std::vector<PixelRect> damaged;
    canvas.SetDamageListener([&](const PixelRect& r) { damaged.push_back(r); });
    canvas.MoveTo(-3, 4);
    canvas.LineTo(20, 4);
    canvas.MoveTo(50, 50);
    canvas.LineTo(60, 50); // entirely outside: nothing to report

    ASSERT_EQ(damaged.size(), 1u);
    // Columns -3 to 19 are clipped to 0 to 9. Right and bottom are exclusive, so row 4 alone gives
    // top 4 and bottom 5.
    EXPECT_EQ(damaged[0].left, 0);
    EXPECT_EQ(damaged[0].top, 4);
    EXPECT_EQ(damaged[0].right, 10);
    EXPECT_EQ(damaged[0].bottom, 5);
}

} // namespace
