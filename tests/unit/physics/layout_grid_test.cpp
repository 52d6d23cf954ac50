#include "physics/graded_axis.h"
#include "physics/layout_grid.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Searches the interior nodes alone, so a coordinate that lies on a wall does not count. A failed
// search returns the end of the searched range, axis.end() - 1, and not axis.end(). The comparison
// is exact: a node that is off by a rounding error is not found.
bool HasNodeAt(const std::vector<double>& axis, double coordinate)
{
    return std::find(axis.begin() + 1, axis.end() - 1, coordinate) != axis.end() - 1;
}

PatternGridData TwoElectrodesAndAFinger()
{
    // Cin fills columns 30 to 32 and Cdrv 34 to 36, both in rows 20 to 25, so their edges lie at
    // columns 30, 33, 34, 37 and rows 20, 26. The finger in the gap column 33 shares its column
    // edges with them and adds the row edges 10 and 11.
    PatternGridData pattern;
    for (int row = 20; row < 26; ++row) {
        for (int column = 30; column < 33; ++column)
            pattern.At(column, row) = Cin;
        for (int column = 34; column < 37; ++column)
            pattern.At(column, row) = Cdrv;
    }
    pattern.At(33, 10) = Finger;
    return pattern;
}

TEST(LayoutMesh, WallsStandTheMarginAwayAndEdgesAndLayersLieOnNodePlanes)
{
    const StackUp s;
    const LayoutMesh mesh = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, 1.0);
    // Pattern coordinates start at 0, so the near wall is at minus the margin. Heights are
    // measured from the electrode plane at z = 0, with the substrate below it and the cover above.
    EXPECT_EQ(mesh.x.front(), -s.marginMm);
    EXPECT_EQ(mesh.x.back(), GridColumns * s.pitchMm + s.marginMm);
    EXPECT_EQ(mesh.y.back(), VisibleRows * s.pitchMm + s.marginMm);
    EXPECT_EQ(mesh.z.front(), -(s.substrate.thicknessMm + s.marginMm));
    EXPECT_EQ(mesh.z.back(), s.cover.thicknessMm + s.marginMm);
    for (int edge : { 30, 33, 34, 37 })
        EXPECT_TRUE(HasNodeAt(mesh.x, edge * s.pitchMm)) << "column edge " << edge;
    for (int edge : { 10, 11, 20, 26 })
        EXPECT_TRUE(HasNodeAt(mesh.y, edge * s.pitchMm)) << "row edge " << edge;
    EXPECT_TRUE(HasNodeAt(mesh.z, -s.substrate.thicknessMm));
    EXPECT_EQ(mesh.z[static_cast<std::size_t>(mesh.planeK) + 1], 0.0);
    EXPECT_EQ(mesh.z[static_cast<std::size_t>(mesh.fingerK) + 1], s.cover.thicknessMm);
}

// Fine steps at the edges and planes, growing by at most the mesh's ratio
// toward the walls, with the slack of whole interval counts: a segment's
// count is rounded up to a multiple of 1 / MeshFamilyUnit, which can shrink
// its steps by that factor beside a neighbour's. The
// step grows from the fine step right at an edge, so the first interval
// beside it is at most one growth beyond the fine step.
TEST(LayoutMesh, StepsAreFineNearEdgesAndGrowGradually)
{
    const StackUp s;
    const double firstStep = FineStepPitches * s.pitchMm * MeshGrowth * 1.0001;
    const LayoutMesh mesh = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, 1.0);
    for (const auto* axis : { &mesh.x, &mesh.y, &mesh.z }) {
        double smallest = 1e9;
        for (std::size_t n = 1; n < axis->size(); ++n) {
            const double step = (*axis)[n] - (*axis)[n - 1];
            smallest = std::min(smallest, step);
            ASSERT_GT(step, 0.0);
            if (n >= 2) {
                const double before = (*axis)[n - 1] - (*axis)[n - 2];
                EXPECT_LE(
                    std::max(step, before) / std::min(step, before), MeshGrowth / MeshFamilyUnit)
                    << "at " << (*axis)[n];
            }
        }
        EXPECT_LE(smallest, firstStep);
    }
    // Fine near the electrode plane, coarse near the walls.
    const auto k = static_cast<std::size_t>(mesh.planeK) + 1;
    EXPECT_LE(mesh.z[k + 1] - mesh.z[k], firstStep);
    EXPECT_GT(mesh.z.back() - mesh.z[mesh.z.size() - 2], 4 * FineStepPitches * s.pitchMm);
}

