#include "physics/layout_grid.h"

#include "physics/graded_axis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool IsConductor(CellKind kind)
{
    return kind == Cin || kind == Cdrv || kind == GND || kind == Finger;
}

CellKind KindAt(const PatternGridData& pattern, int column, int row)
{
    if (column < 0 || row < 0 || column >= GridColumns || row >= VisibleRows)
        return 0;
    const CellKind kind = pattern.At(column, row);
    return IsConductor(kind) ? kind : CellKind { 0 };
}

// The conductor plan of one cell: the electrode kind in the layout plane
// (Finger cells are none) and whether the finger stands over it.
int CellPlan(const PatternGridData& layout, const PatternGridData& fingerCells, int column, int row)
{
    const CellKind kind = KindAt(layout, column, row);
    return (kind == Finger ? 0 : kind) + (KindAt(fingerCells, column, row) == Finger ? 8 : 0);
}

// Cell boundaries (in cells) where the plan changes along an axis: the
// electrode and finger edges. With the layout's own Finger cells as the
// finger this is where the layout's kind changes.
std::vector<int> Edges(
    const PatternGridData& layout, const PatternGridData& fingerCells, bool alongColumns)
{
    const int count = alongColumns ? GridColumns : VisibleRows;
    const int across = alongColumns ? VisibleRows : GridColumns;
    const auto plan = [&](int b, int a) {
        return alongColumns ? CellPlan(layout, fingerCells, b, a)
                            : CellPlan(layout, fingerCells, a, b);
    };
    std::vector<int> edges;
    for (int b = 0; b <= count; ++b) {
        for (int a = 0; a < across; ++a) {
            if (plan(b - 1, a) != plan(b, a)) {
                edges.push_back(b);
                break;
            }
        }
    }
    return edges;
}

std::vector<double> LateralAxis(
    const std::vector<int>& edges, int cells, const StackUp& s, double density)
{
    AxisPlan plan;
    plan.low = -s.marginMm;
    plan.high = cells * s.pitchMm + s.marginMm;
    for (int e : edges)
        plan.fine.push_back(e * s.pitchMm);
    // The layout's border keeps nodes over an empty layout.
    plan.fixed = plan.fine;
    plan.fixed.push_back(0.0);
    plan.fixed.push_back(cells * s.pitchMm);
    plan.fineStep = FineStepPitches * s.pitchMm;
    plan.growth = MeshGrowth;
    return GradedAxis(plan, density);
}

std::vector<double> VerticalAxis(const StackUp& s, double density)
{
    AxisPlan plan;
    plan.low = -(s.substrate.thicknessMm + s.marginMm);
    plan.high = s.cover.thicknessMm + s.marginMm;
    plan.fixed = { -s.substrate.thicknessMm, 0.0, s.cover.thicknessMm };
    plan.fine = { 0.0, s.cover.thicknessMm };
    plan.fineStep = FineStepPitches * s.pitchMm;
    plan.growth = MeshGrowth;
    return GradedAxis(plan, density);
}

int NodeIndexOf(const std::vector<double>& axis, double coordinate)
{
    const auto at = std::find(axis.begin(), axis.end(), coordinate);
    return static_cast<int>(at - axis.begin()) - 1;
}

double Overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Mean relative permittivity of the stack between heights z0 and z1 (one
// material whenever the interfaces lie on node planes).
double MeanPermittivity(const StackUp& s, double z0, double z1)
{
    const double substrate = Overlap(z0, z1, -s.substrate.thicknessMm, 0.0);
    const double cover = Overlap(z0, z1, 0.0, s.cover.thicknessMm);
    const double air = (z1 - z0) - substrate - cover;
    return (substrate * s.substrate.relativePermittivity + cover * s.cover.relativePermittivity
               + air)
        / (z1 - z0);
}

// The conductor a node of the layout plane (or, for the finger, above the
// cover) belongs to: the kind of the cells around it. A node where two
// different conductors' cells meet belongs to neither, so touching cells
// never short two conductors.
std::int8_t NodeConductor(const PatternGridData& pattern, std::pair<int, int> columns,
    std::pair<int, int> rows, bool finger)
{
    CellKind found = 0;
    for (int column : { columns.first, columns.second }) {
        for (int row : { rows.first, rows.second }) {
            const CellKind kind = KindAt(pattern, column, row);
            if (kind == 0 || (kind == Finger) != finger)
                continue;
            if (found != 0 && found != kind)
                return FreeNode;
            found = kind;
        }
    }
    // Cell kinds 1-4 are conductors 0-3.
    return found == 0 ? FreeNode : static_cast<std::int8_t>(found - 1);
}

} // namespace

std::pair<int, int> CellsAt(double coordinate, double pitch)
{
    const double cells = coordinate / pitch;
    const double boundary = std::round(cells);
    if (std::abs(cells - boundary) < 1e-9)
        return { static_cast<int>(boundary) - 1, static_cast<int>(boundary) };
    const int cell = static_cast<int>(std::floor(cells));
    return { cell, cell };
}

LayoutMesh BuildLayoutMesh(const PatternGridData& pattern, const StackUp& s, double density,
    const PatternGridData& fingerCells)
{
    LayoutMesh mesh;
    mesh.x = LateralAxis(Edges(pattern, fingerCells, true), GridColumns, s, density);
    mesh.y = LateralAxis(Edges(pattern, fingerCells, false), VisibleRows, s, density);
    mesh.z = VerticalAxis(s, density);
    mesh.planeK = NodeIndexOf(mesh.z, 0.0);
    mesh.fingerK = NodeIndexOf(mesh.z, s.cover.thicknessMm);
    return mesh;
}

LayoutMesh BuildLayoutMesh(const PatternGridData& pattern, const StackUp& s, double density)
{
    return BuildLayoutMesh(pattern, s, density, pattern);
}

FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& s, bool withFinger,
    double density, const PatternGridData& fingerCells)
{
    const LayoutMesh mesh = BuildLayoutMesh(pattern, s, density, fingerCells);
    FieldGrid grid(mesh.x, mesh.y, mesh.z);
    for (int layer = 0; layer <= grid.nz; ++layer) {
        const auto l = static_cast<std::size_t>(layer);
        grid.layerPermittivity[l] = MeanPermittivity(s, grid.z[l], grid.z[l + 1]);
    }
    for (int j = 0; j < grid.ny; ++j) {
        const auto rows = CellsAt(grid.y[static_cast<std::size_t>(j) + 1], s.pitchMm);
        for (int i = 0; i < grid.nx; ++i) {
            const auto columns = CellsAt(grid.x[static_cast<std::size_t>(i) + 1], s.pitchMm);
            grid.conductor[grid.Index(i, j, mesh.planeK)]
                = NodeConductor(pattern, columns, rows, false);
            if (!withFinger)
                continue;
            const std::int8_t finger = NodeConductor(fingerCells, columns, rows, true);
            if (finger != FreeNode)
                for (int k = mesh.fingerK; k < grid.nz; ++k)
                    grid.conductor[grid.Index(i, j, k)] = finger;
        }
    }
    return grid;
}

FieldGrid BuildLayoutGrid(
    const PatternGridData& pattern, const StackUp& s, bool withFinger, double density)
{
    return BuildLayoutGrid(pattern, s, withFinger, density, pattern);
}

FieldGrid BuildLayoutGrid(const PatternGridData& pattern, const StackUp& s, bool withFinger)
{
    return BuildLayoutGrid(pattern, s, withFinger, s.refinement);
}
