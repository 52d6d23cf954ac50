#include "pattern/drawing.h"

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
    constexpr int Extent = GridColumns * CellPixels;
    for (const GridLayer& layer : Layers) {
        SetGridPen(canvas, clSilver, layer.style, layer.width);
        for (int i = 0; i <= layer.last; i += layer.step) {
            const int at = CellPixels * i;
            canvas.MoveTo(at, 0);
            canvas.LineTo(at, Extent);
            canvas.MoveTo(0, at);
            canvas.LineTo(Extent, at);
        }
    }
    SetGridPen(canvas, clBlack, TPenStyle::psDot, 1);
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