// The error estimate's extrapolation takes the two meshes' steps to differ
// by exactly their ratio: every level, and the coarser mesh of the
// estimate, split each interval of the coarser one into the same number.
TEST(LayoutMesh, EachMeshSplitsEveryIntervalOfTheCoarserOnes)
{
    StackUp s;
    const std::pair<double, double> nested[]
        = { { 0.5, 1.0 }, { 1.0, 2.0 }, { 1.0, 3.0 }, { 0.5, 2.0 }, { 1.5, 3.0 } };
    for (const auto& [coarseDensity, fineDensity] : nested) {
        const LayoutMesh coarseMesh = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, coarseDensity);
        const LayoutMesh fineMesh = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, fineDensity);
        const auto split = static_cast<std::size_t>(fineDensity / coarseDensity);
        for (const auto& [coarse, fine] : { std::pair { &coarseMesh.x, &fineMesh.x },
                 { &coarseMesh.y, &fineMesh.y }, { &coarseMesh.z, &fineMesh.z } }) {
            ASSERT_EQ(fine->size() - 1, split * (coarse->size() - 1))
                << coarseDensity << " in " << fineDensity;
            for (std::size_t n = 0; n < coarse->size(); ++n)
                EXPECT_NEAR((*fine)[n * split], (*coarse)[n], 1e-9)
                    << coarseDensity << " in " << fineDensity << ", node " << n;
        }
    }
    // The coarser mesh keeps every edge and interface.
    const LayoutMesh one = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, 1.0);
    const LayoutMesh half = BuildLayoutMesh(TwoElectrodesAndAFinger(), s, 0.5);
    EXPECT_LT(half.NodeCount() * 4, one.NodeCount());
    EXPECT_TRUE(HasNodeAt(half.x, 33 * s.pitchMm));
    EXPECT_EQ(half.z[static_cast<std::size_t>(half.fingerK) + 1], s.cover.thicknessMm);
}

struct LayerCase {
    const char* name;
    double low, high; // a height range inside one layer, mm
    double permittivity;
};

