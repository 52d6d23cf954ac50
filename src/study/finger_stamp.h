#pragma once
// The layout a scan moves the finger over, and the finger itself. The base
// layout is the file's layout as a run sees it (rows 64-79 cleared) with its
// Finger cells emptied; the stamp is the shape painted at each position.

#include "pattern/pattern_grid.h"

#include <vector>

struct CellOffset {
    int dc = 0;
    int dr = 0;
    bool operator==(const CellOffset&) const = default;
};

// Cells relative to the anchor cell, in reading order (row by row, left to
// right).
using FingerStamp = std::vector<CellOffset>;

// The file's layout with the rows below the visible area cleared and its
// Finger cells emptied.
PatternGridData BaseLayout(const PatternGridData& file);

// The file's Finger cells in the visible rows, as offsets from the centre
// cell of their bounding box ((min + max) / 2 on each axis, integer
// division); empty when the file has none.
FingerStamp StampOfFingerCells(const PatternGridData& file);

// The cells of a size x size box whose centres lie within size / 2 of the
// box's centre, anchored at the box's cell (size / 2, size / 2).
FingerStamp RoundStamp(int size);

// The largest round finger: twice the grid across, so that from any anchor
// it already covers every cell; beyond it the stamp would only grow.
inline constexpr int MaxFingerSize = 2 * GridColumns;

// Paints the stamp with its anchor at (column, row) on the cells it covers
// that are Empty and lie in the visible grid; returns how many it painted.
int PlaceStamp(PatternGridData& grid, const FingerStamp& stamp, int column, int row);

// How many of the stamp's cells, anchored at (column, row), lie on cells of
// kind in the visible grid: the finger's footprint over those electrodes,
// whether or not it may be painted there.
int CellsUnderStamp(
    const PatternGridData& grid, const FingerStamp& stamp, int column, int row, CellKind kind);
