// The footprint reader on KiCad 6's syntax, and footprints written and read
// back. Files KiCad itself writes and reads are in tests/cli (kicad_cli_test).
#include "interop/copper_layer.h"
#include "interop/kicad_import.h"
#include "interop/kicad_writer.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

constexpr double Pi = std::numbers::pi;

double CopperArea(const Electrode& electrode)
{
    double area = 0.0;
    for (const Island& island : ElectrodeIslands(electrode))
        area += IslandArea(island);
    return area;
}

Box CopperBox(const Electrode& electrode)
{
    Box box;
    for (const Island& island : ElectrodeIslands(electrode))
        box.Add(BoundingBox(island.outline));
    return box;
}

// A touch footprint as KiCad 6 saves it (tstamps and text kept): a button
// with a drilled via pad, a slider of two pads of one number, a rotated
// oval on both layers, a custom pad, a ground pour drawn as fp_poly and a
// net name.
const char* Touch = R"((footprint "Touch" (version 20211014) (generator pcbnew)
  (layer "F.Cu")
  (tedit 5A02FF57)
  (attr smd)
  (fp_text reference "REF**" (at 0 -12) (layer "F.SilkS")
    (effects (font (size 1 1) (thickness 0.15)))
    (tstamp 1c1e2d6e-5d0b-4a0e-9c59-7a2b60c1f1a1)
  )
  (fp_line (start -15 -10) (end 15 -10) (layer "F.SilkS") (width 0.12) (tstamp 3a41b5b0-1111-4f0e-8c11-2d9f7f1a0b01))
  (pad "1" thru_hole circle (at 0 5) (size 8 8) (drill 1) (layers *.Cu *.Mask) (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c01))
  (pad "2" smd rect (at 10 0) (size 4 2) (layers "F.Cu" "F.Paste" "F.Mask") (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c02))
  (pad "2" smd roundrect (at 10 3) (size 4 2) (layers "F.Cu") (roundrect_rratio 0.25) (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c03))
  (pad "3" smd oval (at -10 0 90) (size 2 6) (layers "B.Cu") (net 4 "/TX_RING") (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c04))
  (pad "4" smd custom (at 20 -5 90) (size 1 1) (layers "F.Cu" "F.Mask")
    (options (clearance outline) (anchor rect))
    (primitives
      (gr_poly (pts
          (xy 0 0)
          (xy 4 0)
          (xy 4 2)
        ) (width 0) (fill yes))
      (gr_circle (center -3 0) (end -2 0) (width 0.2) (fill yes))
      (gr_line (start 0 -2) (end 4 -2) (width 0.5))
    ) (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c05))
  (pad "" np_thru_hole circle (at 30 30) (size 3 3) (drill 3) (layers *.Cu *.Mask) (tstamp 5c7a6a2e-0e6d-4d3a-9d6f-3b7a0f2d1c06))
  (fp_poly (pts
      (xy -30 20)
      (xy 30 20)
      (xy 30 25)
      (xy -30 25)
    ) (layer "B.Cu") (width 0) (fill solid) (tstamp 9f0c5a3b-2222-4f0e-8c11-2d9f7f1a0b02))
)
)";

} // namespace

