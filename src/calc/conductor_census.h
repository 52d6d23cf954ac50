#pragma once
// Counting the conductor cells of one pass and the size of its charge model.

#include "pattern/pattern_grid.h"

#include <cstdint>

// The cell value that counts as finger: 9 in the pass without the finger (no
// palette kind, so painted Finger cells are ignored; a file may still hold 9),
// Finger in the pass with it.
inline constexpr CellKind NoFingerKind = 9;

// A pass's model must not hold more doubles than this.
inline constexpr std::int32_t MaxPointCount = 100000;

struct ConductorCensus {
    std::int32_t cin = 0;
    std::int32_t cdrv = 0;
    std::int32_t gnd = 0;
    std::int32_t finger = 0;

    std::int32_t Counters() const { return cdrv + gnd + finger; }
    std::int32_t Charges() const { return cin + Counters(); }
    bool operator==(const ConductorCensus&) const = default;
};

ConductorCensus TakeCensus(const PatternGridData& grid, CellKind fingerKind);

// Doubles the pass's ChargeModel holds: five per charge (two coordinates, two
// field components, one weight) and one coefficient per Cin/counter pair.
std::int32_t PointCount(const ConductorCensus& census);
