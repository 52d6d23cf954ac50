/*
 * Turns a grid cell into the text of its centre's place in millimetres: PositionText takes the
 * point from CellCentreMm and puts each coordinate through MmText.
 */
#include "study/position_mm.h"

#include <cstdio>

PositionMm CellCentreMm(int column, int row, double pitchMm)
{
    return { (column + 0.5) * pitchMm, (row + 0.5) * pitchMm };
}

std::string MmText(double mm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", mm);
    std::string shown = text;
    // Trailing zeros, then a bare point, go: 12.250 reads 12.25, 3.000 reads 3.
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    // A tiny negative such as -0.0001 prints as "-0.000" and is trimmed to "-0", so its sign goes
    // here.
    return shown == "-0" ? "0" : shown;
}

std::string PositionText(int column, int row, double pitchMm)
{
    const PositionMm at = CellCentreMm(column, row, pitchMm);
    return "x " + MmText(at.x) + " mm, y " + MmText(at.y) + " mm [column " + std::to_string(column)
        + ", row " + std::to_string(row) + "]";
}
