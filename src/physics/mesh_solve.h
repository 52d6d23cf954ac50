#pragma once
// One mesh's field solves, the road every field solve takes (each mesh of a
// single run, each mesh of a scan's position, a .pat layout's or a sensor's):
// set up the geometry's grids on the mesh, without and with the finger; assemble one solver for
// both; solve for given conductor voltages; process each potential into charges, on the conductors
// and on the groups their nodes are split into. What to solve, and from which start, is the
// caller's: the figures it wants.
//
//     MeshSolve mesh(geometry, density, stopRequested);     // any geometry
//     MeshSolve mesh(placement, stackUp, density, grouping, stopRequested); // a .pat's
//     MeshCharges sensed = mesh.SolveDriven(false, CinConductor);
//     MeshCharges touched = mesh.SolveDriven(true, CinConductor, sensed.potential);

#include "pattern/pattern_grid.h"
#include "physics/field_grid.h"
#include "physics/finger_disc.h"
#include "physics/finger_model.h"
#include "physics/potential_solve.h"
#include "physics/solve_geometry.h"
#include "physics/stack_up.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// How a solve's charges are read. Whole kinds (no groups): on the layout's
// conductors only (Cin, Cdrv, GND, finger). Channels: Cin's nodes are also
// split into groups by the cells they stand on, each group's charge read off
// every solve; with ownConductors each group is a conductor of its own,
// LayoutConductorCount + group, so that one group can be driven while the
// others stay at 0 V (Cin's own conductor then has no node). Every node
// keeps its place among the conductors' nodes, so the operator, and the
// mutual figures, stay those of the layout's grid.
struct NodeGrouping {
    int groups = 0; // 0: whole kinds
    std::array<int, GridCells> groupOfCell {}; // CellIndex order; -1 for a cell in no group
    bool ownConductors = false;
};

// The group of each Cin node of the grid (-1 for every other node): the
// group of a Cin cell whose closed extent holds the node, the first in
// reading order where two groups meet at a corner.
std::vector<int> GroupOfNodes(
    const FieldGrid& grid, const std::array<int, GridCells>& groupOfCell, double pitchMm);

// One solve's answer: the charge on every conductor (fC at the volts given)
// and on every group, with the potential it came from.
struct MeshCharges {
    std::vector<double> conductors;
    std::vector<double> groups;
    std::vector<double> potential;
    int iterations = 0;
};

// A solve given up because the one who asked for it wants it stopped.
struct SolveStopped : std::runtime_error {
    SolveStopped();
};

class MeshSolve {
public:
    // The geometry's grids at the density (solve_geometry.h), kept by
    // reference: it outlives the solves. stopRequested (if given) is asked
    // before each solve: true stops the solves with SolveStopped.
    MeshSolve(
        const SolveGeometry& geometry, double density, std::function<bool()> stopRequested = {});
    // A .pat layout's (PatternGeometry), its Cin nodes grouped as asked;
    // placement and stackUp are kept by reference.
    MeshSolve(const FingerPlacement& placement, const StackUp& stackUp, double density,
        const NodeGrouping& grouping = {}, std::function<bool()> stopRequested = {});
    // The geometry is held by address, its own when made for a .pat.
    MeshSolve(const MeshSolve&) = delete;
    MeshSolve& operator=(const MeshSolve&) = delete;

    // Set up: the grid without or with the finger, made when first asked
    // for (both on one mesh, the groups' own conductors in place).
    const FieldGrid& Grid(bool withFinger);
    // The nodes of one grid, either: both have the same mesh.
    std::size_t NodeCount();
    int ConductorCount() const;

    // Assemble: the matrix and BoomerAMG set-up, made on the finger-free
    // grid before the first solve. The finger's grid is solved on that
    // hierarchy (PotentialSolver::SwitchGrid): the finger-free one serves
    // both grids well, the finger's serves the finger-free grid less well
    // (44 iterations instead of 18 on button_ring's level-1 mesh), and a
    // solve with the finger is the same bits whether or not the finger-free
    // solves were taken on this mesh first.
    void Assemble();

    // Solve and process: the charges with each conductor at its volts
    // (ConductorCount() values), from start (empty: from 0 V). Throws
    // SolveStopped when asked to stop, and as PotentialSolver::Solve.
    MeshCharges Solve(
        bool withFinger, std::span<const double> volts, std::span<const double> start = {});
    // The same with one conductor at 1 V and every other at 0 V.
    MeshCharges SolveDriven(bool withFinger, int conductor, std::span<const double> start = {});

private:
    MeshCharges Process(const FieldGrid& grid, PotentialSolution solution) const;

    std::optional<PatternGeometry> ownGeometry_;
    const SolveGeometry* geometry_;
    double groupPitchMm_ = 0.0; // the .pat's pitch, for its groups
    double density_;
    NodeGrouping grouping_;
    std::function<bool()> stopRequested_;
    std::array<std::optional<FieldGrid>, 2> grids_; // without, with the finger
    std::vector<int> groupOfNode_;
    std::optional<PotentialSolver> solver_;
    bool solverWithFinger_ = false;
};

// A solve with the finger grounded turned into the finger model's
// (finger_model.h): its charges plus the finger's potential under the model
// times the finger's own column (the charges with the finger at 1 V), on the
// conductors and on the groups alike. fingerConductor: the finger's number
// in the geometry (a .pat's FingerConductor).
MeshCharges UnderFingerModel(const FingerModel& model, MeshCharges grounded,
    const MeshCharges& fingerColumn, int fingerConductor = FingerConductor);
