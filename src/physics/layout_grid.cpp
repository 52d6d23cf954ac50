#include "physics/layout_grid.h"

#include <algorithm>
#include <cmath>

namespace {

double Spacing(const StackUp& s)
{
    return s.pitchMm / s.refinement;
}

// Free nodes beside the layout: the wall stands half a step beyond the last
// one, so it lies as close to the margin as the grid allows.
double SideMarginNodes(const StackUp& s)
{
    return std::max(0.0, std::round(s.marginMm / Spacing(s) - 0.5));
}

// Steps from the layout plane to the bottom and the top wall.
double StepsDown(const StackUp& s)
{
    return std::max(1.0, std::round((s.substrate.thicknessMm + s.marginMm) / Spacing(s)));
}
double StepsUp(const StackUp& s)
{
    return std::max(1.0, std::round((s.cover.thicknessMm + s.marginMm) / Spacing(s)));
}

double Overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Mean relative permittivity of the stack between heights z0 and z1: layers
// that share a voxel are weighted by the thickness each fills.
double MeanPermittivity(const StackUp& s, double z0, double z1)
{
    const double substrate = Overlap(z0, z1, -s.substrate.thicknessMm, 0.0);
    const double cover = Overlap(z0, z1, 0.0, s.cover.thicknessMm);
    const double air = (z1 - z0) - substrate - cover;
    return (substrate * s.substrate.relativePermittivity + cover * s.cover.relativePermittivity
               + air)
        / (z1 - z0);
}

} // namespace

double LayoutNodeCount(const StackUp& s)
{
    const double r = s.refinement;
    const double m = SideMarginNodes(s);
    return (GridColumns * r + 2 * m) * (VisibleRows * r + 2 * m) * (StepsDown(s) + StepsUp(s) - 1);
}

GridExtent LayoutGridExtent(const StackUp& s)
{
    GridExtent e;
    e.spacingMm = Spacing(s);
    e.marginNodes = static_cast<int>(SideMarginNodes(s));
    e.nx = GridColumns * s.refinement + 2 * e.marginNodes;
    e.ny = VisibleRows * s.refinement + 2 * e.marginNodes;
    const int down = static_cast<int>(StepsDown(s));
    e.nz = down + static_cast<int>(StepsUp(s)) - 1;
    e.planeK = down - 1;
    // The finger stands on the cover: its lowest node is the first one at or
    // above the cover's top.
    e.fingerK = e.planeK + static_cast<int>(std::ceil(s.cover.thicknessMm / e.spacingMm - 1e-9));
    return e;
}

FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& s, bool withFinger)
{
    const GridExtent e = LayoutGridExtent(s);
    FieldGrid grid(e.nx, e.ny, e.nz, e.spacingMm);
    for (int layer = 0; layer <= e.nz; ++layer) {
        const double top = (layer - e.planeK) * e.spacingMm;
        grid.layerPermittivity[static_cast<std::size_t>(layer)]
            = MeanPermittivity(s, top - e.spacingMm, top);
    }
    const int r = s.refinement;
    for (int column = 0; column < GridColumns; ++column) {
        for (int row = 0; row < VisibleRows; ++row) {
            const CellKind kind = pattern.At(column, row);
            int kFirst = e.planeK;
            int kLast = e.planeK;
            if (kind == Finger) {
                if (!withFinger)
                    continue;
                kFirst = e.fingerK;
                kLast = e.nz - 1;
            } else if (kind != Cin && kind != Cdrv && kind != GND) {
                continue;
            }
            // Cell kinds 1-4 are conductors 0-3.
            const auto label = static_cast<std::int8_t>(kind - 1);
            for (int k = kFirst; k <= kLast; ++k)
                for (int b = 0; b < r; ++b)
                    for (int a = 0; a < r; ++a)
                        grid.conductor[grid.Index(
                            e.marginNodes + column * r + a, e.marginNodes + row * r + b, k)]
                            = label;
        }
    }
    return grid;
}
