#pragma once
// Turns a layout and its stack-up into the solve's grid. The layout plane is
// z = 0 and holds the visible rows, cell (column, row) covering
// [column, column + 1] x [row, row + 1] pitches. The mesh is a graded tensor
// product: every electrode edge, the layout plane, the substrate's bottom
// and the cover's top lie on node planes, so each conductor has its true
// size; steps are finest near the edges, the layout plane and the cover's
// top and grow toward the grounded walls, which stand the margin beyond the
// layout and the stack. Dielectric layers lie below (substrate) and above
// (cover); the finger is a grounded column standing on the cover, from its
// top to the top wall, over the Finger cells (the layout's own, or another
// set of cells such as a round finger's, which may lie over electrodes).

#include "pattern/pattern_grid.h"
#include "physics/field_grid.h"
#include "physics/stack_up.h"

#include <array>
#include <utility>
#include <vector>

// Conductor numbers in the grid, in the order the figures list them.
enum LayoutConductor : int { CinConductor = 0, CdrvConductor, GndConductor, FingerConductor };
inline constexpr int LayoutConductorCount = 4;
inline constexpr std::array<const char*, LayoutConductorCount> LayoutConductorNames { "Cin", "Cdrv",
    "GND", "finger" };

// Mesh steps at the edges and planes, in pitches at level 1, and the ratio
// of neighbouring steps away from them. The field is singular at an
// electrode's edge: steps an eighth of a pitch there, growing at once in
// proportion to the distance, resolve it with fewer nodes than a plateau of
// fine steps (level L divides the growth's excess by L: 1.25 at level 2).
inline constexpr double FineStepPitches = 0.125;
inline constexpr double MeshGrowth = 1.5;

// The mesh of a layout: coordinates with the walls at both ends (as in
// FieldGrid), and the node planes of the layout and of the cover's top.
struct LayoutMesh {
    std::vector<double> x, y, z;
    int planeK = 0; // z index of the layout plane
    int fingerK = 0; // z index of the cover's top, the finger's lowest nodes
    std::size_t NodeCount() const { return (x.size() - 2) * (y.size() - 2) * (z.size() - 2); }
};

// The mesh at a density: the level (StackUp::refinement) refines every
// interval of level 1 that many times; the error estimate's companion
// meshes use densities below 1, coarser by about that factor.
// Only for stack-ups ValidateStackUp accepts.
LayoutMesh BuildLayoutMesh(const PatternGridData& pattern, const StackUp& stackUp, double density);

FieldGrid BuildLayoutGrid(
    const PatternGridData& pattern, const StackUp& stackUp, bool withFinger, double density);

// The same with the finger standing over the Finger cells of fingerCells
// (its other cells are ignored) instead of the layout's; the layout's own
// Finger cells are then no conductor. The finger's edges are node planes
// with or without the finger, so both grids share one mesh.
LayoutMesh BuildLayoutMesh(const PatternGridData& pattern, const StackUp& stackUp, double density,
    const PatternGridData& fingerCells);
FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& stackUp, bool withFinger,
    double density, const PatternGridData& fingerCells);

// The level's own mesh, density = stackUp.refinement.
FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& stackUp, bool withFinger);

// The cells (along one axis) whose closed extent holds a node at this
// coordinate (mm): both neighbours for a node on a cell boundary, the one
// cell otherwise. Cells beyond the layout count as empty.
std::pair<int, int> CellsAt(double coordinate, double pitch);
