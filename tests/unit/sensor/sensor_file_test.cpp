/*
 * Feeds sensor descriptions in TOML to the parser and checks the resulting Sensor, or the exact
 * message when the text is refused. Most texts are given inline with an invented file name, which
 * the messages repeat. A description holds either electrode tables or a reference to a layout, and
 * the layout's conductors are filled in by a separate call after parsing. Numbers may be
 * expressions of the file's parameters, whose values a caller can replace for one reading. The
 * last test closes the circle by writing a sensor as text and parsing it again.
 */
#include "pattern/pattern_file.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"

#include <gtest/gtest.h>
#include <variant>

using namespace quorvane::sensor;

namespace {

constexpr const char* Button
    = R"(# A 10 mm button in a drive ring, ground plane underneath, under 2 mm of glass.
margin_mm = 10
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 0.1, er = 3.0 },
          { thickness_mm = 2.0, er = 7.0 } ]

[[electrode]]
name = "BTN"
role = "sense"
layer = "top"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]

[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 11, outer_diameter = 13 } } ]

[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-10, -10], to = [10, 10] } } ]

[finger]
diameter_mm = 9
at = [0, 0]
model = "body:100"
hover_mm = 1
)";

} // namespace

TEST(SensorFile, ReadsTheButton)
{
    const auto sensor = ParseSensor(Button, "button.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    EXPECT_EQ(sensor->marginMm, 10.0);
    EXPECT_EQ(sensor->substrate.thicknessMm, 1.6);
    // Sizes are asserted before any indexing, so a short list ends the test instead of reading
    // past its end.
    ASSERT_EQ(sensor->cover.size(), 2u);
    EXPECT_EQ(sensor->cover[1].relativePermittivity, 7.0);
    // 0.1 + 2.0 is a computed sum, hence the comparison that allows a few units in the last place;
    // values read straight from the text are compared exactly.
    EXPECT_DOUBLE_EQ(CoverThicknessMm(*sensor), 2.1);
    ASSERT_EQ(sensor->electrodes.size(), 3u);
    EXPECT_EQ(sensor->electrodes[0].name, "BTN");
    // The line of the [[electrode]] header, not of the name below it.
    EXPECT_EQ(sensor->electrodes[0].sourceLine, 7);
    EXPECT_EQ(sensor->electrodes[1].role, Role::Drive);
    // TX has no `layer` key in the text.
    EXPECT_EQ(sensor->electrodes[1].layer, CopperLayer::Top) << "top by default";
    EXPECT_EQ(sensor->electrodes[2].layer, CopperLayer::Bottom);
    // get_if gives null when the shape is of another kind, which the next line turns into a
    // failure before the pointer is used.
    const auto* ring = std::get_if<RingShape>(&sensor->electrodes[1].shapes[0]);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->outerDiameter, 13.0);
    ASSERT_TRUE(sensor->finger);
    // The one string "body:100" is split into a kind and a capacitance in picofarads.
    EXPECT_EQ(sensor->finger->model.kind, FingerModel::Kind::Body);
    EXPECT_EQ(sensor->finger->model.bodyPicofarads, 100.0);
    EXPECT_EQ(sensor->finger->hoverMm, 1.0);
}

TEST(SensorFile, RepeatNumbersTheCopiesAndMovesTheirShapes)
{
    // `step` has to move the cut-outs along with the shapes, or the hole would stay behind in the
    // first copy.
    const auto sensor = ParseSensor(R"(
[[electrode]]
name = "SEG"
role = "sense"
shapes = [ { rect = { from = [0, 0], to = [7, 7] } } ]
subtract = [ { disc = { centre = [3.5, 3.5], diameter = 1 } } ]
repeat = { count = 4, step = [8, 0] }
)",
        "slider.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    // `count` is the total with the original included: one table with count = 4 gives four
    // electrodes, not five.
    ASSERT_EQ(sensor->electrodes.size(), 4u);
    EXPECT_EQ(sensor->electrodes[3].name, "SEG4");
    const auto& rect = std::get<RectShape>(sensor->electrodes[3].shapes[0]);
    // The first copy stays in place, so the fourth has moved three steps: 3 * 8 = 24, and the
    // disc's centre goes from 3.5 to 27.5 while its y stays.
    EXPECT_EQ(rect.from, (Point { 24, 0 }));
    EXPECT_EQ(std::get<DiscShape>(sensor->electrodes[3].cutOuts[0]).centre, (Point { 27.5, 3.5 }));
    EXPECT_EQ(sensor->cover.size(), 1u) << "the default cover";
    // Unlike the cover, the finger has no default: without a [finger] table the optional stays
    // empty.
    EXPECT_FALSE(sensor->finger);
}

