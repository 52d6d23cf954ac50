#pragma once
// Editing the pattern with the mouse, on the drawing area of Form1.

// Maps a position of the drawing area to its cell (quotients truncated
// toward zero, then clamped into the grid, so every position has a cell),
// stores the palette's kind there (paint) or Empty, draws the cell and
// redraws the grid.
void PaintCellAt(int x, int y, bool paint);

// Hides the erase overlay and gives it the size 0 x 0.
void HideEraseOverlay();
