/*
 * Turns a round finger into grid cells and takes the painted finger cells out of the layout it
 * stands on. PlaceFinger drives the rest: it checks the diameter, settles the centre, checks the
 * disc against the box and only then picks the cells, throwing the sentence of whichever check
 * fails. The checks themselves return text, empty for success, so they can also be asked without
 * exceptions. Nothing is kept between calls.
 */
#include "physics/finger_disc.h"

#include "physics/stack_up.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

bool HasFingerCells(const PatternGridData& layout)
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (layout.At(column, row) == Finger)
                return true;
    return false;
}

// A cell on the rim counts as inside even when rounding puts its centre a
// hair beyond, so a disc centred on a cell boundary stays symmetric.
constexpr double RimTolerance = 1e-9;

} // namespace

std::string FingerDiscProblem(double diameterMm)
{
    if (!std::isfinite(diameterMm) || diameterMm <= 0.0) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", diameterMm);
        return std::string("the round finger's diameter must be above 0 mm, not ") + text;
    }
    std::string problem = LengthProblem("the round finger's diameter", diameterMm);
    if (!problem.empty())
        problem.pop_back(); // said after a colon, as the sentence above: no full stop
    return problem;
}

std::optional<PlanePointMm> FingerCellsCentreMm(const PatternGridData& layout, double pitchMm)
{
    // The minima start past the last index and the maxima at -1, so the first Finger cell sets all
    // four, and maxC still at -1 means none was found.
    int minC = GridColumns, maxC = -1, minR = VisibleRows, maxR = -1;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (layout.At(column, row) == Finger) {
                minC = std::min(minC, column);
                maxC = std::max(maxC, column);
                minR = std::min(minR, row);
                maxR = std::max(maxR, row);
            }
    if (maxC < 0)
        return std::nullopt;
    // The + 1 takes the far edge of the last cell: columns 2 to 4 at a 5 mm pitch span 10 to 25
    // mm, centre 0.5 * 7 * 5 = 17.5 mm.
    return PlanePointMm { 0.5 * (minC + maxC + 1) * pitchMm, 0.5 * (minR + maxR + 1) * pitchMm };
}

std::string DiscOutsideBoxProblem(PlanePointMm centreMm, double diameterMm, const StackUp& stackUp)
{
    const double radius = 0.5 * diameterMm, margin = stackUp.marginMm;
    const std::array<double, 2> extent { GridColumns * stackUp.pitchMm,
        VisibleRows * stackUp.pitchMm };
    // Touching a wall still fits: with a 10 mm margin, a 9 mm disc may be centred as far out as
    // -5.5 mm.
    for (std::size_t axis = 0; axis < 2; ++axis)
        // Written so that a centre that is no number never fits.
        if (!(centreMm[axis] - radius >= -margin
                && centreMm[axis] + radius <= extent[axis] + margin)) {
            char text[240];
            std::snprintf(text, sizeof text,
                "a round finger of %g mm at (%g, %g) mm reaches past the box's walls, which stand "
                "%g mm beyond the layout's %g x %g mm: its centre must lie %g mm or more inside "
                "them",
                diameterMm, centreMm[0], centreMm[1], margin, extent[0], extent[1], radius);
            return text;
        }
    return {};
}

PatternGridData DiscFingerCells(PlanePointMm centreMm, double diameterMm, double pitchMm)
{
    PatternGridData cells;
    const double radius = 0.5 * diameterMm;
    // Squared distances are compared, so no root is needed. A 9 mm disc on a cell's centre at a 3
    // mm pitch takes a 3 x 3 block: the corners give 9 + 9 = 18 against 20.25, the next column 36.
    const double reach = radius * radius * (1.0 + RimTolerance);
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row) {
            const double dx = (column + 0.5) * pitchMm - centreMm[0];
            const double dy = (row + 0.5) * pitchMm - centreMm[1];
            if (dx * dx + dy * dy <= reach)
                cells.At(column, row) = Finger;
        }
    return cells;
}

FingerPlacement PlaceFinger(
    const PatternGridData& layout, const std::optional<FingerDisc>& disc, const StackUp& stackUp)
{
    const double pitchMm = stackUp.pitchMm;
    if (!disc)
        return { layout, layout, HasFingerCells(layout) };
    if (const std::string problem = FingerDiscProblem(disc->diameterMm); !problem.empty())
        throw std::invalid_argument(problem);
    FingerPlacement placement { layout, {}, false };
    // Goes over the whole cell array, not just the visible rows the other loops scan.
    for (CellKind& cell : placement.layout.cells)
        if (cell == Finger)
            cell = Empty;
    // Measured on the caller's layout, since the copy has already lost its Finger cells.
    const auto centre = disc->centreMm ? disc->centreMm : FingerCellsCentreMm(layout, pitchMm);
    if (!centre)
        return placement;
    if (const std::string problem = DiscOutsideBoxProblem(*centre, disc->diameterMm, stackUp);
        !problem.empty())
        throw std::invalid_argument(problem);
    placement.fingerCells = DiscFingerCells(*centre, disc->diameterMm, pitchMm);
    placement.hasFinger = HasFingerCells(placement.fingerCells);
    // A small disc can fall between cell centres: 1 mm wide on a corner shared by four 5 mm cells,
    // it is about 3.5 mm from the nearest.
    if (!placement.hasFinger) {
        char text[160];
        std::snprintf(text, sizeof text,
            "a round finger of %g mm at (%g, %g) mm covers the centre of no cell at a pitch of "
            "%g mm",
            disc->diameterMm, (*centre)[0], (*centre)[1], pitchMm);
        throw std::invalid_argument(text);
    }
    return placement;
}
