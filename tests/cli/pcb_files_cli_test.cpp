// quorvane-calc import and export as a user runs them: Gerber files or a DXF
// drawing in, a sensor file out that the sensor reader takes; a layout out as
// Gerbers that gerbv reads, as a DXF drawing and as an SVG drawing that import
// back; bad input refused with nothing written.
#include "pattern/pattern_file.h"
#include "scratch_dir.h"
#include "sensor/electrode_area.h"
#include "sensor/pattern_sensor.h"
#include "sensor/raster.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Drives the import and export commands through the shell, each test in a scratch folder of its
// own, and checks exit status, error text and the files left behind. Import tests write small
// drawings by hand; export tests start from the button_ring example, and most feed the result to a
// second command to see that electrodes survive the trip. Sensor files are read back in-process,
// and refusals run as tables of inputs that each expect status 2. ASSERT guards the steps that
// later lines build on, EXPECT the independent checks.
const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";

// The %TO.N attribute names the net of what is drawn until %TD clears it, which is where the
// electrode names BTN and TX come from. The shapes are a 10 mm disc and, around it, a 1 mm wide
// circle of radius 6 mm, so the two nets do not touch.
const char* Button = "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,10*%\n"
                     "%ADD11C,1*%\n%TO.N,BTN*%\nD10*\nX0Y0D03*\n%TD*%\n%TO.N,TX*%\nD11*\nG75*\n"
                     "X6000000Y0D02*\nG03X6000000Y0I-6000000J0D01*\n%TD*%\nM02*\n";

// A DXF drawing of the given entities, its units named by `header`.
std::string Dxf(const std::string& entities, const std::string& header = "9\n$INSUNITS\n70\n4\n")
{
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities
        + "0\nENDSEC\n0\nEOF\n";
}

// A disc on layer BTN, and on GND a square with a hole.
const std::string Circle = "0\nCIRCLE\n8\nBTN\n10\n0\n20\n0\n40\n5\n";
// The outline runs (10,0), (20,0), (20,10), (10,10), and group 70 with value 1 closes it. The
// circle at (15,5) with radius 2 stays 3 units clear of each side, so it lies wholly inside. The
// BTN disc ends at x = 5, well apart from the square.
const std::string Square = "0\nLWPOLYLINE\n8\nGND\n90\n4\n70\n1\n10\n10\n20\n0\n10\n20\n20\n0\n10\n"
                           "20\n20\n10\n10\n10\n20\n10\n"
                           "0\nCIRCLE\n8\nGND\n10\n15\n20\n5\n40\n2\n";

} // namespace

// The same two layers are imported twice, once with the units named in the drawing and once with
// them given on the command line. Comparing a known coordinate afterwards shows that the unit
// reached the geometry.
TEST(CliImport, DxfDrawingBecomesASensorFile)
{
    const auto dir = ScratchDir("cli_import_dxf");
    struct Case {
        const char* file;
        std::string text;
        std::string options;
        double scale; // mm per drawing unit
    };
    // The second case has no $INSUNITS, so its scale comes from --dxf-units alone. Its upper-case
    // .DXF also checks that the format is recognised whatever the case of the extension.
    for (const Case& c : { Case { "mm.dxf", Dxf(Circle + Square), "", 1.0 },
             Case { "none.DXF", Dxf(Circle + Square, ""), " --dxf-units inch", 25.4 } }) {
        std::ofstream(dir / c.file) << c.text;
        // Each case has its own output name, so the second cannot pass by reading the first one's
        // result.
        const auto out = dir / (std::string(c.file) + ".toml");
        const ShellRun run = RunShell(Calc + " import '" + (dir / c.file).string() + "' --out '"
                + out.string() + "'" + c.options,
            dir);
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        const auto sensor = quorvane::sensor::ReadSensorFile(out);
        ASSERT_TRUE(sensor) << sensor.Error().message;
        ASSERT_EQ(sensor->electrodes.size(), 2u) << c.file;
        EXPECT_EQ(sensor->electrodes[0].name, "BTN");
        EXPECT_EQ(sensor->electrodes[1].name, "GND");
        // The drawing states no role; it holds just the layer name GND.
        EXPECT_EQ(sensor->electrodes[1].role, quorvane::sensor::Role::Ground);
        const auto* ground
            = std::get_if<quorvane::sensor::PolygonShape>(&sensor->electrodes[1].shapes.at(0));
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->holes.size(), 1u) << "the circle inside the square is its hole";
        // The square's right edge is at 20 units: 20 mm in the first case, 20 * 25.4 = 508 mm in
        // the second.
        EXPECT_NEAR(quorvane::sensor::BoundingBox(ground->points).hi.x, 20.0 * c.scale, 1e-6);
    }
}

