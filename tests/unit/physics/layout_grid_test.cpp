#include "physics/layout_grid.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutGrid, DefaultStackUpExtent)
{
    const GridExtent e = LayoutGridExtent(StackUp {});
    EXPECT_EQ(e.spacingMm, 0.25 * 2.0);
    // 10 mm margin at 0.5 mm: 20 free nodes, the wall half a step beyond.
    EXPECT_EQ(e.marginNodes, 20);
    EXPECT_EQ(e.nx, 80 + 40);
    EXPECT_EQ(e.ny, 64 + 40);
    // 11.6 mm down (23 steps) and 11 mm up (22 steps) to the walls.
    EXPECT_EQ(e.planeK, 22);
    EXPECT_EQ(e.nz, 23 + 22 - 1);
    EXPECT_EQ(e.fingerK, 22 + 2);
    EXPECT_EQ(LayoutNodeCount(StackUp {}), 120.0 * 104.0 * 44.0);
}

struct LayerCase {
    const char* name;
    int refinement;
    int layerAbovePlane; // voxel layer index relative to the plane's
    double permittivity;
};

void PrintTo(const LayerCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutLayers : public testing::TestWithParam<LayerCase> { };

// Layer planeK + n spans heights ((n - 1) h, n h). A voxel that straddles
// an interface takes the thickness-weighted mean.
TEST_P(LayoutLayers, VoxelPermittivityFollowsTheStack)
{
    const LayerCase& c = GetParam();
    StackUp s;
    s.refinement = c.refinement;
    s.marginMm = 2.0;
    const GridExtent e = LayoutGridExtent(s);
    const FieldGrid grid = BuildLayoutGrid(PatternGridData {}, s, false);
    EXPECT_NEAR(grid.layerPermittivity[static_cast<std::size_t>(e.planeK + c.layerAbovePlane)],
        c.permittivity, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Stack, LayoutLayers,
    testing::Values(LayerCase { "substrate_below_plane", 1, 0, 4.4 },
        LayerCase { "cover_above_plane", 1, 1, 3.0 }, LayerCase { "cover_top_layer", 1, 2, 3.0 },
        LayerCase { "air_above_cover", 1, 3, 1.0 },
        // 1.6 mm of substrate at 0.5 mm: (-2.0, -1.5) holds 0.1 mm of it.
        LayerCase { "substrate_straddles_air", 1, -3, (0.1 * 4.4 + 0.4) / 0.5 },
        LayerCase { "air_below_substrate", 1, -4, 1.0 },
        LayerCase { "fine_substrate_edge", 2, -6, (0.1 * 4.4 + 0.15) / 0.25 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutGrid, EachCellBecomesItsOwnBlockOfNodes)
{
    PatternGridData pattern;
    pattern.At(3, 5) = Cin;
    pattern.At(4, 5) = Cdrv; // touching, yet never sharing a node
    pattern.At(10, 10) = GND;
    pattern.At(20, 70) = Cin; // below the visible rows: not solved
    pattern.At(30, 30) = 9; // unknown values are empty
    StackUp s;
    s.refinement = 2;
    s.marginMm = 2.0;
    const GridExtent e = LayoutGridExtent(s);
    const FieldGrid grid = BuildLayoutGrid(pattern, s, true);
    const auto at = [&](int column, int row, int a, int b) {
        return grid.conductor[grid.Index(
            e.marginNodes + column * 2 + a, e.marginNodes + row * 2 + b, e.planeK)];
    };
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            EXPECT_EQ(at(3, 5, a, b), CinConductor);
            EXPECT_EQ(at(4, 5, a, b), CdrvConductor);
            EXPECT_EQ(at(10, 10, a, b), GndConductor);
            EXPECT_EQ(at(30, 30, a, b), FreeNode);
            EXPECT_EQ(at(2, 5, a, b), FreeNode);
        }
    }
    std::size_t conductorNodes = 0;
    for (std::int8_t c : grid.conductor)
        conductorNodes += c != FreeNode;
    EXPECT_EQ(conductorNodes, 3u * 4u);
}

TEST(LayoutGrid, FingerIsAColumnFromTheCoverToTheTopOnlyWhenAsked)
{
    PatternGridData pattern;
    pattern.At(7, 9) = Finger;
    StackUp s;
    s.marginMm = 2.0;
    const GridExtent e = LayoutGridExtent(s);
    const int i = e.marginNodes + 7;
    const int j = e.marginNodes + 9;
    const FieldGrid touched = BuildLayoutGrid(pattern, s, true);
    const FieldGrid untouched = BuildLayoutGrid(pattern, s, false);
    for (int k = 0; k < e.nz; ++k) {
        const int expected = k >= e.fingerK ? int { FingerConductor } : int { FreeNode };
        EXPECT_EQ(touched.conductor[touched.Index(i, j, k)], expected) << "k = " << k;
        EXPECT_EQ(untouched.conductor[untouched.Index(i, j, k)], FreeNode);
    }
    // The finger rests on the cover's top face.
    EXPECT_EQ((e.fingerK - e.planeK) * e.spacingMm, s.cover.thicknessMm);
}

} // namespace
