#pragma once
// Drawing the pattern on the drawing surface. Every helper leaves the brush
// white; DrawGridLines leaves the pen black, dotted, 1 wide.

#include "canvas/canvas.h"
#include "pattern/pattern_grid.h"

#include <functional>

inline constexpr int SurfaceWidth = 800;
inline constexpr int SurfaceHeight = 641;

void SetGridPen(Canvas& canvas, TColor colour, TPenStyle style, int width);
// The 10/20/100-pixel grid over the whole 800 x 800 extent, in three layers.
void DrawGridLines(Canvas& canvas);
// Fills cell (column, row) in the colour of kind; any value but 1-4 is white.
void DrawCellSquare(Canvas& canvas, int column, int row, CellKind kind);

// The row-by-row repaint loop shared by "Clear EF", pattern loading and the
// start of a calculation: for each row from the top, beforeCell(column, row)
// (may change the grid) then the cell is drawn from the grid; after each row
// the message queue is pumped and the grid redrawn. The grid is read afresh
// for every cell, so edits made during a pump show in the rows that follow.
void RepaintRows(Canvas& canvas, const PatternGridData& grid, const std::function<void()>& pump,
    const std::function<void(int column, int row)>& beforeCell);

void RepaintPattern(Canvas& canvas, const PatternGridData& grid, const std::function<void()>& pump);
