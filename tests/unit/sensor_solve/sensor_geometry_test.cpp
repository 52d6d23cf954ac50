// The grid of a sensor: where copper, finger and dielectric land on the
// mesh, and the links its curved outlines cross.
#include "sensor_solve/sensor_geometry.h"
#include "sensor_text.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace quorvane::sensor;

constexpr const char* Stack = R"(
margin_mm = 5
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 0.1, er = 3.0 }, { thickness_mm = 2.0, er = 7.0 } ]
)";

bool HasPlane(const std::vector<double>& axis, double at)
{
    return std::any_of(
        axis.begin(), axis.end(), [&](double v) { return std::abs(v - at) < 1e-12; });
}

int IndexOf(const std::vector<double>& axis, double at)
{
    for (std::size_t n = 0; n < axis.size(); ++n)
        if (std::abs(axis[n] - at) < 1e-12)
            return static_cast<int>(n) - 1;
    return -1;
}

TEST(SensorGrid, StraightEdgesCoverInterfacesAndCopperPlanesAreNodePlanes)
{
    const Sensor sensor = SensorOf(std::string(Stack) + R"(
[[electrode]]
name = "A"
role = "sense"
shapes = [ { rect = { from = [-3, -2], to = [3, 2] } } ]
[[electrode]]
name = "G"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-6, -6], to = [6.25, 6] } } ]
)");
    const SensorGeometry geometry(sensor);
    const LayoutMesh mesh = geometry.Mesh(1.0);
    for (double x : { -3.0, 3.0, -6.0, 6.25 })
        EXPECT_TRUE(HasPlane(mesh.x, x)) << x;
    for (double y : { -2.0, 2.0, -6.0, 6.0 })
        EXPECT_TRUE(HasPlane(mesh.y, y)) << y;
    for (double z : { -1.6, 0.0, 0.1, 2.1 })
        EXPECT_TRUE(HasPlane(mesh.z, z)) << z;
    // Walls the margin beyond the copper and the stack.
    EXPECT_DOUBLE_EQ(mesh.x.front(), -11.0);
    EXPECT_DOUBLE_EQ(mesh.x.back(), 11.25);
    EXPECT_DOUBLE_EQ(mesh.z.front(), -6.6);
    EXPECT_DOUBLE_EQ(mesh.z.back(), 7.1);

    const FieldGrid grid = geometry.Grid(false, 1.0);
    const int top = IndexOf(grid.z, 0.0), bottom = IndexOf(grid.z, -1.6);
    struct NodeCase {
        double x, y;
        int k;
        std::int8_t conductor;
    };
    // Nodes on the edges and corners belong to the copper: it has its true
    // size; every conductor sits on its own layer only.
    for (const NodeCase c : { NodeCase { -3, -2, top, 0 }, NodeCase { 3, 2, top, 0 },
             NodeCase { -3, 2, top, 0 }, NodeCase { 3, 6, top, FreeNode },
             NodeCase { 6.25, 6, top, FreeNode }, NodeCase { 6.25, 6, bottom, 1 },
             NodeCase { -3, -2, bottom, 1 }, NodeCase { -3, -2, top + 1, FreeNode } }) {
        const int i = IndexOf(grid.x, c.x), j = IndexOf(grid.y, c.y);
        ASSERT_GE(i, 0);
        ASSERT_GE(j, 0);
        EXPECT_EQ(grid.conductor[grid.Index(i, j, c.k)], c.conductor) << c.x << ", " << c.y;
    }
    // Straight edges on node planes leave every link as it is.
    EXPECT_TRUE(grid.plusXScale.empty());
    // The permittivity of each cell layer is its material's.
    EXPECT_DOUBLE_EQ(grid.layerPermittivity[static_cast<std::size_t>(top)], 4.4);
    EXPECT_DOUBLE_EQ(grid.layerPermittivity[static_cast<std::size_t>(top) + 1], 3.0);
    EXPECT_DOUBLE_EQ(grid.layerPermittivity[static_cast<std::size_t>(IndexOf(grid.z, 2.1))], 7.0);
    EXPECT_DOUBLE_EQ(grid.layerPermittivity.back(), 1.0);
}

TEST(SensorGrid, TheFingerIsAColumnOverItsDiscFromItsHoverHeightToTheTopWall)
{
    const Sensor sensor = SensorOf(std::string(Stack) + R"(
[[electrode]]
name = "A"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
[finger]
diameter_mm = 8
at = [1, 0]
hover_mm = 1
)");
    const SensorGeometry geometry(sensor);
    ASSERT_TRUE(geometry.HasFinger());
    const FieldGrid without = geometry.Grid(false, 1.0), with = geometry.Grid(true, 1.0);
    ASSERT_EQ(without.NodeCount(), with.NodeCount());
    const LayoutMesh mesh = geometry.Mesh(1.0);
    EXPECT_DOUBLE_EQ(mesh.z[static_cast<std::size_t>(mesh.fingerK) + 1], 3.1);
    const std::int8_t finger = static_cast<std::int8_t>(geometry.FingerConductorNumber());
    for (int k = 0; k < with.nz; ++k)
        for (int j = 0; j < with.ny; ++j)
            for (int i = 0; i < with.nx; ++i) {
                const double dx = with.x[static_cast<std::size_t>(i) + 1] - 1.0,
                             dy = with.y[static_cast<std::size_t>(j) + 1];
                const bool inColumn = k >= mesh.fingerK && dx * dx + dy * dy <= 16.0;
                ASSERT_EQ(with.conductor[with.Index(i, j, k)] == finger, inColumn)
                    << i << " " << j << " " << k;
                ASSERT_NE(without.conductor[without.Index(i, j, k)], finger);
            }
}

// A link from a disc's node out to a free node is raised by 1 / the share
// of it off the copper: the potential reaches the true outline.
TEST(SensorGrid, LinksAcrossACurvedOutlineAreRaisedByTheShareOffTheCopper)
{
    const Sensor sensor = SensorOf(std::string(Stack) + R"(
[[electrode]]
name = "A"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
)");
    const SensorGeometry geometry(sensor);
    const FieldGrid grid = geometry.Grid(false, 1.0);
    ASSERT_FALSE(grid.plusXScale.empty());
    const int k = IndexOf(grid.z, 0.0);
    int checked = 0;
    for (int j = 0; j < grid.ny; ++j)
        for (int i = 0; i + 1 < grid.nx; ++i) {
            const std::size_t n = grid.Index(i, j, k), m = grid.Index(i + 1, j, k);
            if ((grid.conductor[n] == 0) == (grid.conductor[m] == 0))
                continue;
            const double y = grid.y[static_cast<std::size_t>(j) + 1];
            const double x0 = grid.x[static_cast<std::size_t>(i) + 1];
            const double x1 = grid.x[static_cast<std::size_t>(i) + 2];
            const double crossing = (x0 < 0 ? -1 : 1) * std::sqrt(25.0 - y * y);
            const double free = grid.conductor[n] == 0 ? x1 - crossing : crossing - x0;
            const double share = free / (x1 - x0);
            if (share < 0.06)
                continue; // held at the least share
            // The outline is the circle's chords, within 1e-4 mm of it
            // across: along x that is 1e-4 mm over the normal's x share.
            const double across = 1.5e-4 * 5.0 / std::abs(crossing);
            EXPECT_NEAR(1.0 / grid.plusXScale[n], share, across / (x1 - x0)) << x0 << " " << y;
            ++checked;
        }
    EXPECT_GT(checked, 40);
}

} // namespace
