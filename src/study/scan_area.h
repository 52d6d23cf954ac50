#pragma once
// Where a scan puts the finger: anchors on a rectangle of cells every step
// cells, row by row and left to right, or anchors sampled along a line every
// step cells of its length. A position's index is its place in that order.

#include "pattern/pattern_grid.h"

#include <optional>
#include <string>
#include <vector>

struct CellRect {
    int c0 = 0;
    int r0 = 0;
    int c1 = 0;
    int r1 = 0;
    bool operator==(const CellRect&) const = default;
};

enum class ScanShape { Rectangle, Line };

struct ScanArea {
    ScanShape shape = ScanShape::Rectangle;
    // The rectangle's corners, or the line's two ends (c0, r0) to (c1, r1).
    CellRect cells { 0, 0, 79, 63 };
    int step = 2;
    bool operator==(const ScanArea&) const = default;
};

struct ScanPosition {
    int column = 0;
    int row = 0;
    bool operator==(const ScanPosition&) const = default;
};

// What is wrong with the area (a step below 1, a corner or end outside the
// visible grid, a rectangle with its corners swapped), or nullopt.
std::optional<std::string> AreaProblem(const ScanArea& area);

// The anchors of a valid area in index order. Along a line, the samples at
// 0, step, 2 step ... of its length are rounded to the nearest cell and a
// sample on the cell of the one before it is dropped.
std::vector<ScanPosition> ScanPositions(const ScanArea& area);

// The visible cells that hold anything (electrodes, whatever their kind), or
// only those of one kind (Cin: the sensing electrodes), grown by margin
// cells on each side within the visible grid; the whole visible grid when
// there are none.
CellRect ElectrodeArea(
    const PatternGridData& layout, int margin, std::optional<CellKind> kind = std::nullopt);
