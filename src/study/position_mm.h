#pragma once
// Where a person reads a finger's position: millimetres from the grid's
// left and top edges to the anchor cell's centre, as the pictures' scales
// measure them, with the cell in brackets where cells are what is edited.

#include <string>

struct PositionMm {
    double x = 0.0; // from the grid's left edge
    double y = 0.0; // from its top edge
};

// The centre of cell (column, row) at pitchMm a cell.
PositionMm CellCentreMm(int column, int row, double pitchMm);

// "12.25" - a length in mm with no more decimals than it needs, at most 3.
std::string MmText(double mm);

// "x 12.25 mm, y 14.75 mm [column 24, row 29]".
std::string PositionText(int column, int row, double pitchMm);
