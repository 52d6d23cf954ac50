#include "study/finger_fit.h"

#include "study/linearity.h"

#include <algorithm>
#include <climits>

int FewestPlacedCells(const PatternGridData& base, const FingerStamp& stamp, const ScanArea& area)
{
    int fewest = INT_MAX;
    for (const ScanPosition& at : ScanPositions(area)) {
        PatternGridData grid = base;
        fewest = std::min(fewest, PlaceStamp(grid, stamp, at.column, at.row));
    }
    return fewest == INT_MAX ? 0 : fewest;
}

namespace {

// Whether the whole stamp lands with its anchor on every cell of the line
// (step 1 visits each cell of a row or a column).
bool WholeFingerAlong(const PatternGridData& base, const FingerStamp& stamp, const CellRect& line)
{
    return FewestPlacedCells(base, stamp, { ScanShape::Line, line, 1 })
        == static_cast<int>(stamp.size());
}

} // namespace

std::optional<CellRect> FingerLine(const PatternGridData& base, const FingerStamp& stamp)
{
    const std::optional<CellRect> middle = SliderLine(base);
    if (!middle || stamp.empty())
        return middle;
    const bool alongRow = middle->r0 == middle->r1;
    const int limit = alongRow ? VisibleRows : GridColumns;
    const int from = alongRow ? middle->r0 : middle->c0;
    for (int offset = 0; offset < limit; ++offset)
        for (const int across : { from - offset, from + offset }) {
            if (across < 0 || across >= limit)
                continue;
            const CellRect line = alongRow ? CellRect { middle->c0, across, middle->c1, across }
                                           : CellRect { across, middle->r0, across, middle->r1 };
            // A one-cell box gives a point, which is no line to walk.
            const bool point = line.c0 == line.c1 && line.r0 == line.r1;
            if (!point && WholeFingerAlong(base, stamp, line))
                return line;
        }
    return middle;
}