TEST(KicadImport, PadsOfEveryShapeBecomeTheirElectrodes)
{
    const auto sensor = ParseKicadFootprint(Touch, "Touch.kicad_mod");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    struct Expected {
        const char* name;
        CopperLayer layer;
        Role role;
        double area;
        Box box; // in the sensor's frame: KiCad's y negated
    };
    const double quarterRound = (4.0 - Pi) * 0.5 * 0.5; // a 0.5 mm corner's lack
    const Expected expected[] = {
        { "1", CopperLayer::Top, Role::Sense, Pi * 16.0 - Pi * 0.25, { { -4, -9 }, { 4, -1 } } },
        { "1", CopperLayer::Bottom, Role::Sense, Pi * 16.0 - Pi * 0.25, { { -4, -9 }, { 4, -1 } } },
        { "2", CopperLayer::Top, Role::Sense, 8.0 + 8.0 - quarterRound, { { 8, -4 }, { 12, 1 } } },
        { "TX_RING", CopperLayer::Bottom, Role::Drive, 2.0 * 4.0 + Pi, { { -13, -1 }, { -7, 1 } } },
        // Turned a quarter counter-clockwise as seen: the rect anchor (of
        // which the triangle above it covers a corner of 1/16 mm²), the
        // circle (r 1.1) below, the line to its left.
        { "4", CopperLayer::Top, Role::Sense,
            1.0 + 4.0 - 0.0625 + Pi * 1.21 + 4.0 * 0.5 + Pi * 0.0625,
            { { 17.75, 0.9 }, { 22, 9.25 } } },
        { "E1", CopperLayer::Bottom, Role::Sense, 300.0, { { -30, -25 }, { 30, -20 } } },
    };
    ASSERT_EQ(sensor->electrodes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Electrode& electrode = sensor->electrodes[i];
        const Expected& e = expected[i];
        const std::string name
            = e.layer == CopperLayer::Bottom && std::string(e.name) == "1" ? "1_B" : e.name;
        EXPECT_EQ(electrode.name, name);
        EXPECT_EQ(electrode.layer, e.layer) << name;
        EXPECT_EQ(electrode.role, e.role) << name;
        EXPECT_NEAR(CopperArea(electrode), e.area, e.area * 1e-4) << name;
        const Box box = CopperBox(electrode);
        for (const auto& [got, want] : { std::pair { box.lo, e.box.lo }, { box.hi, e.box.hi } }) {
            EXPECT_NEAR(got.x, want.x, 1e-3) << name;
            EXPECT_NEAR(got.y, want.y, 1e-3) << name;
        }
    }
}

TEST(KicadImport, MalformedFootprintsAreRefusedNamingTheLine)
{
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string head = "(footprint \"T\" (layer \"F.Cu\")\n";
    for (const Case& c :
        {
            Case { head + "  (fp_line (start 0 0) (end 1 1) (layer \"F.SilkS\") (width 0.1))\n)",
                "t.kicad_mod:1: the footprint has no copper (no pad or drawing on F.Cu or B.Cu)." },
            Case { head + "  (pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Paste\"))\n)",
                "t.kicad_mod:1: the footprint has no copper (no pad or drawing on F.Cu or B.Cu)." },
            Case { "(symbol \"T\")",
                "t.kicad_mod:1: not a footprint: the file starts with (symbol)." },
            Case { head + "  (pad \"1\" smd trapezoid (at 0 0) (size 1 1) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:2: pad shape \"trapezoid\" is not read; use rect, circle, oval, "
                "roundrect or custom." },
            Case { head + "  (pad \"1\" smd rect (at 0 x) (size 1 1) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:2: \"x\" is no number." },
            Case { head + "  (pad \"1\" smd rect (at 0 0) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:2: (pad) has no (size)." },
            Case { head + "  (pad \"1\" smd rect (at 0) (size 1 1) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:2: (at) lacks its y." },
            Case { head + "  (pad \"1\" smd rect (at 0 0) (size 0 1) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:2: a pad's sides must be at least 1 µm." },
            Case { head
                    + "  (pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\"))\n"
                      "  (pad \"2\" smd rect (at 1e9 0) (size 1 1) (layers \"F.Cu\"))\n)",
                "t.kicad_mod:3: 1e9 lies beyond 1000 mm." },
            Case { head
                    + "  (pad \"1\" smd custom (at 0 0) (size 1 1) (layers \"F.Cu\")\n"
                      "    (primitives\n      (gr_arc (start 0 0) (mid 1 1) (end 2 0) (width "
                      "0.1))))\n)",
                "t.kicad_mod:4: (gr_arc) is not read; draw the copper with polygons, circles, "
                "lines or rectangles." },
            Case { head + "  (fp_poly (pts (xy 0 0) (xy 1 0)) (layer \"F.Cu\") (width 0))\n)",
                "t.kicad_mod:2: (fp_poly) of fewer than 3 points." },
            Case { head + "  (pad smd rect)\n)",
                "t.kicad_mod:2: a pad is (pad NUMBER TYPE SHAPE ...)." },
            Case { head + "  (pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\")\n)",
                "t.kicad_mod:1: the '(' here is never closed." },
        }) {
        const auto sensor = ParseKicadFootprint(c.text, "t.kicad_mod");
        ASSERT_FALSE(sensor) << c.text;
        EXPECT_EQ(sensor.Error().message, c.message) << c.text;
    }
}

