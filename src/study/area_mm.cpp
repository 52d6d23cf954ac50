/*
 * Converts a scan area given in millimetres into something a scan can walk, in one of two forms.
 * AreaInCells snaps corners and step to the cells of a layout, while PointsOfArea lists free
 * positions without any grid. Both return either the result or a sentence naming the option at
 * fault, and both allow a small slack so that rounding in a division does not lose a step.
 */
#include "study/area_mm.h"

#include "study/position_mm.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Relative slack of a step that is a whole number of cells: 0.1 mm at a
// pitch of 0.05 mm is 2.0000000000000004 cells.
constexpr double WholeCellSlack = 1e-9;

// The cell (column or row) that mm lies in along an axis of cells cells;
// the layout's far edge belongs to its last cell.
std::optional<int> CellOf(double mm, int cells, double pitchMm)
{
    // The test is written as a negation so that NaN, which fails every comparison, is refused too.
    const double extent = cells * pitchMm;
    if (!(mm >= 0.0 && mm <= extent))
        return std::nullopt;
    // With 10 cells of 0.5 mm, 1.2 mm gives 2.4 and so cell 2. The far edge, 5.0 mm, gives 10 and
    // is brought back to cell 9.
    return std::min(cells - 1, static_cast<int>(std::floor(mm / pitchMm)));
}

// A value as given, in few characters whatever its size.
std::string Given(double mm)
{
    // %g keeps six significant digits and turns to an exponent for extreme sizes, so the text fits
    // the buffer for any double.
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
    // Same order as the corners x0, y0, x1, y1, so an even k is a column and an odd k a row.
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
    // Without a step, cells.step keeps ScanArea's default.
    if (area.stepMm) {
        const double step = *area.stepMm / pitchMm;
        const double whole = std::round(step);
        // Also guards the cast to int below, which is undefined for values out of range. At a
        // pitch of 0.05 mm, a step of 0.12 mm is 2.4 cells and is refused.
        if (!std::isfinite(step) || whole < 1.0 || whole > INT_MAX
            || std::fabs(step - whole) > WholeCellSlack * whole)
            return "--step " + Given(*area.stepMm) + " mm is not a whole number of cells of "
                + MmText(pitchMm) + " mm: the finger stands on cell centres, so the step must be "
                + MmText(pitchMm) + " mm or a multiple of it";
        cells.step = static_cast<int>(whole);
    }
    return cells;
}

namespace {

// Points from 0 up to length every step, the last one within a millionth of
// a step of length counted.
std::size_t PointsAlong(double length, double stepMm)
{
    // 0.3 / 0.1 comes out just under 3 in doubles; the slack lifts it over, giving 3 steps and 4
    // points instead of 3.
    return static_cast<std::size_t>(std::floor(length / stepMm + 1e-6)) + 1;
}

} // namespace

std::variant<std::vector<PointMm>, std::string> PointsOfArea(const AreaMm& area, double stepMm)
{
    // The negated comparison refuses NaN as well as zero and negative steps.
    if (!(stepMm > 0.0) || !std::isfinite(stepMm))
        return "--step " + Given(stepMm) + " mm: needs a length above 0";
    const auto [x0, y0, x1, y1] = area.corners;
    for (double v : area.corners)
        if (!std::isfinite(v))
            return std::string(area.shape == ScanShape::Line ? "--line" : "--rect")
                + ": needs four finite numbers of millimetres";
    std::vector<PointMm> points;
    // Takes the count as a double so that a huge one is caught before PointsAlong casts it to an
    // integer.
    const auto tooMany = [](double count) {
        return count > static_cast<double>(MaxPositionsMm)
            ? std::optional(std::string("the area at this --step has more than ")
                + std::to_string(MaxPositionsMm) + " positions; give a larger step")
            : std::nullopt;
    };
    if (area.shape == ScanShape::Rectangle) {
        if (x1 < x0 || y1 < y0)
            return "--rect " + Given(x0) + "," + Given(y0) + "," + Given(x1) + "," + Given(y1)
                + ": x1 and y1 must not lie below x0 and y0";
        // Must stay the same formula as PointsAlong, or the limit would judge a different number
        // of points than is produced.
        const double across = std::floor((x1 - x0) / stepMm + 1e-6) + 1;
        const double down = std::floor((y1 - y0) / stepMm + 1e-6) + 1;
        if (const auto problem = tooMany(across * down))
            return *problem;
        const std::size_t columns = PointsAlong(x1 - x0, stepMm);
        const std::size_t rows = PointsAlong(y1 - y0, stepMm);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < columns; ++c)
                points.push_back(
                    { x0 + static_cast<double>(c) * stepMm, y0 + static_cast<double>(r) * stepMm });
        return points;
    }
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Also keeps the division by length below from dividing by zero.
    if (!(length > 0.0))
        return "--line: its two ends are the same point";
    if (const auto problem = tooMany(std::floor(length / stepMm + 1e-6) + 1))
        return *problem;
    const std::size_t count = PointsAlong(length, stepMm);
    for (std::size_t k = 0; k < count; ++k) {
        // t is the fraction of the line covered. From (0, 0) to (3, 4) with step 1 the length is
        // 5, so k = 2 gives t = 0.4 and the point (1.2, 1.6).
        const double t = static_cast<double>(k) * stepMm / length;
        points.push_back({ x0 + t * (x1 - x0), y0 + t * (y1 - y0) });
    }
    return points;
}