// Messages are matched as substrings, so the folder printed before the file name does not matter,
// but the file name, line number and wording do.
TEST(CliImport, MalformedDxfIsRefusedAtItsLineAndNothingWritten)
{
    const auto dir = ScratchDir("cli_import_dxf_bad");
    const auto out = dir / "out.toml";
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    };
    for (const Case& c : {
             Case { "empty.dxf", "", "empty.dxf: the file has no SECTION; it is no DXF drawing." },
             Case { "units.dxf", Dxf(Circle, ""),
                 "units.dxf: the drawing names no units ($INSUNITS); say what it is drawn in with "
                 "--dxf-units" },
             Case { "open.dxf",
                 Dxf(Circle + "0\nLWPOLYLINE\n8\nBTN\n90\n2\n70\n0\n10\n9\n20\n0\n10\n9\n20\n3\n"),
                 "open.dxf:25: the LWPOLYLINE on layer \"BTN\" is part of an outline that does not "
                 "close" },
             Case { "cross.dxf",
                 Dxf("0\nLWPOLYLINE\n8\nX\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n1\n20\n0\n"
                     "10\n0\n20\n1\n"),
                 "cross.dxf:15: the LWPOLYLINE crosses itself or encloses no area" },
         }) {
        // Opening the stream creates the file even when the text is empty, so empty.dxf is a file
        // of no bytes and not a missing one.
        std::ofstream(dir / c.file) << c.text;
        const ShellRun run = RunShell(
            Calc + " import '" + (dir / c.file).string() + "' --out '" + out.string() + "'", dir);
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one output path, so a file written by one would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
    }
}

TEST(CliImport, WritesASensorFileThatReadsBack)
{
    const auto dir = ScratchDir("cli_import");
    std::ofstream(dir / "F_Cu.gbr") << Button;
    const auto out = dir / "button.toml";
    const ShellRun run = RunShell(
        Calc + " import '" + (dir / "F_Cu.gbr").string() + "' --out '" + out.string() + "'", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sensor = quorvane::sensor::ReadSensorFile(out);
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 2u);
    EXPECT_EQ(sensor->electrodes[0].name, "BTN");
    EXPECT_EQ(sensor->electrodes[1].name, "TX");
    EXPECT_NE(ReadAll(out).find("# Imported by quorvane-calc from"), std::string::npos);
}

