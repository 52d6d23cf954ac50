/*
 * Separates a layout from the finger painted on it and puts a finger back at a chosen cell. The
 * finger is held as offsets from an anchor, taken from painted cells or built as a disc, so moving
 * it means adding a column and a row. Painting and counting share one walk over the stamp that
 * skips cells outside the visible grid.
 */
#include "study/finger_stamp.h"

#include <algorithm>

PatternGridData BaseLayout(const PatternGridData& file)
{
    PatternGridData base = file;
    for (int c = 0; c < GridColumns; ++c)
        for (int r = 0; r < GridRows; ++r)
            if (r >= VisibleRows || base.At(c, r) == Finger)
                base.At(c, r) = Empty;
    return base;
}

FingerStamp StampOfFingerCells(const PatternGridData& file)
{
    FingerStamp cells;
    int minC = GridColumns, maxC = -1, minR = VisibleRows, maxR = -1;
    for (int r = 0; r < VisibleRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (file.At(c, r) == Finger) {
                cells.push_back({ c, r });
                minC = std::min(minC, c);
                maxC = std::max(maxC, c);
                minR = std::min(minR, r);
                maxR = std::max(maxR, r);
            }
    // Integer division leans left and up: columns 3 to 6 give centre 4 and offsets -1 to 2.
    const int centreC = (minC + maxC) / 2, centreR = (minR + maxR) / 2;
    for (CellOffset& cell : cells)
        cell = { cell.dc - centreC, cell.dr - centreR };
    return cells;
}

FingerStamp RoundStamp(int size)
{
    // In half cells: a cell's centre lies 2i + 1 - size from the box's centre.
    FingerStamp cells;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // Doubled coordinates keep the test in integers. Size 3 keeps its corners (4 + 4 <=
            // 9); size 4 drops them (9 + 9 > 16), leaving 12 cells.
            const int x = 2 * i + 1 - size, y = 2 * j + 1 - size;
            if (x * x + y * y <= size * size)
                cells.push_back({ i - size / 2, j - size / 2 });
        }
    return cells;
}

namespace {

// Calls visit with each of the stamp's cells at (column, row) that lies in
// the visible grid.
template <typename Visit>
void ForStampCells(const FingerStamp& stamp, int column, int row, Visit visit)
{
    for (const CellOffset& cell : stamp) {
        const int c = column + cell.dc, r = row + cell.dr;
        if (c >= 0 && c < GridColumns && r >= 0 && r < VisibleRows)
            visit(c, r);
    }
}

} // namespace

int PlaceStamp(PatternGridData& grid, const FingerStamp& stamp, int column, int row)
{
    int placed = 0;
    ForStampCells(stamp, column, row, [&](int c, int r) {
        // A cell already Finger is not counted again, so overlapping an earlier stamp lowers the
        // result.
        if (grid.At(c, r) == Empty) {
            grid.At(c, r) = Finger;
            ++placed;
        }
    });
    return placed;
}

int CellsUnderStamp(
    const PatternGridData& grid, const FingerStamp& stamp, int column, int row, CellKind kind)
{
    int under = 0;
    ForStampCells(stamp, column, row, [&](int c, int r) { under += grid.At(c, r) == kind; });
    return under;
}
