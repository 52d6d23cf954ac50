#pragma once
// A round finger: a disc of a given diameter standing on the cover. It maps
// onto the layout's cells at the stack-up's pitch: the finger stands over
// every visible cell whose centre lies within the disc (on its rim
// included), so its edges are cell edges like every electrode's and the
// same disc gives the same finger on every mesh. Cells beyond the visible
// layout are left out.

#include "pattern/pattern_grid.h"

#include <array>
#include <optional>
#include <string>

struct StackUp;

// Millimetres from the layout's corner: x along the columns, y along the
// rows; cell (c, r) spans [c, c + 1] x [r, r + 1] pitches.
using PlanePointMm = std::array<double, 2>;

struct FingerDisc {
    double diameterMm = 9.0;
    // Absent: the centre of the layout's own Finger cells (their bounding
    // box's centre).
    std::optional<PlanePointMm> centreMm;
    bool operator==(const FingerDisc&) const = default;
};

// Empty when the diameter is a length the field solve takes (above 0 mm, and
// within MinLengthMm-MaxLengthMm as every length of the stack-up); otherwise
// the sentence saying so.
std::string FingerDiscProblem(double diameterMm);

// The centre of the bounding box of the layout's visible Finger cells;
// absent when it has none.
std::optional<PlanePointMm> FingerCellsCentreMm(const PatternGridData& layout, double pitchMm);

// Empty when a disc of that diameter centred at centreMm lies within the
// grounded box's side walls, which stand the stack-up's margin beyond the
// layout's visible cells; otherwise the sentence saying where it reaches
// past them (a finger cut by a wall is not the finger asked for).
std::string DiscOutsideBoxProblem(PlanePointMm centreMm, double diameterMm, const StackUp& stackUp);

// The disc's cells, as Finger cells of an otherwise empty layout.
PatternGridData DiscFingerCells(PlanePointMm centreMm, double diameterMm, double pitchMm);

// The layout the field solve meshes and the cells its finger stands over:
// the layout itself for both when there is no disc; with a disc, the
// layout without its Finger cells and the disc's cells (centred on the
// layout's Finger cells unless the disc names its centre). `hasFinger` is
// false when there is no finger to place: no disc and no Finger cells, or a
// disc with no centre and a layout without Finger cells.
struct FingerPlacement {
    PatternGridData layout;
    PatternGridData fingerCells;
    bool hasFinger = false;
};
// Throws std::invalid_argument for a diameter FingerDiscProblem refuses,
// for a disc DiscOutsideBoxProblem refuses and when the disc covers no
// cell's centre.
FingerPlacement PlaceFinger(
    const PatternGridData& layout, const std::optional<FingerDisc>& disc, const StackUp& stackUp);
