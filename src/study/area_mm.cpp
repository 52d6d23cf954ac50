#include "study/area_mm.h"

#include "study/position_mm.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Relative slack of a step that is a whole number of cells: 0.1 mm at a
// pitch of 0.05 mm is 2.0000000000000004 cells.
constexpr double WholeCellSlack = 1e-9;

// The cell (column or row) that mm lies in along an axis of cells cells;
// the layout's far edge belongs to its last cell.
std::optional<int> CellOf(double mm, int cells, double pitchMm)
{
    const double extent = cells * pitchMm;
    if (!(mm >= 0.0 && mm <= extent))
        return std::nullopt;
    return std::min(cells - 1, static_cast<int>(std::floor(mm / pitchMm)));
}

// A value as given, in few characters whatever its size.
std::string Given(double mm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", mm);
    return text;
}

} // namespace

std::variant<ScanArea, std::string> AreaInCells(const AreaMm& area, double pitchMm)
{
    ScanArea cells;
    cells.shape = area.shape;
    const char* what = area.shape == ScanShape::Line ? "--line" : "--rect";
    int* const targets[4] = { &cells.cells.c0, &cells.cells.r0, &cells.cells.c1, &cells.cells.r1 };
    for (std::size_t k = 0; k < 4; ++k) {
        const bool across = k % 2 == 0;
        const int count = across ? GridColumns : VisibleRows;
        const auto cell = CellOf(area.corners[k], count, pitchMm);
        if (!cell)
            return std::string(what) + ": " + (across ? "x " : "y ") + Given(area.corners[k])
                + " mm lies beyond the layout, which is 0 to " + MmText(count * pitchMm) + " mm "
                + (across ? "across" : "down") + " (" + std::to_string(count) + " cells of "
                + MmText(pitchMm) + " mm)";
        *targets[k] = *cell;
    }
    if (area.stepMm) {
        const double step = *area.stepMm / pitchMm;
        const double whole = std::round(step);
        if (!std::isfinite(step) || whole < 1.0 || whole > INT_MAX
            || std::fabs(step - whole) > WholeCellSlack * whole)
            return "--step " + Given(*area.stepMm) + " mm is not a whole number of cells of "
                + MmText(pitchMm) + " mm: the finger stands on cell centres, so the step must be "
                + MmText(pitchMm) + " mm or a multiple of it";
        cells.step = static_cast<int>(whole);
    }
    return cells;
}