TEST(KicadImport, OverlappingPadsOfTwoNumbersAreNoSensor)
{
    const auto sensor
        = ParseKicadFootprint("(footprint \"T\"\n"
                              "  (pad \"1\" smd rect (at 0 0) (size 4 4) (layers \"F.Cu\"))\n"
                              "  (pad \"2\" smd rect (at 1 0) (size 4 4) (layers \"F.Cu\")))",
            "t.kicad_mod");
    ASSERT_FALSE(sensor);
    EXPECT_NE(sensor.Error().message.find("t.kicad_mod: "), std::string::npos)
        << sensor.Error().message;
}

TEST(KicadExport, AFootprintReadsBackToTheSameCopper)
{
    // A button in a drive ring (a hole, joined by a cut-in), a slider
    // segment turned off the axes, and a ground of two islands underneath.
    const auto sensor = ParseSensor(R"(
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 5], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 5], inner_diameter = 11, outer_diameter = 13 } } ]
[[electrode]]
name = "SLD1"
role = "sense"
shapes = [ { polygon = { points = [[10, 0], [14, 1], [13, 5], [9, 4]] } } ]
[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-10, -10], to = [0, 20] } }, { rect = { from = [2, -10], to = [15, 20] } } ]
subtract = [ { disc = { centre = [5, 5], diameter = 2 } } ]
)",
        "s.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    const std::string text = KicadFootprintText(*sensor, "Touch \"A\"", "from s.toml");
    EXPECT_EQ(text.rfind("(footprint \"Touch \\\"A\\\"\" (version 20211014)", 0), 0u) << text;
    const auto back = ParseKicadFootprint(text, "back.kicad_mod");
    ASSERT_TRUE(back) << back.Error().message << "\n" << text;
    ASSERT_EQ(back->electrodes.size(), sensor->electrodes.size());
    // The holes come back as holes, which a sensor file can hold.
    const auto file = ParseSensor(SensorFileText(*back, "back"), "back.toml");
    ASSERT_TRUE(file) << file.Error().message;
    for (std::size_t i = 0; i < sensor->electrodes.size(); ++i) {
        const Electrode& was = sensor->electrodes[i];
        const Electrode& is = back->electrodes[i];
        EXPECT_EQ(is.name, was.name);
        EXPECT_EQ(is.layer, was.layer) << was.name;
        EXPECT_EQ(is.role, was.role) << was.name;
        // Coordinates go to the nanometre.
        EXPECT_NEAR(CopperArea(is), CopperArea(was), CopperArea(was) * 1e-6) << was.name;
        const Box a = CopperBox(is);
        const Box b = CopperBox(was);
        EXPECT_NEAR(a.lo.y, b.lo.y, 1e-6) << was.name;
        EXPECT_NEAR(a.hi.x, b.hi.x, 1e-6) << was.name;
    }
    // The y axis: the button's centre (0, 5) is (0, -5) in the footprint's
    // frame, so its pad sits below KiCad's origin, at negative y.
    const std::size_t pad = text.find("(pad \"BTN\"");
    ASSERT_NE(pad, std::string::npos);
    const std::size_t at = text.find("(at ", pad);
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "(at %lf %lf)", &x, &y), 2);
    EXPECT_LT(std::hypot(x, y + 5.0), 5.0) << "inside the button";
}

