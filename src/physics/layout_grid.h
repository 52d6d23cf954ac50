#pragma once
// Turns a layout and its stack-up into the solve's grid. The layout plane is
// z = 0 and holds the visible rows; each cell becomes r x r nodes of spacing
// h = pitch / r, never shared with a neighbouring cell. Dielectric layers lie
// below (substrate) and above (cover); the finger is a grounded column from
// the top of the cover to the top of the box over the Finger cells.

#include "pattern/pattern_grid.h"
#include "physics/field_grid.h"
#include "physics/stack_up.h"

#include <array>

// Conductor numbers in the grid, in the order the figures list them.
enum LayoutConductor : int { CinConductor = 0, CdrvConductor, GndConductor, FingerConductor };
inline constexpr int LayoutConductorCount = 4;
inline constexpr std::array<const char*, LayoutConductorCount> LayoutConductorNames { "Cin", "Cdrv",
    "GND", "finger" };

struct GridExtent {
    int nx = 0, ny = 0, nz = 0;
    int marginNodes = 0; // free nodes between the layout and the side walls
    int planeK = 0; // z index of the layout plane
    int fingerK = 0; // first z index of the finger column
    double spacingMm = 0.0;
};

// Number of nodes of the layout's grid, computed in doubles so that
// unreasonable values give a large number rather than an overflow.
double LayoutNodeCount(const StackUp& stackUp);

// Only for stack-ups ValidateStackUp accepts.
GridExtent LayoutGridExtent(const StackUp& stackUp);

FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& stackUp, bool withFinger);
