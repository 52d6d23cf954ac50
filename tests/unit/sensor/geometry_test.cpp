#include "sensor/electrode_area.h"
#include "sensor/geometry.h"
#include "sensor/shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace quorvane::sensor;

namespace {

// The area of a shape's copper: each region's first outline less the
// outlines inside it, exact for shapes whose regions do not overlap.
double OutlineArea(const Shape& shape)
{
    double area = 0.0;
    for (const Region& region : Regions(shape)) {
        area += std::abs(SignedArea(region.front())) / 2.0;
        for (std::size_t hole = 1; hole < region.size(); ++hole)
            area -= std::abs(SignedArea(region[hole])) / 2.0;
    }
    return area;
}

} // namespace

TEST(SensorGeometry, CircleStaysWithinTheChordErrorOfTheTrueCircle)
{
    for (const double radius : { 0.01, 0.5, 5.0, 200.0 }) {
        const Polygon circle = CirclePolygon({ 1.0, -2.0 }, radius);
        ASSERT_GE(circle.size(), 8u);
        // The chord's middle is the farthest point from the circle.
        const Point a = circle[0];
        const Point b = circle[1];
        const double middle = std::hypot((a.x + b.x) / 2.0 - 1.0, (a.y + b.y) / 2.0 + 2.0);
        EXPECT_LE(radius - middle, ChordErrorMm * 1.000001) << radius;
        EXPECT_GT(SignedArea(circle), 0.0) << "counter-clockwise";
    }
}

struct AreaCase {
    const char* name;
    Shape shape;
    double area; // mm², closed form
};

class ShapeArea : public testing::TestWithParam<AreaCase> { };

TEST_P(ShapeArea, OutlinesEncloseTheClosedFormArea)
{
    const AreaCase& c = GetParam();
    EXPECT_NEAR(OutlineArea(c.shape), c.area, c.area * 1e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeArea,
    testing::Values(AreaCase { "rect", RectShape { { 3, 1 }, { -1, -1 } }, 8.0 },
        AreaCase { "disc", DiscShape { { 0, 0 }, 10.0 }, std::numbers::pi * 25.0 },
        AreaCase { "ring", RingShape { { 2, 2 }, 11.0, 13.0 }, std::numbers::pi*(42.25 - 30.25) },
        AreaCase { "triangle", PolygonShape { { { 0, 0 }, { 4, 0 }, { 0, 3 } }, {} }, 6.0 },
        AreaCase { "squareWithHole",
            PolygonShape { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } },
                { { { 1, 1 }, { 1, 2 }, { 2, 2 }, { 2, 1 } } } },
            15.0 },
        // One straight track: a rect and two half discs.
        AreaCase {
            "trace", TraceShape { { { 0, 0 }, { 10, 0 } }, 1.0 }, 10.0 + std::numbers::pi * 0.25 },
        // Lines 0.2 mm wide every 1 mm along x, centred on y = 0, 1, ... 10:
        // the first and last are halved by the box, a fifth of it in all.
        AreaCase { "hatch", HatchShape { { 0, 0 }, { 10, 10 }, 0.2, 1.0, 0.0 }, 20.0 },
        // Turned by 90°: the same strips along y.
        AreaCase { "hatch90", HatchShape { { 0, 0 }, { 10, 10 }, 0.2, 1.0, 90.0 }, 20.0 }),
    [](const testing::TestParamInfo<AreaCase>& test) { return std::string(test.param.name); });

TEST(SensorGeometry, ElectrodeIsItsShapesLessItsCutOuts)
{
    // A ground plane with a round cut-out and a strip of copper over it.
    Electrode ground;
    ground.shapes = { RectShape { { -10, -10 }, { 10, 10 } }, RectShape { { 20, 0 }, { 21, 1 } } };
    ground.cutOuts = { DiscShape { { 0, 0 }, 6.0 } };
    const ElectrodeArea area(ground);
    struct Probe {
        Point p;
        bool copper;
    };
    for (const Probe& probe : { Probe { { 0, 0 }, false }, Probe { { 2.9, 0 }, false },
             Probe { { 3.1, 0 }, true }, Probe { { -9.9, 9.9 }, true },
             Probe { { 10.1, 0 }, false }, Probe { { 20.5, 0.5 }, true } })
        EXPECT_EQ(area.Contains(probe.p), probe.copper) << probe.p.x << ", " << probe.p.y;
    EXPECT_EQ(area.Bounds(), (Box { { -10, -10 }, { 21, 10 } }));
}

TEST(SensorGeometry, RingHasAHole)
{
    Electrode electrode;
    electrode.shapes = { RingShape { { 0, 0 }, 11.0, 13.0 } };
    const ElectrodeArea ring(electrode);
    EXPECT_FALSE(ring.Contains({ 0, 0 }));
    EXPECT_FALSE(ring.Contains({ 5.4, 0 }));
    EXPECT_TRUE(ring.Contains({ 0, 6.0 }));
    EXPECT_FALSE(ring.Contains({ 0, 6.6 }));
}

TEST(SensorGeometry, SelfIntersectionIsFound)
{
    EXPECT_FALSE(SelfIntersects({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }));
    EXPECT_TRUE(SelfIntersects({ { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } })) << "a bow tie";
    EXPECT_TRUE(SelfIntersects({ { 0, 0 }, { 1, 0 }, { 0, 0 }, { 0, 1 } })) << "a repeated point";
}

TEST(SensorGeometry, SegmentsDistance)
{
    EXPECT_DOUBLE_EQ(SegmentsDistance({ 0, 0 }, { 2, 0 }, { 1, 0.5 }, { 1, 3 }), 0.5);
    EXPECT_DOUBLE_EQ(SegmentsDistance({ 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }), 0.0) << "crossing";
    EXPECT_DOUBLE_EQ(SegmentsDistance({ 0, 0 }, { 1, 0 }, { 4, 4 }, { 4, 8 }), 5.0);
}
