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

} // namespace