TEST(SensorFile, LayoutStandsForTheElectrodes)
{
    const auto sensor = ParseSensor(
        "layout = { pat = \"slider.pat\", pitch_mm = 0.25, channels = true }\n", "s.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_TRUE(sensor->layout);
    EXPECT_EQ(sensor->layout->path, "slider.pat");
    EXPECT_EQ(sensor->layout->pitchMm, 0.25);
    EXPECT_TRUE(sensor->layout->channels);
    // Parsing records the reference and adds no electrodes; turning the layout into copper is left
    // to WithLayoutElectrodes.
    EXPECT_TRUE(sensor->electrodes.empty());
}

// The layout read gives the .pat's conductors as electrodes, as
// PatternSensor makes them, and keeps what the sensor file says.
TEST(SensorFile, LayoutIsReadIntoTheConductors)
{
    // QUORVANE_EXAMPLES_DIR must be a string literal, as it is joined to its neighbours at compile
    // time. It lands inside a quoted TOML string, where a backslash starts an escape, so the
    // directory has to be written with forward slashes. The sensor is not const because the end of
    // the test changes its path.
    auto sensor = ParseSensor("margin_mm = 4\ncover = [ { thickness_mm = 2, er = 7 } ]\n"
                              "layout = { pat = \"" QUORVANE_EXAMPLES_DIR
                              "/button_ring.pat\", pitch_mm = 0.25 }\n",
        "s.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    // The result is a separate sensor; the parsed one is used again below.
    const auto read = WithLayoutElectrodes(*sensor);
    ASSERT_TRUE(read) << read.Error().message;
    PatternGridData layout;
    ASSERT_TRUE(LoadPatternFile(QUORVANE_EXAMPLES_DIR "/button_ring.pat", layout));
    // The pitch must equal `pitch_mm` in the text above, so that both sides describe the same
    // cells.
    const Sensor cells = PatternSensor(layout, 0.25);
    // Asserted because the loop indexes both lists with one counter.
    ASSERT_EQ(read->electrodes.size(), cells.electrodes.size());
    for (std::size_t i = 0; i < cells.electrodes.size(); ++i) {
        EXPECT_EQ(read->electrodes[i].name, cells.electrodes[i].name);
        // Compares how many shapes each conductor has, not their coordinates.
        EXPECT_EQ(read->electrodes[i].shapes.size(), cells.electrodes[i].shapes.size());
    }
    // Margin and cover come from the sensor's text, which shows that reading the layout replaces
    // neither.
    EXPECT_EQ(read->marginMm, 4.0);
    EXPECT_EQ(read->cover.front().relativePermittivity, 7.0);
    // The reference outlives the reading, so a sensor can hold electrodes and a layout at once, a
    // pairing the parser refuses in a file.
    ASSERT_TRUE(read->layout);

    // The same sensor with another path: the failure is a returned error that names the layout
    // file, without a line of the sensor file.
    sensor->layout->path = "/no/such/layout.pat";
    const auto missing = WithLayoutElectrodes(*sensor);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().message, "/no/such/layout.pat: the layout cannot be read.");
}

// `name` ends up in the test's name, so it must be unique and made of letters and digits.
struct BadFile {
    const char* name;
    const char* text;
    const char* message; // the whole message: file, line, reason
};

class SensorFileRefuses : public testing::TestWithParam<BadFile> { };

TEST_P(SensorFileRefuses, WithTheLineAndTheReason)
{
    // "bad.toml" is a label for the messages, and each expected text starts with it.
    const auto sensor = ParseSensor(GetParam().text, "bad.toml");
    ASSERT_FALSE(sensor);
    EXPECT_EQ(sensor.Error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Faults, SensorFileRefuses,
    testing::Values(BadFile { "syntax", "margin_mm = = 3\n",
                        "bad.toml:1: Error while parsing value: could not determine value type." },
        BadFile { "unknownTopKey", "margins_mm = 3\n",
            "bad.toml:1: unknown key \"margins_mm\" (known: margin_mm, substrate, cover, "
            "electrode, finger, layout, parameters)." },
        BadFile { "badExpression",
            "[parameters]\ngap = 0.5\n[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [0, 0], diameter = \"10 + gapp\" } } ]\n",
            "bad.toml:6: electrode A: shapes 1: disc: \"diameter\" \"10 + gapp\": at character 6 "
            "the expression names \"gapp\", which is not a parameter." },
        BadFile { "expressionInAPoint",
            "[parameters]\ngap = 0.5\n[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [\"gap/0\", 0], diameter = 2 } } ]\n",
            "bad.toml:6: electrode A: shapes 1: disc: \"centre\" \"gap/0\": at character 4 the "
            "expression divides by zero." },
        BadFile { "parameterNotANumber", "[parameters]\ngap = \"0.5\"\n",
            "bad.toml:2: parameters: \"gap\" must be a number." },
        BadFile { "parameterBadName", "[parameters]\n\"2gap\" = 0.5\n",
            "bad.toml:2: parameters: the name \"2gap\" must be a letter or '_' then letters, "
            "digits or '_' (up to 64)." },
        BadFile { "parametersNotATable", "parameters = 3\n",
            "bad.toml:1: \"parameters\" must be a table of names and numbers: [parameters]." },
        BadFile { "noElectrodes", "margin_mm = 3\n",
            "bad.toml:1: the sensor has no [[electrode]] table and no \"layout\"." },
        BadFile { "missingRole", "[[electrode]]\nname = \"A\"\nshapes = []\n",
            "bad.toml:1: electrode A: the key \"role\" is missing (sense, drive, ground or "
            "floating)." },
        BadFile { "badRole", "[[electrode]]\nname = \"A\"\nrole = \"receive\"\nshapes = []\n",
            "bad.toml:3: electrode A: \"role\" must be sense, drive, ground or floating, not "
            "\"receive\"." },
        BadFile { "controlCharactersEscaped",
            "[[electrode]]\nname = \"A\"\nrole = \"s\\nse\\t\\u0001\"\nshapes = []\n",
            "bad.toml:3: electrode A: \"role\" must be sense, drive, ground or floating, not "
            "\"s\\nse\\t\\x01\"." },
        // The TOML reader's own description quotes the character it saw.
        BadFile { "parseErrorOnOneLine", "[finger]\ndiameter_mm = t\n",
            "bad.toml:2: Error while parsing boolean: expected 'true', saw 't\\n'." },
        BadFile { "badLayer", "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nlayer = \"inner1\"\n",
            "bad.toml:4: electrode A: \"layer\" must be top or bottom, not \"inner1\"." },
        BadFile { "noShapes", "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = []\n",
            "bad.toml:4: electrode A: \"shapes\" must be a list of shapes [ { ... }, ... ]." },
        BadFile { "unknownShape",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { star = { points = 5 } } "
            "]\n",
            "bad.toml:4: electrode A: shapes 1: unknown shape \"star\" (known: rect, disc, ring, "
            "polygon, trace, hatch)." },
        BadFile { "tinyDisc",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { centre = [0, "
            "0], diameter = 1e-7 } } ]\n",
            "bad.toml:4: electrode A: shapes 1: disc: \"diameter\" must be at least 0.001 mm (1 "
            "µm), not 1e-07." },
        BadFile { "hugeCoordinate",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { centre = [0, "
            "1e9], diameter = 1 } } ]\n",
            "bad.toml:4: electrode A: shapes 1: disc: \"centre\" must lie within 1000 mm of the "
            "origin, not 1e+09." },
        BadFile { "ringInsideOut",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { ring = { centre = [0, "
            "0], inner_diameter = 13, outer_diameter = 11 } } ]\n",
            "bad.toml:4: electrode A: shapes 1: ring: the ring's width (outer less inner, halved) "
            "must be a positive number of millimetres, not -1." },
        BadFile { "bowTie",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { polygon = { points = "
            "[[0, 0], [1, 1], [1, 0], [0, 1]] } } ]\n",
            "bad.toml:4: electrode A: shapes 1: polygon: an outline crosses itself or repeats a "
            "point." },
        BadFile { "sameName",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { centre = [0, "
            "0], diameter = 1 } } ]\n[[electrode]]\nname = \"A\"\nrole = \"drive\"\nshapes = [ { "
            "disc = { centre = [5, 0], diameter = 1 } } ]\n",
            "bad.toml:5: two electrodes are named \"A\" (a repeated electrode adds 1, 2, ... to "
            "its "
            "name)." },
        // Copper from a PCB file needs the PCB readers, which a host hands in.
        BadFile { "fromWithoutReaders",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { gerber = \"F_Cu.gbr\", at "
            "= [0, 0] }\n",
            "bad.toml:4: electrode A: copper from a PCB file cannot be read here." },
        BadFile { "fromTwoFiles",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { dxf = \"a.dxf\", svg = "
            "\"a.svg\", id = \"a\" }\n",
            "bad.toml:4: electrode A: from: one file, gerber, dxf, svg or kicad, not two." },
        BadFile { "fromNoFile",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { at = [0, 0] }\n",
            "bad.toml:4: electrode A: from: the file is missing: gerber, dxf, svg or kicad = "
            "\"FILE\"." },
        BadFile { "fromGerberWithoutPoint",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { gerber = \"F_Cu.gbr\" }\n",
            "bad.toml:4: electrode A: from: the key \"at\" is missing." },
        BadFile { "fromKeyOfAnotherFormat",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { kicad = \"t.kicad_mod\", "
            "layer = \"BTN\" }\n",
            "bad.toml:4: electrode A: from: unknown key \"layer\" (known: kicad, pad)." },
        BadFile { "spiceUnfitName", "[[electrode]]\nname = \"A B\"\nrole = \"sense\"\n",
            "bad.toml:2: electrode 1: the name \"A B\" must be 1 to 64 letters, digits, '_', '-' "
            "or '.' (it names a SPICE node)." },
        BadFile { "permittivityBelowOne", "substrate = { thickness_mm = 1.6, er = 0.5 }\n",
            "bad.toml:1: substrate: \"er\" must be a relative permittivity of 1 to 10000, not "
            "0.5." },
        BadFile { "thinCover",
            "cover = [ { thickness_mm = 1, er = 3 }, { thickness_mm = 0, er = 3 } ]\n",
            "bad.toml:1: cover 2: \"thickness_mm\" must be a positive number of millimetres, not "
            "0." },
        BadFile { "fingerWithoutAt",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { centre = [0, "
            "0], diameter = 1 } } ]\n[finger]\ndiameter_mm = 9\n",
            "bad.toml:5: finger: the key \"at\" is missing." },
        BadFile { "fingerAboveTheBox",
            "margin_mm = 5\n[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { "
            "centre = [0, 0], diameter = 1 } } ]\n[finger]\ndiameter_mm = 9\nat = [0, 0]\nhover_mm "
            "= 6\n",
            "bad.toml:6: the finger hovers 6 mm above the cover, but the box's top is only "
            "margin_mm = 5 mm above it: the finger does not fit." },
        BadFile { "badFingerModel",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { centre = [0, "
            "0], diameter = 1 } } ]\n[finger]\ndiameter_mm = 9\nat = [0, 0]\nmodel = "
            "\"body:-1\"\n",
            "bad.toml:8: finger: the body's capacitance must be 0 pF or more, not \"body:-1\"." },
        BadFile { "both",
            "layout = { pat = \"a.pat\", pitch_mm = 0.5 }\n[[electrode]]\nname = \"A\"\nrole = "
            "\"sense\"\n",
            "bad.toml:1: a sensor takes either [[electrode]] tables or a \"layout\", not both." },
        BadFile { "longUnknownKeyIsCut",
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 1\n",
            "bad.toml:1: unknown key \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" (known: "
            "margin_mm, substrate, cover, electrode, finger, layout, parameters)." }),
    [](const testing::TestParamInfo<BadFile>& test) { return std::string(test.param.name); });

// A ring's diameters from the parameters, the values given to them by a
// sweep in place of the file's, and a parameter the file does not name
// refused.
TEST(SensorFile, NumbersAreReadFromTheParameters)
{
    // The `toml` delimiter is needed because the last expression ends in a parenthesis and a
    // quote, which would close a plain raw string. `margin_mm` uses `button` before the table that
    // defines it, so parameters must be known before any other number is evaluated. It also has to
    // stand above [parameters], as TOML would otherwise take it for a key of that table.
    constexpr const char* Ring = R"toml(margin_mm = "2 * button"
[parameters]
button = 10
gap = 0.5
width = 2
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, "-gap/5"], diameter = "button" } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = "button + 2*gap", outer_diameter = "button + 2*(gap + width)" } } ]
)toml";
    const auto read = ParseSensor(Ring, "ring.toml");
    ASSERT_TRUE(read) << read.Error().message;
    // 2 * button with button = 10.
    EXPECT_EQ(read->marginMm, 20.0);
    const auto* ring = std::get_if<RingShape>(&read->electrodes[1].shapes[0]);
    ASSERT_NE(ring, nullptr);
    // 10 + 2*0.5 = 11 for the inside and 10 + 2*(0.5 + 2) = 15 for the outside.
    EXPECT_EQ(ring->innerDiameter, 11.0);
    EXPECT_EQ(ring->outerDiameter, 15.0);
    // The expected value is written as a division, not as -0.1, to follow the arithmetic of the
    // expression "-gap/5".
    EXPECT_EQ(std::get<DiscShape>(read->electrodes[0].shapes[0]).centre.y, -0.5 / 5);
    EXPECT_EQ(
        read->parameters, (ParameterValues { { "button", 10 }, { "gap", 0.5 }, { "width", 2 } }));

    // Replaces `gap` for this reading; `button` and `width` keep the file's values.
    const auto wider = ParseSensor(Ring, "ring.toml", SensorReading { { { "gap", 0.3 } } });
    ASSERT_TRUE(wider) << wider.Error().message;
    // Exact equality holds because the expected value repeats the expression's operations in the
    // same order.
    EXPECT_EQ(std::get<RingShape>(wider->electrodes[1].shapes[0]).innerDiameter, 10.0 + 2 * 0.3);
    // The sensor reports the value it was read with, not the 0.5 in the text.
    EXPECT_EQ(wider->parameters.at("gap"), 0.3);

    // A misspelt name must fail, or a sweep would run with the file's value at every step without
    // anyone noticing.
    const auto unknown = ParseSensor(Ring, "ring.toml", SensorReading { { { "gapp", 0.3 } } });
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.Error().message,
        "ring.toml:2: no parameter \"gapp\" to give a value to (the file's: button, gap, "
        "width).");
    // A value that makes the sensor impossible is the sensor's fault, said
    // as for a file that wrote it.
    const auto touching = ParseSensor(Ring, "ring.toml", SensorReading { { { "width", -1 } } });
    // With width = -1 the outer diameter is 10 + 2*(0.5 - 1) = 9, less than the inner 11, so the
    // ring is refused as "ringInsideOut" is above.
    ASSERT_FALSE(touching);
}

TEST(SensorFile, FileThatCannotBeReadIsSaid)
{
    // ReadSensorFile opens the path itself, whereas ParseSensor is handed the text. With nothing
    // read there is no line to give, so the message has the path alone.
    const auto sensor = ReadSensorFile("/nonexistent/sensor.toml");
    ASSERT_FALSE(sensor);
    EXPECT_EQ(sensor.Error().message, "/nonexistent/sensor.toml: the file cannot be read.");
}

// Written and read back, a sensor is itself: the text of the second writing
// equals the first, every number to the bit.
TEST(SensorFile, WrittenTextReadsBackToTheSameSensor)
{
    // Starts from a parsed sensor and extends it: the button brings a disc, a ring and a rect, and
    // the lines below add a polygon, a hatch and a trace, so that every kind of shape the parser
    // lists goes through the writer.
    auto sensor = ParseSensor(Button, "button.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    // 1.0 / 3.0 has no finite decimal form, so it survives only if the writer gives enough digits
    // to recover the same double. The second outline is a hole and lies inside the triangle.
    sensor->electrodes[0].shapes.push_back(
        PolygonShape { { { 20, 0 }, { 24.1, 0 }, { 24.1, 1.0 / 3.0 } },
            { { { 21, 0.05 }, { 22, 0.05 }, { 22, 0.1 } } } });
    // The hole spans 5.75 to 6.25 mm from the origin, within the ring's copper from 5.5 to 6.5.
    // The added shapes likewise keep clear of other electrodes on their layer.
    sensor->electrodes[1].cutOuts.push_back(DiscShape { { 0, 6 }, 0.5 });
    sensor->electrodes[2].shapes.push_back(HatchShape { { 30, 0 }, { 40, 10 }, 0.2, 1.0, 30.0 });
    sensor->electrodes[2].shapes.push_back(TraceShape { { { 30, -5 }, { 40, -5 } }, 0.25 });
    // Each line of the header must become a comment of its own, or the second would be read as
    // TOML and refused.
    const std::string text = SensorFileText(*sensor, "a header\nof two lines");
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the header.
    EXPECT_EQ(text.rfind("# a header\n# of two lines\n", 0), 0u);
    const auto again = ParseSensor(text, "written.toml");
    ASSERT_TRUE(again) << again.Error().message << "\n" << text;
    // The header is given again because it is part of the compared text; the parser drops
    // comments, so the sensor does not carry it.
    EXPECT_EQ(SensorFileText(*again, "a header\nof two lines"), text);
    // Equal texts prove that the two writings agree, not that they are right, so one value is
    // checked against the original file: the 100 of "body:100".
    EXPECT_EQ(again->finger->model.bodyPicofarads, 100.0);
}
