/*
 * Builds the grid or only its mesh from the same layout, stack-up and finger cells, at the
 * caller's density.
 */
#include "physics/solve_geometry.h"

FieldGrid PatternGeometry::Grid(bool withFinger, double density) const
{
    return BuildLayoutGrid(
        placement_.layout, stackUp_, withFinger, density, placement_.fingerCells);
}

LayoutMesh PatternGeometry::Mesh(double density) const
{
    return BuildLayoutMesh(placement_.layout, stackUp_, density, placement_.fingerCells);
}