void PrintTo(const LayerCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutLayers : public testing::TestWithParam<LayerCase> { };

// Every interface lies on a node plane, so each voxel layer is one material.
TEST_P(LayoutLayers, VoxelPermittivityFollowsTheStack)
{
    // The expected permittivities and the substrate's 1.6 mm are StackUp's defaults, so changing a
    // default means changing the cases too. The empty pattern suffices, as layers come from the
    // stack-up.
    const LayerCase& c = GetParam();
    StackUp s;
    s.cover.thicknessMm = 1.1; // not a multiple of any step
    const FieldGrid grid = BuildLayoutGrid(PatternGridData {}, s, false, 1.0);
    // Counts the voxel layers compared, so that a range which contains none fails instead of
    // passing unnoticed.
    int checked = 0;
    for (std::size_t l = 0; l + 1 < grid.z.size(); ++l) {
        if (grid.z[l] >= c.low && grid.z[l + 1] <= c.high) {
            EXPECT_NEAR(grid.layerPermittivity[l], c.permittivity, 1e-12) << grid.z[l];
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Stack, LayoutLayers,
    testing::Values(LayerCase { "substrate", -1.6, 0.0, 4.4 }, LayerCase { "cover", 0.0, 1.1, 3.0 },
        LayerCase { "air_above_cover", 1.1, 20.0, 1.0 },
        LayerCase { "air_below_substrate", -20.0, -1.6, 1.0 }),
    [](const auto& test) { return std::string(test.param.name); });

// A conductor covers its cells' closed extent: the nodes on its edges are
// its own, so it has its true size. Where two conductors' cells touch, the
// nodes between them belong to neither.
TEST(LayoutGrid, ConductorsCoverTheirCellsEdgesIncluded)
{
    PatternGridData pattern;
    pattern.At(3, 5) = Cin;
    pattern.At(4, 5) = Cdrv; // touching, yet never sharing a node
    pattern.At(10, 10) = GND;
    pattern.At(20, 70) = Cin; // below the visible rows: not solved
    pattern.At(30, 30) = 9; // unknown values are empty
    StackUp s;
    s.marginMm = 2.0;
    const LayoutMesh mesh = BuildLayoutMesh(pattern, s, 1.0);
    const FieldGrid grid = BuildLayoutGrid(pattern, s, true, 1.0);
    std::size_t counted = 0;
    for (int j = 0; j < grid.ny; ++j) {
        for (int i = 0; i < grid.nx; ++i) {
            // Back from millimetres to cell units, so that a cell's edges are whole numbers:
            // column 3 spans x from 3 to 4.
            const double x = grid.x[static_cast<std::size_t>(i) + 1] / s.pitchMm;
            const double y = grid.y[static_cast<std::size_t>(j) + 1] / s.pitchMm;
            const auto inside = [&](int column, int row) {
                return x >= column && x <= column + 1 && y >= row && y <= row + 1;
            };
            // A node at x = 4, y = 5.5 is inside both touching cells, so neither of the first two
            // branches takes it and it stays free. The cells at row 70 and with value 9 have no
            // branch here, so a conductor node from either of them fails the test.
            int expected = FreeNode;
            if (inside(3, 5) && !inside(4, 5))
                expected = CinConductor;
            else if (inside(4, 5) && !inside(3, 5))
                expected = CdrvConductor;
            else if (inside(10, 10))
                expected = GndConductor;
            EXPECT_EQ(grid.conductor[grid.Index(i, j, mesh.planeK)], expected)
                << "at " << x << ", " << y;
            counted += expected != FreeNode;
        }
    }
    EXPECT_GT(counted, 3u * 4u);
    // Counts over all planes, whereas counted covers the electrode plane alone. Equal totals show
    // that the electrodes are one node plane thick and that asking for a finger adds nothing when
    // the pattern draws none.
    std::size_t conductorNodes = 0;
    for (std::int8_t c : grid.conductor)
        conductorNodes += c != FreeNode;
    EXPECT_EQ(conductorNodes, counted);
}

class FingerOnCover : public testing::TestWithParam<double> { };

// The finger stands on the cover's top face whatever its thickness.
TEST_P(FingerOnCover, FingerIsAColumnFromTheCoverToTheTopOnlyWhenAsked)
{
    PatternGridData pattern;
    pattern.At(7, 9) = Finger;
    StackUp s;
    s.marginMm = 2.0;
    s.cover.thicknessMm = GetParam();
    const LayoutMesh mesh = BuildLayoutMesh(pattern, s, 1.0);
    EXPECT_EQ(mesh.z[static_cast<std::size_t>(mesh.fingerK) + 1], s.cover.thicknessMm);
    const FieldGrid touched = BuildLayoutGrid(pattern, s, true, 1.0);
    const FieldGrid untouched = BuildLayoutGrid(pattern, s, false, 1.0);
    // A node in the middle of the finger's cell.
    const auto middle = [](const std::vector<double>& axis, double at) {
        // Both best and the result are interior indices, hence the + 1 on reading the axis and the
        // - 1 on storing n. The walls are skipped, and on a tie the lower node stays.
        int best = 0;
        for (std::size_t n = 1; n + 1 < axis.size(); ++n)
            if (std::abs(axis[n] - at) < std::abs(axis[static_cast<std::size_t>(best) + 1] - at))
                best = static_cast<int>(n) - 1;
        return best;
    };
    const int i = middle(touched.x, 7.5 * s.pitchMm);
    const int j = middle(touched.y, 9.5 * s.pitchMm);
    for (int k = 0; k < touched.nz; ++k) {
        // The finger fills every node plane from the cover's top upwards, through the last
        // interior one. The conversions to int give both branches one plain type that prints as a
        // number.
        const int expected = k >= mesh.fingerK ? int { FingerConductor } : int { FreeNode };
        EXPECT_EQ(touched.conductor[touched.Index(i, j, k)], expected) << "k = " << k;
        EXPECT_EQ(untouched.conductor[untouched.Index(i, j, k)], FreeNode);
    }
}

// Thicknesses on both sides of 1 mm, among them the odd 1.23, check that the finger's plane moves
// with the cover and is not rounded to a fixed step.
INSTANTIATE_TEST_SUITE_P(Covers, FingerOnCover, testing::Values(0.9, 1.0, 1.1, 1.23));

} // namespace
