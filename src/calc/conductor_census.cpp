/*
 * Counts the cells of each kind in one scan and derives the size of the pass's model from the
 * counts.
 */
#include "calc/conductor_census.h"

ConductorCensus TakeCensus(const PatternGridData& grid, CellKind fingerKind)
{
    ConductorCensus census;
    for (int column = 0; column < GridColumns; ++column) {
        for (int row = 0; row < GridRows; ++row) {
            const CellKind kind = grid.At(column, row);
            if (kind == GND)
                ++census.gnd;
            else if (kind == Cin)
                ++census.cin;
            else if (kind == Cdrv)
                ++census.cdrv;
            else if (kind == fingerKind)
                ++census.finger;
        }
    }
    return census;
}

std::int32_t PointCount(const ConductorCensus& census)
{
    // For example, 100 Cin, 200 Cdrv and 50 GND cells give 5 * 350 + 100 * 250 = 26750.
    return 5 * census.Charges() + census.cin * census.Counters();
}