TEST(KicadImport, HostileFootprintsAreRefusedBeforeTheyCostTime)
{
    // An outline of more points than any touch footprint has; lists nested
    // deeper than any footprint's.
    std::string many = "(footprint \"T\"\n  (fp_poly (pts";
    for (int i = 0; i < 100'001; ++i)
        many += " (xy " + std::to_string(i % 1000) + " " + std::to_string(i / 1000) + ")";
    many += ") (layer \"F.Cu\")))";
    const std::string deep = "(footprint \"T\"\n" + std::string(100'000, '(');
    for (const auto& [text, message] : {
             std::pair { many, "t.kicad_mod:2: more than 100000 outline points." },
             std::pair { deep, "t.kicad_mod:2: lists nested more than 64 deep." },
         }) {
        const auto sensor = ParseKicadFootprint(text, "t.kicad_mod");
        ASSERT_FALSE(sensor);
        EXPECT_EQ(sensor.Error().message, message);
    }
}

TEST(KicadImport, ShapesAtTheirLimitsMakeASensorFile)
{
    // Each a custom pad's primitives at (20, 0) with its anchor (d 0.1) at
    // the centre, or a pad of its own; the area includes the anchor where
    // the copper leaves it bare.
    struct Case {
        std::string pad;
        double area;
    };
    const std::string custom
        = "(pad \"1\" smd custom (at 20 0) (size 0.1 0.1) (layers \"F.Cu\") (primitives ";
    for (const Case& c :
        {
            Case { custom + "(gr_circle (center 0 0) (end 2 0) (width 1) (fill none))))",
                Pi * (6.25 - 2.25) + Pi * 0.0025 },
            // A stroke as wide as the circle leaves no hole.
            Case {
                custom + "(gr_circle (center 0 0) (end 1 0) (width 2) (fill none))))", Pi * 4.0 },
            Case {
                custom + "(gr_circle (center 0 0) (end 1 0) (width 3) (fill none))))", Pi * 6.25 },
            Case {
                custom + "(gr_circle (center 0 0) (end 2 0) (width 1) (fill yes))))", Pi * 6.25 },
            // A rectangle of no height and a stroke under 1 µm are no copper.
            Case { custom + "(gr_rect (start 1 4) (end 3 4) (width 0) (fill yes))))", Pi * 0.0025 },
            Case { custom + "(gr_line (start 1 4) (end 3 4) (width 0.0005))))", Pi * 0.0025 },
            // An outline that repeats its points.
            Case { custom + "(gr_poly (pts (xy 1 1) (xy 3 1) (xy 3 1) (xy 3 3) (xy 1 1)))))",
                2.0 + Pi * 0.0025 },
            // Fully rounded: the corner arcs meet, a stadium.
            Case { "(pad \"1\" smd roundrect (at 0 0 45) (size 4 2) (layers \"F.Cu\") "
                   "(roundrect_rratio 0.5))",
                2.0 * 2.0 + Pi },
            Case { "(pad \"1\" smd roundrect (at 0 0) (size 2 2) (layers \"F.Cu\") "
                   "(roundrect_rratio 0.5))",
                Pi },
            Case { "(pad \"1\" thru_hole oval (at 0 0 30) (size 3 3.0000001) (drill oval 1 2) "
                   "(layers *.Cu))",
                Pi * 2.25 - (1.0 + Pi * 0.25) },
        }) {
        const auto sensor = ParseKicadFootprint("(footprint \"T\" " + c.pad + ")", "t.kicad_mod");
        ASSERT_TRUE(sensor) << sensor.Error().message << "\n" << c.pad;
        // Curves are flattened within 0.1 µm: a millimetre of them loses
        // less than 1e-4 mm², and these are under 20 mm long (the anchor
        // alone is 7.9e-3 mm²).
        EXPECT_NEAR(CopperArea(sensor->electrodes.at(0)), c.area, 2e-3) << c.pad;
        // As import writes the sensor file and reads it back.
        const auto file = ParseSensor(SensorFileText(*sensor, "t"), "t.toml");
        EXPECT_TRUE(file) << file.Error().message << "\n" << c.pad;
    }
}

TEST(KicadImport, OutlinesTouchingThemselvesComeInAsSimpleIslands)
{
    // A cut-in whose two sides are 7 nm apart at one end: the outline
    // touches itself there, which no sensor polygon may.
    const auto sensor = ParseKicadFootprint(R"((footprint "T"
  (pad "GND" smd custom (at 8 -5) (size 0.1 0.1) (layers "B.Cu")
    (primitives
      (gr_poly (pts
        (xy 2 -4.995679) (xy -8 -4.995679) (xy -8 5.004321) (xy 2 5.004321)
        (xy 2 -0.995679) (xy -2 -0.995672) (xy -2 2.004321) (xy -5 2.004321)
        (xy -5 -0.995679) (xy -2 -0.995679) (xy 2 -0.995679)
        ) (width 0) (fill yes)))))
)",
        "t.kicad_mod");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    const auto file = ParseSensor(SensorFileText(*sensor, "t"), "t.toml");
    ASSERT_TRUE(file) << file.Error().message;
    EXPECT_NEAR(CopperArea(file->electrodes.at(0)), 100.0 - 9.0, 1e-3);
}
