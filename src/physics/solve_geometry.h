#pragma once
// What a field solve is taken on, whoever describes the geometry (a .pat
// layout's cells, a sensor's shapes in millimetres): its grids at a mesh
// density, without and with the finger, on one mesh, and its conductors.
// MeshSolve (mesh_solve.h) and the level series (mesh_series.h) take any
// geometry through this.

#include "physics/field_grid.h"
#include "physics/finger_disc.h"
#include "physics/layout_grid.h"
#include "physics/stack_up.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class SolveGeometry {
public:
    virtual ~SolveGeometry() = default;

    // The grid at a density (1 = level 1's mesh; the level L mesh is
    // density L, its companions of the error estimate coarser). Both grids
    // of a density have the same mesh; without a finger they are the same.
    virtual FieldGrid Grid(bool withFinger, double density) const = 0;
    // The mesh's node planes at a density, as LayoutMesh holds them (the
    // walls at both ends): to judge memory and summarise the mesh without
    // making the grid.
    virtual LayoutMesh Mesh(double density) const = 0;
    // Conductor numbers 0 .. ConductorCount() - 1, the finger's among them
    // when there is one.
    virtual int ConductorCount() const = 0;
    virtual bool HasFinger() const = 0;
    virtual int FingerConductorNumber() const = 0;
};

// A .pat layout with its finger placed (finger_disc.h), meshed by
// layout_grid.h: conductors Cin, Cdrv, GND and the finger. The placement and
// the stack-up are kept by reference: they outlive the geometry.
class PatternGeometry final : public SolveGeometry {
public:
    PatternGeometry(const FingerPlacement& placement, const StackUp& stackUp)
        : placement_(placement)
        , stackUp_(stackUp)
    { }

    FieldGrid Grid(bool withFinger, double density) const override;
    LayoutMesh Mesh(double density) const override;
    int ConductorCount() const override { return LayoutConductorCount; }
    bool HasFinger() const override { return placement_.hasFinger; }
    int FingerConductorNumber() const override { return FingerConductor; }

    const FingerPlacement& Placement() const { return placement_; }
    const StackUp& Stack() const { return stackUp_; }

private:
    const FingerPlacement& placement_;
    const StackUp& stackUp_;
};
