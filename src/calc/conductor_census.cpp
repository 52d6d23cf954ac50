#include "calc/conductor_census.h"

namespace {

// Cells holding `kind`: one comparison and addition per cell, which the
// compiler runs on several cells at once.
std::int32_t CellsOf(const PatternGridData& grid, CellKind kind)
{
    std::int32_t count = 0;
    for (const CellKind cell : grid.cells)
        count += cell == kind ? 1 : 0;
    return count;
}

} // namespace

ConductorCensus TakeCensus(const PatternGridData& grid, CellKind fingerKind)
{
    ConductorCensus census;
    census.gnd = CellsOf(grid, GND);
    census.cin = CellsOf(grid, Cin);
    census.cdrv = CellsOf(grid, Cdrv);
    // A finger kind that is one of the electrodes' counts as that electrode.
    const bool electrode = fingerKind == GND || fingerKind == Cin || fingerKind == Cdrv;
    census.finger = electrode ? 0 : CellsOf(grid, fingerKind);
    return census;
}

std::int32_t PointCount(const ConductorCensus& census)
{
    // For example, 100 Cin, 200 Cdrv and 50 GND cells give 5 * 350 + 100 * 250 = 26750.
    return 5 * census.Charges() + census.cin * census.Counters();
}
