#pragma once
// The point-charge model of one pass: every conductor cell becomes a charge at
// its cell's centre. Cin charges are positive, carrying the sum of their row
// of inverse Cin/counter distances; counter charges (Cdrv, GND, finger) are
// negative, carrying the sum of their column.

#include "calc/conductor_census.h"
#include "pattern/pattern_grid.h"

#include <cstdint>
#include <vector>

// Edge neighbours that are Cin cells as well.
inline constexpr std::uint8_t EdgeAbove = 1;
inline constexpr std::uint8_t EdgeBelow = 2;
inline constexpr std::uint8_t EdgeLeft = 4;
inline constexpr std::uint8_t EdgeRight = 8;

struct ChargeModel {
    // Coordinates in pixel units from the centre of the 800 x 800 area; each
    // kind in scan order (column outer, row inner).
    std::vector<double> CinX, CinY;
    std::vector<std::uint8_t> EdgeMask;
    std::vector<double> CdrvX, CdrvY;
    std::vector<double> GndX, GndY;
    std::vector<double> FingerX, FingerY;
    // One row per Cin charge; columns: Cdrv charges, then GND, then finger.
    std::vector<std::vector<double>> CoefficientMatrix;
    std::vector<double> CinWeight;
    std::vector<double> CounterWeight;

    std::size_t CinCount() const { return CinX.size(); }
    std::size_t CdrvCount() const { return CdrvX.size(); }
    std::size_t GndCount() const { return GndX.size(); }
    std::size_t FingerCount() const { return FingerX.size(); }
};

// Model coordinate of the centre of a cell's column or row.
constexpr double CellCentre(int index)
{
    return static_cast<double>(CellPixels * index + CellPixels / 2 - 400);
}

// Builds the model of a pass whose census passed the run's checks, and
// returns 10 * sqrt(100 * S) in driveCoupling, S being the sum of 1/distance
// over all Cin/Cdrv pairs. Throws std::bad_alloc when memory runs out.
ChargeModel BuildChargeModel(const PatternGridData& grid, CellKind fingerKind,
    const ConductorCensus& census, double& driveCoupling);

// Frees every array of the model.
void ReleaseChargeModel(ChargeModel& model);

// Test seam: while an instance lives, BuildChargeModel fails as if memory had
// run out, so the "Memory Error" path can be exercised.
class ChargeModelAllocationFailure {
public:
    ChargeModelAllocationFailure();
    ~ChargeModelAllocationFailure();
    ChargeModelAllocationFailure(const ChargeModelAllocationFailure&) = delete;
    ChargeModelAllocationFailure& operator=(const ChargeModelAllocationFailure&) = delete;
};
