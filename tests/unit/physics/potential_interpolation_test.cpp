// A potential carried from a coarse mesh to a finer one over the same box:
// the nodes the meshes share keep their values, a linear potential is
// carried exactly between the coarse mesh's nodes, and between the outer
// nodes and the walls the blend runs down to the walls' 0 V.
#include "physics/potential_interpolation.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A stretched axis from 0 to 12 mm with its walls.
std::vector<double> CoarseAxis()
{
    return { 0.0, 1.0, 2.5, 4.5, 7.5, 12.0 };
}

// The coarse axis with a node halfway in every interval.
std::vector<double> FineAxis()
{
    const std::vector<double> coarse = CoarseAxis();
    std::vector<double> fine { coarse.front() };
    for (std::size_t n = 1; n < coarse.size(); ++n) {
        fine.push_back(0.5 * (coarse[n - 1] + coarse[n]));
        fine.push_back(coarse[n]);
    }
    return fine;
}

double Linear(double x, double y, double z)
{
    return 1.0 + 0.5 * x - 0.2 * y + 0.3 * z;
}

struct Meshes {
    FieldGrid coarse { CoarseAxis(), CoarseAxis(), CoarseAxis() };
    FieldGrid fine { FineAxis(), FineAxis(), FineAxis() };
    std::vector<double> potential; // Linear at the coarse nodes
    std::vector<double> carried;

    Meshes()
    {
        potential.resize(coarse.NodeCount());
        for (int k = 0; k < coarse.nz; ++k)
            for (int j = 0; j < coarse.ny; ++j)
                for (int i = 0; i < coarse.nx; ++i)
                    potential[coarse.Index(i, j, k)]
                        = Linear(At(coarse.x, i), At(coarse.y, j), At(coarse.z, k));
        carried = InterpolatePotential(coarse, potential, fine);
    }
    static double At(const std::vector<double>& axis, int node)
    {
        return axis[static_cast<std::size_t>(node) + 1];
    }
};

TEST(PotentialInterpolation, KeepsSharedNodesAndCarriesALinearPotentialExactly)
{
    const Meshes m;
    ASSERT_EQ(m.carried.size(), m.fine.NodeCount());
    // Fine node 2n + 1 is coarse node n; fine nodes 1 to 2 nx - 1 lie
    // between the coarse mesh's outer nodes.
    for (int k = 1; k < m.fine.nz - 1; ++k)
        for (int j = 1; j < m.fine.ny - 1; ++j)
            for (int i = 1; i < m.fine.nx - 1; ++i) {
                const double x = Meshes::At(m.fine.x, i), y = Meshes::At(m.fine.y, j),
                             z = Meshes::At(m.fine.z, k);
                EXPECT_NEAR(m.carried[m.fine.Index(i, j, k)], Linear(x, y, z), 1e-12)
                    << i << "," << j << "," << k;
            }
    EXPECT_EQ(m.carried[m.fine.Index(3, 5, 7)], m.potential[m.coarse.Index(1, 2, 3)]);
}

TEST(PotentialInterpolation, RunsDownToTheWallsZero)
{
    const Meshes m;
    // Fine node 0 lies halfway between the low wall and coarse node 0; the
    // last fine node halfway between the last coarse node and the high wall.
    const int last = m.fine.nx - 1;
    EXPECT_DOUBLE_EQ(m.carried[m.fine.Index(0, 3, 5)], 0.5 * m.potential[m.coarse.Index(0, 1, 2)]);
    EXPECT_DOUBLE_EQ(
        m.carried[m.fine.Index(last, 3, 5)], 0.5 * m.potential[m.coarse.Index(3, 1, 2)]);
    EXPECT_DOUBLE_EQ(
        m.carried[m.fine.Index(0, 0, 0)], 0.125 * m.potential[m.coarse.Index(0, 0, 0)]);
}

// A point's sample: a node's own value to the bit at a node, and between
// the nodes a linear potential with its gradient, which the blend holds
// exactly (to rounding).
TEST(PotentialSample, IsTheNodesValueAtANodeAndALinearPotentialBetween)
{
    const Meshes m;
    for (int k = 0; k < m.coarse.nz; ++k)
        for (int j = 0; j < m.coarse.ny; ++j)
            for (int i = 0; i < m.coarse.nx; ++i) {
                const PotentialSample at = SamplePotential(m.coarse, m.potential,
                    { Meshes::At(m.coarse.x, i), Meshes::At(m.coarse.y, j),
                        Meshes::At(m.coarse.z, k) });
                EXPECT_EQ(at.value, m.potential[m.coarse.Index(i, j, k)]) << i << j << k;
            }
    struct Point {
        double x, y, z;
    };
    for (const Point p : { Point { 1.3, 2.0, 5.9 }, Point { 2.5, 2.5, 2.5 },
             Point { 4.4, 1.7, 3.1 }, Point { 7.4999, 1.0001, 6.0 } }) {
        const PotentialSample at = SamplePotential(m.coarse, m.potential, { p.x, p.y, p.z });
        EXPECT_NEAR(at.value, Linear(p.x, p.y, p.z), 1e-12);
        EXPECT_NEAR(at.gradient[0], 0.5, 1e-12);
        EXPECT_NEAR(at.gradient[1], -0.2, 1e-12);
        EXPECT_NEAR(at.gradient[2], 0.3, 1e-12);
    }
}

// Beyond the outer nodes the blend runs down to the walls' 0 V, as when a
// potential is carried; its slope there is the node's value over the gap.
TEST(PotentialSample, RunsDownToTheWallsZero)
{
    const Meshes m;
    // Halfway between the low x wall (0 mm) and node 0 (1 mm).
    const PotentialSample at = SamplePotential(m.coarse, m.potential, { 0.5, 2.5, 4.5 });
    const double node = m.potential[m.coarse.Index(0, 1, 2)];
    EXPECT_DOUBLE_EQ(at.value, 0.5 * node);
    EXPECT_DOUBLE_EQ(at.gradient[0], node / 1.0);
}

} // namespace