TEST(CliImport, BadInputIsRefusedAndNothingWritten)
{
    const auto dir = ScratchDir("cli_import_bad");
    std::ofstream(dir / "cut.gbr") << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1*%\nD10*\n";
    std::ofstream(dir / "bare.kicad_mod")
        << "(footprint \"Bare\" (layer \"F.Cu\")\n  (fp_text value \"Bare\" (at 0 0) (layer "
           "\"F.Fab\")))\n";
    const auto out = dir / "out.toml";
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    // none.gbr is never created, which gives the unreadable case. The fifth case joins two files
    // of different kinds, and its message shows that the mix is refused before the missing copper
    // of bare.kicad_mod is reported.
    for (const Case& c : {
             Case { "'" + (dir / "cut.gbr").string() + "' --out '" + out.string() + "'", 2,
                 "cut.gbr:5: the file ends without M02 (it may be cut short)." },
             Case { "'" + (dir / "none.gbr").string() + "' --out '" + out.string() + "'", 2,
                 "none.gbr: the file cannot be read." },
             Case { "'" + (dir / "cut.gbr").string() + "'", 2, "--out is required" },
             Case { "'" + (dir / "bare.kicad_mod").string() + "' --out '" + out.string() + "'", 2,
                 "bare.kicad_mod:1: the footprint has no copper" },
             Case { "'" + (dir / "bare.kicad_mod").string() + "' '" + (dir / "cut.gbr").string()
                     + "' --out '" + out.string() + "'",
                 2, "a footprint (.kicad_mod) is imported on its own" },
             Case {
                 "'" + (dir / "cut.gbr").string() + "' --out '" + (dir / "cut.gbr").string() + "'",
                 2, "is the input" },
         }) {
        const ShellRun run = RunShell(Calc + " import " + c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

// Two independent readers check the export: gerbv has to accept each file, and import has to find
// the same electrodes in the copper layer. This needs gerbv on the path.
TEST(CliExport, LayoutToGerbersThatGerbvReadsAndImportTakesBack)
{
    const auto dir = ScratchDir("cli_export");
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    const ShellRun run = RunShell(
        Calc + " export '" + layout + "' --pitch 0.25 --gerber '" + (dir / "fab").string() + "'",
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : { "button_ring-F_Cu.gbr", "button_ring-Edge_Cuts.gbr" }) {
        const auto file = dir / "fab" / name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        // Exporting makes gerbv parse the file without opening a window. Its output is overwritten
        // on each pass and not examined; the exit status is the check.
        const ShellRun gerbv = RunShell("gerbv --export=rs274x --output='"
                + (dir / "again.gbr").string() + "' '" + file.string() + "'",
            dir);
        EXPECT_EQ(gerbv.status, 0) << name << ": " << gerbv.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "fab" / "button_ring-B_Cu.gbr"))
        << "no bottom copper";
    // Import reads the file that export wrote, not gerbv's copy, so nothing gerbv rewrote can hide
    // a loss.
    const ShellRun back
        = RunShell(Calc + " import '" + (dir / "fab" / "button_ring-F_Cu.gbr").string()
                + "' --out '" + (dir / "back.toml").string() + "'",
            dir);
    ASSERT_EQ(back.status, 0) << back.err;
    const auto sensor = quorvane::sensor::ReadSensorFile(dir / "back.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 3u);
    EXPECT_EQ(sensor->electrodes[0].name, "Cin");
    EXPECT_EQ(sensor->electrodes[1].name, "Cdrv");
    EXPECT_EQ(sensor->electrodes[1].role, quorvane::sensor::Role::Drive);
    EXPECT_EQ(sensor->electrodes[2].name, "GND");
    EXPECT_EQ(sensor->electrodes[2].role, quorvane::sensor::Role::Ground);
}

TEST(CliExport, LayoutToADxfDrawingThatImportsBack)
{
    const auto dir = ScratchDir("cli_export_dxf");
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    const auto drawing = dir / "button_ring.dxf";
    // Two formats are asked for in one command, to show that one does not displace the other.
    const ShellRun run = RunShell(Calc + " export '" + layout + "' --pitch 0.25 --dxf '"
            + drawing.string() + "' --gerber '" + (dir / "fab").string() + "'",
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "fab" / "button_ring-F_Cu.gbr")) << "both at once";
    const ShellRun back = RunShell(
        Calc + " import '" + drawing.string() + "' --out '" + (dir / "back.toml").string() + "'",
        dir);
    ASSERT_EQ(back.status, 0) << back.err;
    const auto sensor = quorvane::sensor::ReadSensorFile(dir / "back.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 3u);
    EXPECT_EQ(sensor->electrodes[0].name, "Cin");
    EXPECT_EQ(sensor->electrodes[1].name, "Cdrv");
    EXPECT_EQ(sensor->electrodes[2].name, "GND");
}

TEST(CliExport, BadCommandLinesAreRefused)
{
    const auto dir = ScratchDir("cli_export_bad");
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    // A valid sensor file, so that the refusal in the last case can be put down to --pitch and not
    // to the file's content.
    std::ofstream(dir / "s.toml")
        << "[[electrode]]\nname = \"A\"\nrole = \"sense\"\nshapes = [ { disc = { "
           "centre = [0, 0], diameter = 1 } } ]\n";
    struct Case {
        std::string arguments;
        const char* message;
    };
    for (const Case& c :
        { Case { "'" + layout + "'", "give --gerber DIR, --dxf FILE, --svg FILE or --kicad" },
            Case {
                "'" + layout + "' --pitch 1e-9 --gerber out", "--pitch must be at least 0.001 mm" },
            Case { "'" + (dir / "s.toml").string() + "' --pitch 1 --gerber out",
                "--pitch goes with a .pat layout" } }) {
        const ShellRun run = RunShell(Calc + " export " + c.arguments, dir);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// A layout out as an SVG drawing and back in through the SVG module: the same
// electrodes with their roles, the same cells of copper.
TEST(CliExport, LayoutToSvgAndBack)
{
    const auto dir = ScratchDir("cli_export_svg");
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    const auto svg = dir / "button_ring.svg";
    const ShellRun run = RunShell(
        Calc + " export '" + layout + "' --pitch 0.25 --svg '" + svg.string() + "'", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto back = dir / "back.toml";
    const ShellRun in
        = RunShell(Calc + " import '" + svg.string() + "' --out '" + back.string() + "'", dir);
    ASSERT_EQ(in.status, 0) << in.err;
    const auto sensor = quorvane::sensor::ReadSensorFile(back);
    ASSERT_TRUE(sensor) << sensor.Error().message;
    PatternGridData grid;
    // The reference is built in-process from the same layout at the same 0.25 mm pitch as the
    // exported drawing, so the comparison does not depend on the command's own output.
    ASSERT_TRUE(LoadPatternFile(layout, grid, PatternReader::Sources::StreamsToo));
    const quorvane::sensor::Sensor original = quorvane::sensor::PatternSensor(grid, 0.25);
    ASSERT_EQ(sensor->electrodes.size(), original.electrodes.size());
    for (std::size_t e = 0; e < original.electrodes.size(); ++e) {
        EXPECT_EQ(sensor->electrodes[e].name, original.electrodes[e].name);
        EXPECT_EQ(sensor->electrodes[e].role, original.electrodes[e].role);
    }
    // Cell by cell at the layout's pitch, the same owner.
    const auto box = quorvane::sensor::SensorBounds(original);
    // Both sensors are rasterised over the original's bounds. With a box of its own, the imported
    // sensor could have its grid shifted by a small difference in its edges, and cells would no
    // longer match one to one.
    const auto before
        = quorvane::sensor::RasteriseLayer(original, quorvane::sensor::CopperLayer::Top, box, 0.25);
    const auto after
        = quorvane::sensor::RasteriseLayer(*sensor, quorvane::sensor::CopperLayer::Top, box, 0.25);
    EXPECT_EQ(after.owner, before.owner);
}

TEST(CliImport, SvgsThatMakeNoSensorAreRefusedAndNothingWritten)
{
    const auto dir = ScratchDir("cli_import_svg_bad");
    // This drawing has a shape but no width, height or viewBox to give it a size; empty.svg has a
    // size but nothing drawn. Each therefore fails for one reason alone.
    std::ofstream(dir / "nosize.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\" height=\"1\"/></svg>\n";
    std::ofstream(dir / "empty.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1mm\" height=\"1mm\"/>\n";
    const auto out = dir / "out.toml";
    for (const auto& [file, message] : std::vector<std::pair<std::string, std::string>> {
             { "nosize.svg", "nosize.svg:1: the document has no size" },
             { "empty.svg", "empty.svg: draws no filled shapes" } }) {
        const ShellRun run = RunShell(
            Calc + " import '" + (dir / file).string() + "' --out '" + out.string() + "'", dir);
        EXPECT_EQ(run.status, 2) << file;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << file;
    }
}

// A sensor file's electrodes take their copper from an SVG drawing (through
// the SVG module) and a Gerber layer that export wrote; what the files lack
// is refused with the sensor file's line, status 2.
TEST(CliSensorFile, ElectrodesFromAnSvgDrawingAndAGerberLayer)
{
    const auto dir = ScratchDir("cli_sensor_from");
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    // Changing into the scratch folder lets the commands and the sensor file name ring.svg and fab
    // by relative paths.
    const std::string in = "cd '" + dir.string() + "' && ";
    for (const std::string option : { "--svg 'ring.svg'", "--gerber 'fab'" }) {
        const ShellRun run
            = RunShell(in + Calc + " export '" + layout + "' --pitch 0.25 " + option, dir);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const auto write = [&](const std::string& id) {
        std::ofstream(dir / "from.toml")
            << "[[electrode]]\nname = \"BTN\"\nrole = \"sense\"\nfrom = { svg = \"ring.svg\", id "
               "= \""
            << id
            << "\" }\n[[electrode]]\nname = \"TX\"\nrole = \"drive\"\nfrom = { gerber = "
               "\"fab/button_ring-F_Cu.gbr\", at = [9.1, 8] }\n";
    };
    write("Cin");
    const ShellRun good = RunShell(in + Calc + " export from.toml --dxf 'from.dxf'", dir);
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "from.dxf"));

    // The drawing holds no element RX. TX's reference is the one that just worked, so the failure
    // belongs to BTN.
    write("RX");
    // A new output name is needed here: from.dxf exists from the good run and would say nothing
    // about whether this one wrote a file.
    const ShellRun bad = RunShell(in + Calc + " export from.toml --dxf 'bad.dxf'", dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("from.toml:4: electrode BTN: from: "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("no element \"RX\""), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.dxf"));
}
