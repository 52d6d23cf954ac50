#include "pattern/drawing.h"

#include <algorithm>
#include <array>

void SetGridPen(Canvas& canvas, TColor colour, TPenStyle style, int width)
{
    canvas.SetPenColor(colour);
    canvas.SetPenStyle(style);
    canvas.SetPenWidth(width);
}

namespace {

struct GridLayer {
    TPenStyle style;
    int width;
    int last;
    int step;
};

// Each layer is drawn over the one before: multiples of 20 px end up solid,
// multiples of 100 px solid and 2 wide.
constexpr std::array<GridLayer, 3> Layers { {
    { TPenStyle::psDot, 1, 79, 1 },
    { TPenStyle::psSolid, 1, 78, 2 },
    { TPenStyle::psSolid, 2, 70, 10 },
} };

} // namespace

void DrawGridLines(Canvas& canvas)
{
    // Every grid pixel ends up either set to one colour or, in the gaps of a
    // dotted line, as it was: drawing the grid again changes nothing where
    // nothing was drawn since. So only the lines' stretches across the area
    // changed since the last time are drawn (dots keep their place, they
    // are counted from the surface's edge), and the window repaints a row
    // instead of the whole surface after every row of a repaint.
    constexpr int Extent = GridColumns * CellPixels;
    const PixelRect changed = canvas.TakeChangedArea();
    const int top = std::max(changed.top, 0);
    const int bottom = std::min(changed.bottom, Extent);
    const int left = std::max(changed.left, 0);
    const int right = std::min(changed.right, Extent);
    const auto crosses
        = [](int at, int width, int from, int to) { return at < to && at + width > from; };
    for (const GridLayer& layer : Layers) {
        SetGridPen(canvas, clSilver, layer.style, layer.width);
        for (int i = 0; i <= layer.last; i += layer.step) {
            const int at = CellPixels * i;
            if (top < bottom && crosses(at, layer.width, left, right)) {
                canvas.MoveTo(at, top);
                canvas.LineTo(at, bottom);
            }
            if (left < right && crosses(at, layer.width, top, bottom)) {
                canvas.MoveTo(left, at);
                canvas.LineTo(right, at);
            }
        }
    }
    // Where the whole last line would have left the pen.
    const GridLayer& last = Layers.back();
    canvas.MoveTo(Extent, CellPixels * (last.last - last.last % last.step));
    SetGridPen(canvas, clBlack, TPenStyle::psDot, 1);
    // The grid itself leaves nothing to redraw.
    canvas.TakeChangedArea();
}

void DrawCellSquare(Canvas& canvas, int column, int row, CellKind kind)
{
    const int left = CellPixels * column;
    const int top = CellPixels * row;
    const std::array<TPoint, 4> corners { {
        { left, top },
        { left, top + CellPixels },
        { left + CellPixels, top + CellPixels },
        { left + CellPixels, top },
    } };
    canvas.SetBrushColor(KindColour(kind));
    canvas.Polygon(corners);
    canvas.SetBrushColor(clWhite);
}

void RepaintRows(Canvas& canvas, const PatternGridData& grid, const std::function<void()>& pump,
    const std::function<void(int column, int row)>& beforeCell)
{
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            if (beforeCell)
                beforeCell(column, row);
            DrawCellSquare(canvas, column, row, grid.At(column, row));
        }
        if (pump)
            pump();
        DrawGridLines(canvas);
    }
}

void RepaintPattern(Canvas& canvas, const PatternGridData& grid, const std::function<void()>& pump)
{
    RepaintRows(canvas, grid, pump, nullptr);
}
