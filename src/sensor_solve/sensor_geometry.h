#pragma once
// A sensor's electrodes, stack and finger as the field solve's grids
// (solve_geometry.h). The mesh is a graded tensor product like a .pat
// layout's (layout_grid.h), in millimetres:
// - a straight electrode edge along an axis is a node plane, so that copper
//   bounded by such edges has its true size, with fine steps at it;
// - where an outline crosses an axis obliquely or curved (discs, rings,
//   round trace ends, rotated hatch, polygons, the finger's disc) the axis
//   has a plateau of outline steps over the outline's extent: there a node
//   belongs to the copper whose area holds it, a staircase that follows the
//   outline the closer the finer the mesh. A link from a copper node to a
//   free one that the outline crosses between them is raised by 1 / the
//   share of it off the copper (FieldGrid::plusXScale): the copper's
//   potential reaches the true outline, not the next node, so the error
//   falls smoothly with the step and is one more part of the mesh error the
//   four meshes of mesh_levels.h extrapolate out and estimate;
// - top copper lies at z = 0, bottom copper at z = -substrate; the cover's
//   layers go upward from z = 0, every interface a node plane (the
//   permittivity of a cell layer is the mean of the stack's across it, one
//   material where the interfaces lie on node planes);
// - the finger is a disc of its diameter about `at`, a conductor column from
//   hover_mm above the cover's top up to the top wall;
// - the grounded walls stand margin_mm beyond the copper's and finger's box
//   (SensorBounds), below the substrate and above the cover.
// Conductors: the electrodes in the sensor's order, then the finger.

#include "physics/graded_axis.h"
#include "physics/solve_geometry.h"
#include "sensor/electrode_area.h"
#include "sensor/sensor.h"

#include <vector>

namespace quorvane::sensor {

// Level 1's steps (mm) and the ratio of neighbouring steps away from the
// fine places. At straight edges and the copper and finger planes the steps
// are those of a .pat at 0.5 mm pitch (an eighth of it): the edge's singular
// field is resolved as well. Over curved and oblique outlines the plateau
// step is 3/32 mm, chosen on a 10 mm disc and the 10 mm button in a ring
// (bench/sensor_solve_bench, tests/unit/sensor_solve): at 1/8 mm the
// coarsest of the four meshes (1/2 mm over a 10 mm disc) throws the fit and
// the disc's limit comes out 1.4 % low, outside its estimate; at 1/16 mm
// the disc is 0.4 % off with an estimate of 0.35 %, at 1.6 times the .pat
// button's time; at 3/32 mm the disc is within its estimate and 1 %, and the
// button takes 0.7 times the time and 0.6 times the memory of the same
// button drawn as a .pat at 0.5 mm pitch, its figures within their estimates
// of level 2's.
inline constexpr double SensorEdgeStepMm = 0.0625;
inline constexpr double SensorOutlineStepMm = 0.09375;
inline constexpr double SensorMeshGrowth = 1.5;

// Conductor numbers are int8 in the grid: at most this many electrodes
// (the finger takes one more).
inline constexpr int MaxSensorElectrodes = 126;

class SensorGeometry final : public SolveGeometry {
public:
    // The sensor is kept by reference: it outlives the geometry. Only for a
    // sensor of electrodes (no .pat layout), at most MaxSensorElectrodes.
    explicit SensorGeometry(const Sensor& sensor);

    FieldGrid Grid(bool withFinger, double density) const override;
    LayoutMesh Mesh(double density) const override;
    int ConductorCount() const override;
    bool HasFinger() const override { return sensor_.finger.has_value(); }
    int FingerConductorNumber() const override;

    // Nodes of each electrode on the grid (in the sensor's order).
    static std::vector<std::size_t> ElectrodeNodes(const FieldGrid& grid, int electrodes);

private:
    const Sensor& sensor_;
    std::vector<ElectrodeArea> areas_;
    AxisPlan x_, y_, z_;
    double bottomZ_ = 0.0; // bottom copper
    double fingerZ_ = 0.0; // the finger's lowest plane
};

} // namespace quorvane::sensor
