#pragma once
// The 80 x 80 electrode pattern, column first: cell (c, r) is element
// c * 80 + r, so the cells of one column are contiguous.

#include "pattern/cell_kind.h"

#include <array>

inline constexpr int GridColumns = 80;
inline constexpr int GridRows = 80;
inline constexpr int GridCells = GridColumns * GridRows;
inline constexpr int CellPixels = 10;
// Rows 0-63 lie on the visible 800 x 641 drawing surface.
inline constexpr int VisibleRows = 64;

constexpr int CellIndex(int column, int row)
{
    return column * GridRows + row;
}

struct PatternGridData {
    std::array<CellKind, GridCells> cells {}; // all Empty

    CellKind& At(int column, int row) { return cells[CellIndex(column, row)]; }
    CellKind At(int column, int row) const { return cells[CellIndex(column, row)]; }
    bool operator==(const PatternGridData&) const = default;
};
