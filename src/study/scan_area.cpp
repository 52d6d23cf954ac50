/*
 * Checks a scan's area, lists the finger's anchors on it, and finds the box of cells the
 * electrodes take up. ScanPositions relies on what AreaProblem refuses: with a step of 0 its loops
 * would not end, and a line whose ends coincide would divide by a zero length. ElectrodeArea needs
 * neither and works from the layout alone.
 */
#include "study/scan_area.h"

#include "pattern/pattern_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool InVisibleGrid(int column, int row)
{
    return column >= 0 && column < GridColumns && row >= 0 && row < VisibleRows;
}

} // namespace

std::optional<std::string> AreaProblem(const ScanArea& area)
{
    const CellRect& a = area.cells;
    const char* what = area.shape == ScanShape::Line ? "line" : "rectangle";
    if (area.step < 1)
        return "the step must be at least 1, not " + std::to_string(area.step);
    if (!InVisibleGrid(a.c0, a.r0) || !InVisibleGrid(a.c1, a.r1))
        return std::string("the ") + what
            + " must lie in the visible grid (columns 0-79, rows 0-63)";
    if (area.shape == ScanShape::Rectangle && (a.c0 > a.c1 || a.r0 > a.r1))
        return "the rectangle's first corner must be its top left, c0 <= c1 and r0 <= r1";
    if (area.shape == ScanShape::Line && a.c0 == a.c1 && a.r0 == a.r1)
        return "the line's two ends must differ";
    return std::nullopt;
}

std::vector<ScanPosition> ScanPositions(const ScanArea& area)
{
    const CellRect& a = area.cells;
    std::vector<ScanPosition> positions;
    if (area.shape == ScanShape::Rectangle) {
        // Counted in 64 bits: a corner plus a step near the largest int
        // would overflow.
        for (std::int64_t r = a.r0; r <= a.r1; r += area.step)
            for (std::int64_t c = a.c0; c <= a.c1; c += area.step)
                positions.push_back({ static_cast<int>(c), static_cast<int>(r) });
        return positions;
    }
    const double dc = a.c1 - a.c0, dr = a.r1 - a.r0;
    const double length = std::sqrt(dc * dc + dr * dr);
    // The far end is sampled only when it falls on a step: from (0, 0) to (3, 4) the length is 5,
    // and step 2 gives t = 0, 0.4 and 0.8, hence (0, 0), (1, 2) and (2, 3).
    for (int k = 0; static_cast<double>(k) * area.step <= length; ++k) {
        const double t = static_cast<double>(k) * area.step / length;
        const ScanPosition p { static_cast<int>(std::lround(a.c0 + t * dc)),
            static_cast<int>(std::lround(a.r0 + t * dr)) };
        // Looking at the last one is enough, since neither coordinate turns back along a line.
        // From (0, 0) to (3, 3) with step 1, the second and third samples, at 0.71 and 1.41, both
        // round to (1, 1).
        if (positions.empty() || !(positions.back() == p))
            positions.push_back(p);
    }
    return positions;
}

CellRect ElectrodeArea(const PatternGridData& layout, int margin, std::optional<CellKind> kind)
{
    // Starts inside out, so that the first matching cell sets all four sides and c1 is still -1
    // when no cell matched.
    CellRect box { GridColumns, VisibleRows, -1, -1 };
    for (int row = 0; row < VisibleRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            if (const CellKind cell = layout.At(column, row);
                kind ? cell == *kind : cell != Empty) {
                box.c0 = std::min(box.c0, column);
                box.r0 = std::min(box.r0, row);
                box.c1 = std::max(box.c1, column);
                box.r1 = std::max(box.r1, row);
            }
    if (box.c1 < 0)
        return ScanArea {}.cells;
    return { std::max(0, box.c0 - margin), std::max(0, box.r0 - margin),
        std::min(GridColumns - 1, box.c1 + margin), std::min(VisibleRows - 1, box.r1 + margin) };
}
