#pragma once
// A scan's area given in millimetres from the layout's top left corner, as
// its positions are read (position_mm.h): a corner or an end stands for the
// cell it lies in, and the step must be a whole number of cells, since the
// finger stands on cell centres.

#include "study/scan_area.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// A point of a scan in mm, where the finger's axis stands.
struct PointMm {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PointMm&) const = default;
};

// The most positions one scan in mm may have: beyond it a step is surely a
// mistake (a micrometre over a 60 mm slider).
inline constexpr std::size_t MaxPositionsMm = 1000000;

// The points of an area in mm whose finger is free to stand anywhere (a
// sensor file's): a rectangle's row by row (y, then x) from (x0, y0) every
// step up to (x1, y1), a line's every step of its length from its first end;
// the last point where the step overshoots no more than a millionth of it.
// Each point is the first one plus a whole number of steps, so that it is the
// same bits in every run. The sentence says why an area has none (a step not
// above 0, a rectangle with its corners swapped, a line of one point, too
// many points).
std::variant<std::vector<PointMm>, std::string> PointsOfArea(const AreaMm& area, double stepMm);
