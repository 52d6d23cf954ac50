#pragma once
// The physical figures of a layout from field solves: the mutual capacitance
// between drive and sense without and with the finger, its change, the sense
// electrode's capacitance to everything else and, on request, the Maxwell
// matrix of all conductors. A second, independent answer beside the
// point-charge figures; it never feeds them.

#include "pattern/pattern_grid.h"
#include "physics/capacitance_matrix.h"
#include "physics/extrapolation.h"
#include "physics/field_solve_setting.h"
#include "physics/mesh_levels.h"
#include "physics/mesh_series.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The estimated relative error of one figure (see ExtrapolateSeries).
struct FigureError {
    double relative = 0.0;
    double order = 0.0;
    bool observedOrder = false;
};

// Above this estimated error the figures come with a warning.
inline constexpr double ErrorWarningThreshold = 0.02;

// One mesh's own figures, before extrapolation.
struct MeshLevelFigures {
    double density = 1.0; // 1 = level 1's mesh; 0.5 twice as coarse
    std::size_t nodes = 0;
    double cm0 = 0.0;
    std::optional<double> cm1;
    double cp = 0.0;
    std::vector<int> iterations;
    double seconds = 0.0;
};

// The level's mesh: nodes per axis, smallest and largest step (mm).
struct MeshSummary {
    std::array<int, 3> nodes {};
    double smallestStepMm = 0.0;
    double largestStepMm = 0.0;
};

struct LayoutMesh;
MeshSummary SummariseMesh(const LayoutMesh& mesh);

// What the next level would take, for the warning: its memory and a time
// estimate from this level's (the work grows as the level's cube).
struct LevelCost {
    int level = 0;
    double bytes = 0.0;
    double seconds = 0.0;
};

// The figures are the limits extrapolated from the level's meshes
// (mesh_levels.h), each with its estimated error.
struct CapacitanceFigures {
    // fF, Cdrv at 1 V, charge induced on Cin, no finger (solved as the
    // equal charge induced on Cdrv with Cin at 1 V, the solve behind Cp)
    double cm0 = 0.0;
    std::optional<double> cm1; // fF, the same with the finger; absent without Finger cells
    std::optional<double> delta; // cm1 - cm0, negative when the finger steals field
    std::optional<double> ratio; // delta / cm0
    double cp = 0.0; // fF, Cin at 1 V, its charge: capacitance to everything else, no finger
    FigureError cm0Error, cpError;
    std::optional<FigureError> cm1Error, deltaError; // ΔC extrapolated on its own
    std::size_t nodes = 0; // nodes of one solve's grid on the level's mesh
    std::vector<int> iterations; // conjugate-gradient iterations of the level's solves, in order
    double seconds = 0.0; // all solves
    std::vector<MeshLevelFigures> levels; // as ErrorEstimateDensities lists them, the level's first
    std::optional<LevelCost> nextLevel; // absent at the highest level
    MeshSummary mesh;
    // The physical Maxwell matrix, with the finger as one of its conductors
    // (at the voltage of each column) when there is a finger, whatever the
    // finger model.
    std::optional<MaxwellMatrix> maxwell;
    // The request's setting: the stack-up solved, the finger model Cm1 and
    // ΔC follow and the round finger, if any.
    FieldSolveSetting setting;

    // The largest estimated error of Cm, ΔC and Cp.
    double LargestError() const;
};

struct CapacitanceRequest {
    // The stack-up and the finger (Cm1 and ΔC follow its model; Cm0 and Cp
    // have no finger). A round finger stands in for the layout's Finger
    // cells (finger_disc.h).
    FieldSolveSetting setting;
    bool maxwellMatrix = false;
    // Asked between solves; true stops the study (the result is then empty).
    std::function<bool()> cancelled {};
    // Told before the first solve and after each, on the solving thread.
    std::function<void(const SolveProgress&)> progress {};
};

// Whether the layout's visible rows hold both Cin and Cdrv: without them
// there is no mutual capacitance to solve for.
bool HasSenseAndDrive(const PatternGridData& pattern);

// Empty when the layout lacks Cin or Cdrv, or when cancelled. Throws
// std::invalid_argument with ValidateStackUp's sentence, before any grid is
// built, for a stack-up it refuses, and with PlaceFinger's for a round
// finger that covers no cell.
std::optional<CapacitanceFigures> SolveCapacitance(
    const PatternGridData& pattern, const CapacitanceRequest& request);
