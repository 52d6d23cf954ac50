#pragma once
// A scan's area given in millimetres from the layout's top left corner, as
// its positions are read (position_mm.h): a corner or an end stands for the
// cell it lies in, and the step must be a whole number of cells, since the
// finger stands on cell centres.

#include "study/scan_area.h"

#include <array>
#include <optional>
#include <string>
#include <variant>

struct AreaMm {
    ScanShape shape = ScanShape::Rectangle;
    std::array<double, 4> corners {}; // x0, y0, x1, y1
    std::optional<double> stepMm; // absent: the area's default step in cells
};

// The area in cells at pitchMm a cell, or the sentence saying why it has
// none (a corner beyond the layout, a step that is not a whole number of
// cells). What AreaProblem judges (corners swapped, a line of one point) is
// left to it.
std::variant<ScanArea, std::string> AreaInCells(const AreaMm& area, double pitchMm);
