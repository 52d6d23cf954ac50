#pragma once
// The physical figures of a sensor from field solves, per electrode: every
// sense electrode's capacitance to everything else (Cp) and its change with
// the finger (ΔCp), every drive-sense pair's mutual capacitance without and
// with the finger (Cm0, Cm1, ΔCm, ΔCm/Cm0), each the limit extrapolated
// from the level's four meshes with its estimated error, and on request the
// Maxwell matrix of the electrodes and the finger.
//
// Ground electrodes are held at 0 V with the box. Floating electrodes carry
// no net charge: they are solved as conductors and then eliminated from the
// matrix (its Schur complement), so every figure is the one a circuit sees
// with them left unconnected. The finger follows its model (grounded,
// floating, body:PF) as in finger_model.h.
//
// A sensor whose electrodes are a .pat layout (`layout = { pat = ... }`) is
// solved as that layout is today, with the same figures: Cin, Cdrv and GND
// (PatternSensor's names), Cp of Cin but not its ΔCp (the .pat solve has
// none), the one pair Cdrv-Cin, the .pat's Maxwell matrix.
//
//     Result<SensorFigures> figures = SolveSensor(sensor, {});
//     for (const PairFigures& pair : figures->pairs) ...

#include "base/result.h"
#include "physics/capacitance_matrix.h"
#include "physics/capacitance_solve.h"
#include "sensor/sensor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::sensor {

struct SensorSolveRequest {
    int refinement = 1; // the mesh level, MinRefinement-MaxRefinement
    bool maxwellMatrix = false;
    // Asked between solves; true stops the study (SolveSensor then returns
    // the Problem SensorSolveStopped).
    std::function<bool()> cancelled {};
    // Told before the first solve and after each, on the solving thread.
    std::function<void(const SolveProgress&)> progress {};
};

// The Problem's message when the request's `cancelled` stopped the solves.
inline constexpr const char* SensorSolveStopped = "The field solve was stopped.";

// One electrode's figures (fF); the capacitances for sense electrodes only,
// the finger's for a sensor with a finger only.
struct ElectrodeFigures {
    std::string name;
    Role role = Role::Sense;
    CopperLayer layer = CopperLayer::Top;
    std::optional<double> cp; // at 1 V, its charge, every other electrode at 0 V, no finger
    std::optional<FigureError> cpError;
    std::optional<double> cp1; // the same with the finger
    std::optional<FigureError> cp1Error;
    std::optional<double> deltaCp; // cp1 - cp
    std::optional<FigureError> deltaCpError; // extrapolated on its own
};

// One drive-sense pair's figures (fF): the drive at 1 V, the charge induced
// on the sense electrode, sign turned (positive).
struct PairFigures {
    std::string drive;
    std::string sense;
    double cm0 = 0.0; // no finger
    FigureError cm0Error;
    std::optional<double> cm1; // with the finger
    std::optional<FigureError> cm1Error;
    std::optional<double> delta; // cm1 - cm0, negative when the finger steals field
    std::optional<FigureError> deltaError; // extrapolated on its own
    std::optional<double> ratio; // delta / cm0
};

// One mesh of the level's four, as ErrorEstimateDensities lists them.
struct SensorMeshLevel {
    double density = 1.0; // 1 = level 1's mesh
    std::size_t nodes = 0;
    std::vector<int> iterations; // conjugate-gradient iterations of its solves, in order
    double seconds = 0.0;
};

// What the figures were solved with: the level, and the sensor's stack,
// margin, finger and layout as solved.
struct SensorSolveSetting {
    int refinement = 1;
    double marginMm = 0.0;
    DielectricLayer substrate;
    std::vector<DielectricLayer> cover;
    std::optional<Finger> finger;
    std::optional<PatternLayout> layout;
};

struct SensorFigures {
    std::vector<ElectrodeFigures> electrodes; // the sensor's order
    // Every drive electrode with every sense electrode: the drives in the
    // sensor's order, for each the senses in theirs.
    std::vector<PairFigures> pairs;
    // The electrodes but the floating ones (eliminated), in the sensor's
    // order, and the finger last when there is one (at the voltage of each
    // column, whatever its model), with the finger in place.
    std::optional<MaxwellMatrix> maxwell;
    // Sentences a designer should read beside the figures: a gap or trace
    // narrower than the mesh resolves, naming it.
    std::vector<std::string> warnings;
    std::size_t nodes = 0; // nodes of one solve's grid on the level's mesh
    std::vector<int> iterations; // of the level's solves, in order
    double seconds = 0.0; // all solves
    std::vector<SensorMeshLevel> levels; // as ErrorEstimateDensities lists them
    MeshSummary mesh; // the level's mesh
    SensorSolveSetting setting;

    // The largest estimated error of every Cp, ΔCp, Cm and ΔCm.
    double LargestError() const;
};

// The figures, or the Problem that stops the solve before any solve: a
// sensor without a sense electrode, a refinement outside 1-4, a mesh larger
// than the memory this process may use (naming both sizes), a .pat layout
// that cannot be read or that the .pat solve cannot take as described (more
// than one cover layer, a hovering finger, channels), an electrode the
// coarsest mesh gives no node. A sensor is taken as CheckSensor
// accepts it (sensor_checks.h). Throws std::bad_alloc when the memory the
// solve needs cannot be had now, and as PotentialSolver::Solve.
Result<SensorFigures> SolveSensor(const Sensor& sensor, const SensorSolveRequest& request);

// The memory one solve of the sensor takes at this level, bytes, as
// SolveSensor judges it: what a study asks of the memory for each solve
// side by side. A .pat layout's as its layout's solve.
double SensorSolveBytes(const Sensor& sensor, int refinement);

} // namespace quorvane::sensor
