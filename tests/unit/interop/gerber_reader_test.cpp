/*
 * Follows Gerber text from its statements to a sensor's electrodes: the parser makes an image, the
 * image becomes islands of copper grouped by net, and the import gives those nets names, roles and
 * layers. The accepted images are small enough for their areas to be worked out by hand, and the
 * refused ones must give an exact line and reason. One helper puts the same two header lines
 * before a body, which fixes both the scale of its coordinates and the line numbers expected in
 * errors. The tests that need files write them to a scratch folder before they import them or run
 * gerbv.
 */
#include "interop/copper_layer.h"
#include "interop/gerber_import.h"
#include "interop/gerber_macro.h"
#include "interop/gerber_reader.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

using namespace quorvane::interop;

namespace {

constexpr double Pi = std::numbers::pi;

// The file's statements between a millimetre header and M02.
std::string Millimetres(const std::string& body)
{
    return "%FSLAX46Y46*%\n%MOMM*%\n" + body + "M02*\n";
}

// Adds up every entry of the net. Copper without a net attribute is found under the empty name,
// and a net that is not there gives 0.
double NetArea(const std::vector<NetCopper>& copper, const std::string& net)
{
    double area = 0.0;
    for (const NetCopper& candidate : copper)
        if (candidate.net == net)
            for (const Island& island : candidate.islands)
                area += IslandArea(island);
    return area;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The area is that of the named net, but the island count is for the whole image.
struct CopperCase {
    const char* name;
    std::string gerber;
    const char* net;
    double area; // mm², closed form
    std::size_t islands;
};

class GerberCopper : public testing::TestWithParam<CopperCase> { };

} // namespace

TEST_P(GerberCopper, HasTheClosedFormArea)
{
    const CopperCase& c = GetParam();
    const auto image = ParseGerber(c.gerber, "case.gbr");
    ASSERT_TRUE(image) << image.Error().message;
    const auto copper = CopperByNet(*image);
    // The relative part leaves room for arcs flattened to chords: a disc of 78.54 mm² may be off
    // by about 0.08 mm².
    EXPECT_NEAR(NetArea(copper, c.net), c.area, 1e-3 * c.area + 1e-6) << c.name;
    // Counting over all nets catches copper that went to another net or failed to join, which the
    // area of one net would not show.
    std::size_t islands = 0;
    for (const NetCopper& net : copper)
        islands += net.islands.size();
    EXPECT_EQ(islands, c.islands) << c.name;
}

// Some areas take a step to see. The 4 × 2 obround is a 2 × 2 square and two half discs of radius
// 1. The four-cornered polygon has its corners on a circle of diameter 2, so it is a square with a
// diagonal of 2 and an area of 2 * 2 / 2 = 2. The rounded rectangle grows from 4 × 2 to 5 × 3 by
// its 0.5 mm corners, each of which lacks a square of 0.25 less a quarter disc. The step and
// repeat makes 3 * 2 squares, 5 mm apart and so separate.
INSTANTIATE_TEST_SUITE_P(Images, GerberCopper,
    testing::Values(CopperCase { "flashedCircle", Millimetres("%ADD10C,10*%\nD10*\nX0Y0D03*\n"), "",
                        Pi * 25.0, 1 },
        CopperCase { "flashedRectInInches",
            "%FSLAX25Y25*%\n%MOIN*%\n%ADD11R,0.1X0.2*%\nD11*\nX100000Y0D03*\nM02*\n", "",
            2.54 * 5.08, 1 },
        CopperCase {
            "obround", Millimetres("%ADD12O,4X2*%\nD12*\nX0Y0D03*\n"), "", 2.0 * 2.0 + Pi, 1 },
        CopperCase {
            "polygonAperture", Millimetres("%ADD13P,2X4X45*%\nD13*\nX0Y0D03*\n"), "", 2.0, 1 },
        // A 10 mm track 1 mm wide: a rect and two half discs.
        CopperCase { "roundTrack",
            Millimetres("%ADD10C,1*%\nD10*\nX0Y0D02*\nG01*\nX10000000Y0D01*\n"), "",
            10.0 + Pi * 0.25, 1 },
        // A half circle of radius 5 drawn counter-clockwise with a 1 mm pen:
        // the annulus' half and the two round ends.
        CopperCase { "arcTrack",
            Millimetres("%ADD10C,1*%\nD10*\nG75*\nX5000000Y0D02*\nG03X-5000000Y0I-5000000J0D01*\n"),
            "", Pi*(5.5 * 5.5 - 4.5 * 4.5) / 2.0 + Pi * 0.25, 1 },
        CopperCase { "regionWithTwoContours",
            Millimetres("G36*\nX0Y0D02*\nG01X2000000Y0D01*\nX2000000Y2000000D01*\nX0Y2000000D01*\n"
                        "X0Y0D01*\nX5000000Y0D02*\nX6000000Y0D01*\nX6000000Y1000000D01*\n"
                        "X5000000Y0D01*\nG37*\n"),
            "", 4.0 + 0.5, 2 },
        // A 10 × 10 pad with a 4 mm round clearance flashed in clear polarity.
        CopperCase { "clearPolarityMakesAHole",
            Millimetres("%ADD10R,10X10*%\n%ADD11C,4*%\nD10*\nX0Y0D03*\n%LPC*%\nD11*\nX0Y0D03*\n"),
            "", 100.0 - Pi * 4.0, 1 },
        // A macro of KiCad's kind: a rounded rectangle as an outline of its
        // straight part and four corner circles and four vector lines.
        CopperCase { "roundRectMacro",
            Millimetres("%AMRoundRect*\n0 corners r=$1, then 4 corner centres*\n"
                        "21,1,$2+$1+$1,$3,0,0,0*\n21,1,$2,$3+$1+$1,0,0,0*\n"
                        "1,1,$1+$1,$2/2,$3/2*\n1,1,$1+$1,-$2/2,$3/2*\n"
                        "1,1,$1+$1,-$2/2,-$3/2*\n1,1,$1+$1,$2/2,-$3/2*%\n"
                        "%ADD20RoundRect,0.5X4X2*%\nD20*\nX0Y0D03*\n"),
            "", 5.0 * 3.0 - (4.0 - Pi) * 0.25, 1 },
        // Exposure off cuts the macro's own copper: a square with a
        // centred hole.
        CopperCase { "macroExposureOff",
            Millimetres("%AMHOLED*\n21,1,4,4,0,0,0*\n1,0,2,0,0*%\n%ADD21HOLED*%\nD21*\nX0Y0D03*\n"),
            "", 16.0 - Pi, 1 },
        CopperCase { "stepAndRepeat",
            Millimetres("%SRX3Y2I5J5*%\n%ADD10R,1X1*%\nD10*\nX0Y0D03*\n%SR*%\n"), "", 6.0, 6 }),
    [](const testing::TestParamInfo<CopperCase>& test) { return std::string(test.param.name); });

TEST(GerberNets, ObjectAttributesNameTheNets)
{
    // A net attribute holds for the objects drawn after it until %TD*% clears it, so both 2 × 2
    // flashes belong to TX. They are centred 10 mm apart and stay two islands of one net.
    const auto image
        = ParseGerber(Millimetres("%ADD10C,10*%\n%ADD11R,2X2*%\n%TO.N,BTN*%\nD10*\n"
                                  "X0Y0D03*\n%TD*%\n%TO.N,TX*%\nD11*\nX20000000Y0D03*\n"
                                  "X30000000Y0D03*\n%TD*%\n"),
            "nets.gbr");
    ASSERT_TRUE(image) << image.Error().message;
    const auto copper = CopperByNet(*image);
    ASSERT_EQ(copper.size(), 2u);
    EXPECT_EQ(copper[0].net, "BTN");
    EXPECT_EQ(copper[1].net, "TX");
    EXPECT_EQ(copper[1].islands.size(), 2u);
    std::string net;
    // The point (30, 0.5) is inside the second TX square, which covers x from 29 to 31. The point
    // (10, 0) below is in the gap between the disc's edge at 5 and the first square's at 19.
    ASSERT_NE(IslandAt(copper, { 30, 0.5 }, &net), nullptr);
    EXPECT_EQ(net, "TX");
    EXPECT_EQ(IslandAt(copper, { 10, 0 }), nullptr);
}

TEST(GerberMacro, Arithmetic)
{
    const std::vector<double> vars { 2.0, 3.0 };
    struct Case {
        const char* text;
        double value;
    };
    // Variables count from $1, so $2X$1-$3 is 3 * 2 - 0 = 6: both cases of the letter x multiply,
    // and a variable that was not given counts as 0. The fallback of 1e9 makes a refused
    // expression fail the comparison, as none of the expected values is near it.
    for (const Case c : { Case { "1+2x3", 7.0 }, Case { "(1+2)x3", 9.0 }, Case { "-$1/4", -0.5 },
             Case { "$2X$1-$3", 6.0 }, Case { "--1", 1.0 } })
        EXPECT_DOUBLE_EQ(EvaluateExpression(c.text, vars).value_or(1e9), c.value) << c.text;
    for (const char* bad : { "", "1+", "(2", "$", "2y3", "$0" })
        EXPECT_FALSE(EvaluateExpression(bad, vars)) << bad;
    // Must come back as a refusal. Recursing once for each of the 100000 brackets without a bound
    // could exhaust the stack and end the whole test program.
    EXPECT_FALSE(EvaluateExpression(std::string(100000, '(') + "1", vars)) << "deep nesting";
}

struct BadGerber {
    const char* name;
    std::string text;
    const char* message;
};

class GerberRefuses : public testing::TestWithParam<BadGerber> { };

TEST_P(GerberRefuses, WithTheLineAndTheReason)
{
    // The first limit is the number of objects, and it is the 10000 that two of the expected
    // messages quote. Changing it here means changing them too.
    const auto image = ParseGerber(GetParam().text, "bad.gbr", GerberLimits { 10000, 1000000 });
    ASSERT_FALSE(image);
    EXPECT_EQ(image.Error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Faults, GerberRefuses,
    testing::Values(
        BadGerber { "unknownCommand", Millimetres("G99*\n"), "bad.gbr:3: unknown code \"G99\"." },
        BadGerber { "undefinedAperture", Millimetres("D12*\n"),
            "bad.gbr:3: the aperture D12 is used but never defined." },
        BadGerber { "unclosedRegion", Millimetres("G36*\nX0Y0D02*\nX1000000Y0D01*\n"),
            "bad.gbr:6: a region (G36) is never closed with G37." },
        BadGerber { "openContour",
            Millimetres("G36*\nX0Y0D02*\nX1000000Y0D01*\nX1000000Y1000000D01*\nX0Y2000000D01*\n"
                        "G37*\n"),
            "bad.gbr:8: a region's contour does not end where it starts." },
        BadGerber { "noEnd", "%FSLAX46Y46*%\n%MOMM*%\n",
            "bad.gbr:3: the file ends without M02 (it may be cut short)." },
        BadGerber { "noUnit", "%FSLAX46Y46*%\n%ADD10C,1*%\nD10*\nX0Y0D03*\nM02*\n",
            "bad.gbr:4: a coordinate before the unit (%MOMM*% or %MOIN*%) is set." },
        BadGerber { "noStar", "%FSLAX46Y46*%\n%MOMM*%\nX0Y0D03\n",
            "bad.gbr:3: the statement \"X0Y0D03\" has no closing '*'." },
        BadGerber { "hugeStepAndRepeat", Millimetres("%SRX1000000000Y1000000000I1J1*%\n"),
            "bad.gbr:3: a step and repeat of \"SRX1000000000Y1000000000I1J1\" copies is refused "
            "(at most 10000 objects)." },
        BadGerber { "tooManyObjects",
            Millimetres(
                "%SRX100Y99I1J1*%\n%ADD10R,0.5X0.5*%\nD10*\nX0Y0D03*\nX0Y100000D03*\n%SR*%\n"),
            "bad.gbr:8: more than 10000 objects: the file is too large to import." },
        BadGerber { "thermalPrimitive", Millimetres("%AMT*\n7,0,0,2,1,0.2,0*%\n%ADD10T*%\n"),
            "bad.gbr:5: macro T: aperture macro primitive 7 is not supported (1, 4, 5, 20 and 21 "
            "are)." },
        BadGerber { "arcOffItsCircle",
            Millimetres("%ADD10C,1*%\nD10*\nG75*\nX5000000Y0D02*\nG03X-3000000Y0I-5000000J0D01*\n"),
            "bad.gbr:7: an arc's end lies 2.000000 mm off its circle." }),
    [](const testing::TestParamInfo<BadGerber>& test) { return std::string(test.param.name); });

// A file that gerbv writes from ours reads back to the same copper: gerbv
// is a reader and writer of the format that does not share our reading of it.
TEST(GerberWithGerbv, GerbvsRewriteHasTheSameCopper)
{
    // The pieces are chosen to meet in part. The track runs into a half circle about (10, 0) with
    // radius 10, which passes through (20, 0) and so joins the rectangle flashed there. The disc
    // and the triangular region stay apart, which leaves three islands.
    const std::string ours = Millimetres(
        "%ADD10C,10*%\n%ADD11R,2X3*%\n%ADD12C,0.5*%\nD10*\nX0Y0D03*\nD11*\nX20000000Y0D03*\n"
        "D12*\nX-10000000Y-10000000D02*\nG01X10000000Y-10000000D01*\nG75*\n"
        "G03X10000000Y10000000I0J10000000D01*\n"
        "G36*\nG01*\nX30000000Y0D02*\nX34000000Y0D01*\nX34000000Y4000000D01*\nX30000000Y0D01*\nG37*"
        "\n");
    const auto dir = ScratchDir("gerbv");
    std::ofstream(dir / "ours.gbr") << ours;
    // The paths are quoted for the shell. Our file is already closed at this point, as its stream
    // lived only for the statement above.
    const ShellRun run = RunShell("gerbv --export=rs274x --output='" + (dir / "theirs.gbr").string()
            + "' '" + (dir / "ours.gbr").string() + "'",
        dir);
    ASSERT_EQ(run.status, 0) << "gerbv could not be run (scripts/install-deps installs it):\n"
                             << run.out << run.err;
    const auto first = ParseGerber(ours, "ours.gbr");
    const auto second = ParseGerber(ReadAll(dir / "theirs.gbr"), "theirs.gbr");
    ASSERT_TRUE(first) << first.Error().message;
    ASSERT_TRUE(second) << second.Error().message;
    // Leaves net names out of the comparison, so only the copper itself has to survive the
    // rewrite.
    const auto total = [](const std::vector<NetCopper>& copper) {
        double area = 0.0;
        std::size_t islands = 0;
        for (const NetCopper& net : copper)
            for (const Island& island : net.islands) {
                area += IslandArea(island);
                ++islands;
            }
        return std::pair { area, islands };
    };
    const auto [ourArea, ourIslands] = total(CopperByNet(*first));
    const auto [theirArea, theirIslands] = total(CopperByNet(*second));
    // The island count must match exactly, while the area gets a tolerance, since a rewrite need
    // not keep each coordinate to its last digit.
    EXPECT_EQ(ourIslands, theirIslands);
    EXPECT_NEAR(theirArea, ourArea, 1e-3 * ourArea);
}

TEST(GerberImport, NetsBecomeElectrodesWithRolesFromTheirNames)
{
    const auto dir = ScratchDir("import");
    // The net \"/BTN 1\" has to lose its slash and its space to become the electrode name BTN_1.
    // The arc of TX ends where it starts, which under G75 means a full circle: radius 6 with a 1
    // mm pen gives a ring from 5.5 to 6.5 mm.
    std::ofstream(dir / "top.gbr")
        << "%TF.FileFunction,Copper,L1,Top*%\n"
        << Millimetres("%ADD10C,10*%\n%ADD11C,1*%\n%TO.N,/BTN 1*%\nD10*\n"
                       "X0Y0D03*\n%TD*%\n%TO.N,TX*%\nD11*\nG75*\n"
                       "X6000000Y0D02*\nG03X6000000Y0I-6000000J0D01*\n"
                       "%TD*%\n");
    // The bottom layer's file names no nets and says nothing of its layer.
    std::ofstream(dir / "bottom.gbr") << Millimetres("%ADD12R,20X20*%\nD12*\nX0Y0D03*\n");
    // The order of the files matters: the electrodes are expected file by file, and the second
    // file, which names no layer, has to come out as the bottom one. Its copper has no net and
    // gets the made-up name E1.
    const auto sensor = ImportGerbers({ dir / "top.gbr", dir / "bottom.gbr" });
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 3u);
    const auto& button = sensor->electrodes[0];
    EXPECT_EQ(button.name, "BTN_1");
    EXPECT_EQ(button.role, quorvane::sensor::Role::Sense);
    const auto& ring = sensor->electrodes[1];
    EXPECT_EQ(ring.name, "TX");
    EXPECT_EQ(ring.role, quorvane::sensor::Role::Drive);
    ASSERT_EQ(ring.shapes.size(), 1u);
    // std::get throws if the shape is of another kind, so this also checks that the ring arrives
    // as a polygon.
    const auto& annulus = std::get<quorvane::sensor::PolygonShape>(ring.shapes[0]);
    ASSERT_EQ(annulus.holes.size(), 1u) << "a circle drawn with a pen is a ring";
    EXPECT_NEAR(IslandArea({ annulus.points, annulus.holes }), Pi * (6.5 * 6.5 - 5.5 * 5.5), 1e-3);
    EXPECT_EQ(sensor->electrodes[2].name, "E1");
    EXPECT_EQ(sensor->electrodes[2].layer, quorvane::sensor::CopperLayer::Bottom);
}

TEST(GerberImport, RefusesCopperOfTwoNetsThatTouches)
{
    const auto dir = ScratchDir("import_touch");
    // A covers x from -1 to 1 and B from 0.5 to 2.5, so they share a strip 0.5 mm wide. Setting
    // the net to B replaces A without a %TD*% between them.
    std::ofstream(dir / "top.gbr") << Millimetres(
        "%ADD10R,2X2*%\n%TO.N,A*%\nD10*\nX0Y0D03*\n%TO.N,B*%\nX1500000Y0D03*\n%TD*%\n");
    const auto sensor = ImportGerbers({ dir / "top.gbr" });
    ASSERT_FALSE(sensor);
    EXPECT_EQ(sensor.Error().message,
        "the copper of electrodes \"A\" and \"B\" overlaps on the top layer (electrodes of one net "
        "are one electrode with several shapes).");
}
