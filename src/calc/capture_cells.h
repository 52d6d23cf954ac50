#pragma once
// The capture test in constant time. A counter charge captures a point when
// the point lies strictly inside that charge's cell: abs(cx - px) < 5 and
// abs(cy - py) < 5. Rather than trying every counter charge, look up the cell
// under the point and apply the same comparison to its charge. Since the
// rounded difference can only pass when the exact one does, at most one cell
// can capture a point, so the lists' first-hit order never has to choose.

#include "calc/charge_model.h"
#include "calc/field_line_tracer.h"
#include "pattern/pattern_grid.h"

#include <array>

class CaptureCells {
public:
    explicit CaptureCells(const ChargeModel& model);

    // The kind of counter cell (Cdrv, Gnd or Finger) that captures the point
    // (px, py), or LineEnd::Exhausted when none does.
    LineEnd At(double px, double py) const;

private:
    std::array<LineEnd, GridCells> kinds_;
};
