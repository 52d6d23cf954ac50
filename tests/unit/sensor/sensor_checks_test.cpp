/*
 * Measures the copper gap between pairs of electrodes, then runs the two whole-sensor checks that
 * depend on such distances. CheckSensor returns a fault with a line and a reason, the reason being
 * empty when nothing is wrong. NarrowGaps returns the pairs closer than a limit, sorted by
 * distance. Electrodes are built in code instead of parsed, so a test that expects a line number
 * must set it itself.
 */
#include "sensor/sensor_checks.h"

#include <gtest/gtest.h>

using namespace quorvane::sensor;

namespace {

// Layer and source line keep their defaults, which puts the electrode on the top layer.
Electrode Named(std::string name, Shape shape, std::vector<Shape> cutOuts = {})
{
    Electrode electrode;
    electrode.name = std::move(name);
    electrode.shapes = { std::move(shape) };
    electrode.cutOuts = std::move(cutOuts);
    return electrode;
}

} // namespace

// `gapMm` is 0 for touching, overlapping and enclosed copper alike. `name` becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct GapCase {
    const char* name;
    Electrode a;
    Electrode b;
    double gapMm;
};

class CopperGap : public testing::TestWithParam<GapCase> { };

TEST_P(CopperGap, IsTheDistanceBetweenTheCopperEdges)
{
    const GapCase& c = GetParam();
    // The tolerance leaves room for circles drawn as polygons.
    EXPECT_NEAR(CopperGapMm(c.a, c.b), c.gapMm, 2e-4) << c.name;
    EXPECT_NEAR(CopperGapMm(c.b, c.a), c.gapMm, 2e-4) << c.name << ", the other way round";
}

// Round cases follow from the radii: the ring starts at 5.5 and the button ends at 5, which leaves
// 0.5. In the last case the cut-out removes the plane from x = 8 on, so the gap to copper at x =
// 11 is 3, not the 1 that the uncut edge at x = 10 would give.
INSTANTIATE_TEST_SUITE_P(Pairs, CopperGap,
    testing::Values(GapCase { "rectsApart", Named("A", RectShape { { 0, 0 }, { 5, 5 } }),
                        Named("B", RectShape { { 5.5, 0 }, { 9, 5 } }), 0.5 },
        GapCase { "rectsTouching", Named("A", RectShape { { 0, 0 }, { 5, 5 } }),
            Named("B", RectShape { { 5, 1 }, { 9, 4 } }), 0.0 },
        GapCase { "rectsOverlapping", Named("A", RectShape { { 0, 0 }, { 5, 5 } }),
            Named("B", RectShape { { 4, 1 }, { 9, 4 } }), 0.0 },
        GapCase { "discInsideRect", Named("A", RectShape { { -9, -9 }, { 9, 9 } }),
            Named("B", DiscShape { { 0, 0 }, 4.0 }), 0.0 },
        // The button in its drive ring: 0.5 mm between them.
        GapCase { "buttonInRing", Named("BTN", DiscShape { { 0, 0 }, 10.0 }),
            Named("TX", RingShape { { 0, 0 }, 11.0, 13.0 }), 0.5 },
        // A ground plane with a cut-out 1 mm wider than the disc it holds.
        GapCase { "discInCutOut",
            Named("GND", RectShape { { -9, -9 }, { 9, 9 } }, { DiscShape { { 0, 0 }, 6.0 } }),
            Named("BTN", DiscShape { { 0, 0 }, 4.0 }), 1.0 },
        // The plane's outer edge is far away: only the cut-out's edge counts,
        // and a cut-out reaching out of the plane adds no edge of its own.
        GapCase { "cutOutBeyondThePlane",
            Named(
                "GND", RectShape { { 0, 0 }, { 10, 10 } }, { RectShape { { 8, -5 }, { 20, 15 } } }),
            Named("B", RectShape { { 11, 0 }, { 12, 10 } }), 3.0 }),
    [](const testing::TestParamInfo<GapCase>& test) { return std::string(test.param.name); });

TEST(SensorChecks, ElectrodesOnOtherLayersMayOverlap)
{
    Sensor sensor;
    sensor.electrodes = { Named("BTN", DiscShape { { 0, 0 }, 10.0 }),
        Named("GND", RectShape { { -10, -10 }, { 10, 10 } }) };
    sensor.electrodes[1].layer = CopperLayer::Bottom;
    EXPECT_EQ(CheckSensor(sensor).reason, "");
    sensor.electrodes[1].layer = CopperLayer::Top;
    // The fault takes the line of the later electrode of the pair, so the line is set on GND.
    sensor.electrodes[1].sourceLine = 12;
    const SensorFault fault = CheckSensor(sensor);
    EXPECT_EQ(fault.line, 12);
    EXPECT_EQ(fault.reason,
        "the copper of electrodes \"BTN\" and \"GND\" overlaps on the top layer (electrodes of "
        "one net are one electrode with several shapes)");
}

TEST(SensorChecks, NarrowGapsNarrowestFirst)
{
    Sensor sensor;
    sensor.electrodes = { Named("A", RectShape { { 0, 0 }, { 5, 5 } }),
        Named("B", RectShape { { 5.3, 0 }, { 9, 5 } }),
        Named("C", RectShape { { 9.1, 0 }, { 12, 5 } }),
        Named("D", RectShape { { 30, 0 }, { 40, 5 } }) };
    // A to B is 0.3 mm and B to C 0.1 mm. A to C is 4.1 mm and D is 18 mm from C, so both are left
    // out.
    const auto gaps = NarrowGaps(sensor, 0.5);
    ASSERT_EQ(gaps.size(), 2u);
    // Joining the two names checks the pair and its order, which is that of the sensor's list.
    EXPECT_EQ(gaps[0].first + gaps[0].second, "BC");
    EXPECT_NEAR(gaps[0].mm, 0.1, 1e-9);
    EXPECT_EQ(gaps[1].first + gaps[1].second, "AB");
}
