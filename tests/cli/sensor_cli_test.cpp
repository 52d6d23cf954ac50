// quorvane-calc on sensor files as a designer runs it: a bad file refused
// before anything is written, the sensor's picture, its setting, the figures
// per electrode and pair as the output writes them, and the SPICE netlist
// read back by ngspice.

#include "cli/capacitance_report.h"
#include "cli/sensor_report.h"
#include "ngspice_matrix.h"
#include "render/sensor_labels.h"
#include "scratch_dir.h"
#include "sensor/electrode_area.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <QColor>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>

namespace {

namespace fs = std::filesystem;
using quorvane::sensor::PairFigures;
using quorvane::sensor::SensorFigures;

// The button of the README: a disc in a drive ring over a ground plane on
// the bottom copper, under glass, a finger on it.
const char* const ButtonToml = R"(margin_mm = 10
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 0.1, er = 3.0 },
          { thickness_mm = 2.0, er = 7.0 } ]

[[electrode]]
name = "BTN"
role = "sense"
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
)";

// Four slider segments and a drive trace over a hatched ground.
const char* const SliderToml = R"(margin_mm = 8
substrate = { thickness_mm = 1.0, er = 4.2 }
cover = [ { thickness_mm = 1.5, er = 3.5 } ]

[[electrode]]
name = "SEG"
role = "sense"
shapes = [ { rect = { from = [0, 0], to = [7, 7] } } ]
repeat = { count = 4, step = [8, 0] }

[[electrode]]
name = "TX"
role = "drive"
shapes = [ { trace = { points = [[-1, -1.5], [32, -1.5]], width = 0.6 } } ]

[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { hatch = { from = [-3, -4], to = [34, 10], line = 0.3, spacing = 1.5 } } ]
)";

fs::path Dir()
{
    return ScratchDir("sensor_cli");
}

fs::path Written(const std::string& name, const std::string& text)
{
    const fs::path path = Dir() / name;
    std::ofstream(path) << text;
    return path;
}

ShellRun RunCli(const std::string& args)
{
    return RunShell("cd '" + Dir().string() + "' && '" QUORVANE_CALC_BINARY "' " + args, Dir());
}

std::string Example(const std::string& name)
{
    return std::string("'") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

struct BadRun {
    const char* name;
    const char* bad; // the second file's text
    const char* options;
    const char* message;
};

void PrintTo(const BadRun& c, std::ostream* out)
{
    *out << c.name;
}

class SensorCliRefuses : public testing::TestWithParam<BadRun> { };

// A good file named first is not run either: nothing is printed or written.
TEST_P(SensorCliRefuses, WithTheLineAndTheReasonBeforeAnythingRuns)
{
    Written("good.toml", ButtonToml);
    Written("bad.toml", GetParam().bad);
    fs::remove(Dir() / "out.csv");
    const ShellRun run
        = RunCli(std::string(GetParam().options) + " --csv out.csv good.toml bad.toml");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(Dir() / "out.csv"));
}

INSTANTIATE_TEST_SUITE_P(Files, SensorCliRefuses,
    testing::Values(
        BadRun { "tiny_disc",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [0, 0], diameter = 1e-7 } } ]\n",
            "--capacitance",
            "bad.toml:4: electrode A: shapes 1: disc: \"diameter\" must be at least 0.001 mm" },
        BadRun { "unknown_key",
            "colour = 1\n[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [0, 0], diameter = 1 } } ]\n",
            "--capacitance", "bad.toml:1: unknown key \"colour\"" },
        BadRun { "overlapping_electrodes",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { rect = { from = [0, 0], to = [2, 2] } } ]\n"
            "[[electrode]]\nname = \"B\"\nrole = \"drive\"\n"
            "shapes = [ { rect = { from = [1, 1], to = [3, 3] } } ]\n",
            "--capacitance",
            "bad.toml:5: the copper of electrodes \"A\" and \"B\" overlaps on the top layer" },
        BadRun { "stack_on_the_command_line", ButtonToml, "--capacitance --cover 1:3",
            "--cover: good.toml sets its own stack-up, margin and finger" },
        BadRun { "finger_on_the_command_line", ButtonToml, "--capacitance --finger-mm 9",
            "--finger-mm: good.toml sets its own" },
        BadRun { "no_pair_to_judge",
            "[[electrode]]\nname = \"A\"\nrole = \"sense\"\n"
            "shapes = [ { rect = { from = [0, 0], to = [2, 2] } } ]\n",
            "--capacitance --require 'cp>=1fF'",
            "--require judges drive-sense pairs, and bad.toml has no drive electrode" }),
    [](const auto& test) { return std::string(test.param.name); });

// Without --capacitance a sensor file is read and checked, and its
// electrodes listed, repeats made into their numbered names.
TEST(SensorCli, ListsTheElectrodesOfAGoodFile)
{
    Written("slider.toml", SliderToml);
    const ShellRun run = RunCli("--json slider.toml");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> names;
    for (const auto& electrode : json["electrodes"])
        names.push_back(electrode["name"]);
    EXPECT_EQ(names, (std::vector<std::string> { "SEG1", "SEG2", "SEG3", "SEG4", "TX", "GND" }));
    EXPECT_EQ(json["electrodes"][5]["layer"], "bottom");
    EXPECT_FALSE(json.contains("capacitance"));
}

std::size_t PixelsOf(const QImage& image, QRgb colour)
{
    std::size_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu) ? 1 : 0;
    return count;
}

// The picture draws the copper at its true size: the disc and the ring,
// each in its own colour, cover areas in the ratio of theirs (the disc's
// name box takes a little of it), and the bottom copper is drawn lighter.
TEST(SensorCli, DrawsTheElectrodesAtTheirTrueSizes)
{
    Written("button.toml", ButtonToml);
    const ShellRun run = RunCli("--png button.png button.toml");
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage picture((Dir() / "button.png").c_str());
    ASSERT_FALSE(picture.isNull());
    const double disc = std::numbers::pi * 5.0 * 5.0;
    const double ring = std::numbers::pi * (6.5 * 6.5 - 5.5 * 5.5);
    // The first colours of the picture's palette: sense, drive.
    const auto btn = static_cast<double>(PixelsOf(picture, 0x4e79a7));
    const auto tx = static_cast<double>(PixelsOf(picture, 0xf28e2b));
    ASSERT_GT(tx, 1000.0);
    EXPECT_NEAR(btn / tx, disc / ring, 0.04 * disc / ring);
    // The ground's grey kept at 45 % over white: its solid grey only where
    // an edge's smoothing happens to mix it.
    const std::size_t light = PixelsOf(picture, qRgb(203, 203, 203));
    EXPECT_GT(light, 1000u);
    EXPECT_LT(PixelsOf(picture, 0x8c8c8c), light / 100);
}

TEST(SensorCli, PictureThatCannotBeWrittenFails)
{
    Written("button.toml", ButtonToml);
    const ShellRun run = RunCli("--png no/such/folder/button.png button.toml");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no/such/folder/button.png: "), std::string::npos) << run.err;
}

struct LabelCase {
    const char* name;
    const char* toml;
};

class SensorLabels : public testing::TestWithParam<LabelCase> { };

// Each name lies on its own copper; one of the bottom layer where the top
// layer leaves room for it, off the top's copper; and apart from the others.
TEST_P(SensorLabels, SitOnTheirOwnCopperApart)
{
    const auto sensor = quorvane::sensor::ParseSensor(GetParam().toml, "test.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    constexpr double Clearance = 2.0;
    const auto points = ElectrodeLabelPoints(*sensor, Clearance);
    ASSERT_EQ(points.size(), sensor->electrodes.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& electrode = sensor->electrodes[i];
        EXPECT_TRUE(quorvane::sensor::ElectrodeArea(electrode).Contains(points[i]))
            << electrode.name;
        if (electrode.layer == quorvane::sensor::CopperLayer::Bottom) {
            for (const auto& other : sensor->electrodes) {
                if (other.layer == quorvane::sensor::CopperLayer::Top) {
                    EXPECT_FALSE(quorvane::sensor::ElectrodeArea(other).Contains(points[i]))
                        << electrode.name << " under " << other.name;
                }
            }
        }
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_GE(std::hypot(points[i].x - points[k].x, points[i].y - points[k].y), Clearance)
                << electrode.name << " and " << sensor->electrodes[k].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sensors, SensorLabels,
    testing::Values(LabelCase { "button", ButtonToml }, LabelCase { "slider", SliderToml },
        // A drive frame half a millimetre wide round a key: no sample of the
        // coarse grid falls on it.
        LabelCase { "thin_frame",
            "[[electrode]]\nname = \"KEY\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]\n"
            "[[electrode]]\nname = \"TX\"\nrole = \"drive\"\n"
            "shapes = [ { rect = { from = [-28, -28], to = [28, 28] } } ]\n"
            "subtract = [ { rect = { from = [-27.5, -27.5], to = [27.5, 27.5] } } ]\n" }),
    [](const auto& test) { return std::string(test.param.name); });

// Two drives and two senses, as a solve gives them.
SensorFigures Figures()
{
    using quorvane::sensor::ElectrodeFigures;
    using quorvane::sensor::Role;
    SensorFigures f;
    const auto sense = [](const char* name, double cp, double cp1) {
        ElectrodeFigures e;
        e.name = name;
        e.role = Role::Sense;
        e.cp = cp;
        e.cpError = FigureError { 0.004, 3, false };
        e.cp1 = cp1;
        e.cp1Error = FigureError { 0.005, 3, false };
        e.deltaCp = cp1 - cp;
        e.deltaCpError = FigureError { 0.01, 3, false };
        return e;
    };
    const auto driving = [](const char* name) {
        ElectrodeFigures e;
        e.name = name;
        e.role = Role::Drive;
        return e;
    };
    f.electrodes
        = { driving("TX1"), sense("S1", 950, 1200), driving("TX2"), sense("S2", 900, 1150) };
    const auto pair = [](const char* drive, const char* s, double cm0, double cm1) {
        PairFigures p;
        p.drive = drive;
        p.sense = s;
        p.cm0 = cm0;
        p.cm0Error = FigureError { 0.006, 3, false };
        p.cm1 = cm1;
        p.cm1Error = FigureError { 0.007, 3, false };
        p.delta = cm1 - cm0;
        p.deltaError = FigureError { 0.012, 3, false };
        p.ratio = (cm1 - cm0) / cm0;
        return p;
    };
    f.pairs = { pair("TX1", "S1", 412, 298), pair("TX1", "S2", 40, 38), pair("TX2", "S1", 35, 33),
        pair("TX2", "S2", 400, 290) };
    f.levels = { { 1.0, 1000, { 14, 22 }, 0.5 }, { 0.5, 200, { 12, 20 }, 0.1 } };
    f.seconds = 0.6;
    return f;
}

// The layout's keys hold the first drive with the first sense; every
// electrode is under its name and every pair in the solve's order.
TEST(SensorReport, KeepsTheLayoutsKeysForTheFirstPair)
{
    const SensorFigures f = Figures();
    const auto json = SensorCapacitanceJson(f, {}, {});
    EXPECT_EQ(json["cm_ff"], nlohmann::ordered_json({ 412.0, 298.0 }));
    EXPECT_EQ(json["delta_ff"], -114.0);
    EXPECT_EQ(json["cp_ff"], 950.0);
    EXPECT_EQ(json["error"]["cp"]["relative"], 0.004);
    EXPECT_EQ(json["electrodes"]["S2"]["cp1_ff"], 1150.0);
    EXPECT_EQ(json["electrodes"]["TX2"]["role"], "drive");
    EXPECT_FALSE(json["electrodes"]["TX2"].contains("cp_ff"));
    ASSERT_EQ(json["pairs"].size(), 4u);
    EXPECT_EQ(json["pairs"][3]["drive"], "TX2");
    EXPECT_EQ(json["pairs"][3]["sense"], "S2");
    EXPECT_EQ(json["pairs"][2]["cm_ff"][0], 35.0);
    EXPECT_FALSE(json.contains("matrix"));
}

// A sensor of one sense electrode (self-capacitance) has no pair: its Cp
// stands in the layout's key, the pair's keys are null.
TEST(SensorReport, GivesTheCpOfASenseElectrodeAlone)
{
    SensorFigures f = Figures();
    f.electrodes = { f.electrodes[1] };
    f.pairs.clear();
    const auto json = SensorCapacitanceJson(f, {}, {});
    EXPECT_TRUE(json["cm_ff"].is_null());
    EXPECT_TRUE(json["delta_ff"].is_null());
    EXPECT_EQ(json["cp_ff"], 950.0);
    EXPECT_TRUE(json["pairs"].empty());
    EXPECT_EQ(SensorCapacitanceText(f, {}, {}, false).find("  Cm "), std::string::npos);
}

TEST(SensorReport, WritesEveryFigureWithItsUnitAndError)
{
    SensorFigures f = Figures();
    f.maxwell = MaxwellMatrix { { "TX1", "S1" }, { { 800, -412 }, { -412, 950 } } };
    const std::string text = SensorCapacitanceText(f, {}, {}, false);
    EXPECT_NE(text.find("  Cp S1           0.950 \u2192 1.200 pF \u00b1 0.5 % (\u0394Cp 0.250 pF "
                        "\u00b1 1.0 %)\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("  Cm TX2\u2013S2       0.400 \u2192 0.290 pF \u00b1 0.7 % (\u0394Cm "
                        "\u22120.110 pF \u00b1 1.2 %, \u221227.5 %)\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("  field solve     1000 nodes (14 22), 200 nodes (12 20), 0.6 s\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Maxwell capacitance matrix"), std::string::npos);
    const auto json = SensorCapacitanceJson(f, {}, {});
    EXPECT_EQ(json["matrix"]["names"], nlohmann::ordered_json({ "TX1", "S1" }));
    EXPECT_EQ(json["matrix"]["mutual_ff"][0][1], 412.0);
    EXPECT_EQ(json["matrix"]["to_box_ff"][1], 538.0);
}

// Each pair is a case of its own: the file is as bad as its worst pair.
TEST(SensorReport, JudgesEachPairAndTheFileByTheWorst)
{
    const SensorFigures f = Figures();
    DecisionOptions options;
    options.requirements = std::get<std::vector<Requirement>>(ParseRequirements("dC<=-100fF"));
    CaseDecisions decisions(options, { "file", "drive", "sense" });
    PairDecisions decided;
    for (const PairFigures& pair : f.pairs)
        decided.push_back(decisions.Add({ "s.toml", pair.drive, pair.sense }, PairBands(f, pair)));
    ASSERT_TRUE(decided[0].judgement && decided[1].judgement);
    EXPECT_EQ(decided[0].judgement->verdict, Verdict::Pass);
    EXPECT_EQ(decided[1].judgement->verdict, Verdict::Fail);
    const Judgement file = FileJudgement(decided);
    EXPECT_EQ(file.verdict, Verdict::Fail);
    EXPECT_EQ(file.failed, std::vector<std::string> { "dC<=-100fF" });
    EXPECT_EQ(decisions.Worst(), Verdict::Fail);
    const auto json = SensorCapacitanceJson(f, decided, options);
    EXPECT_EQ(json["pairs"][0]["requirements"]["verdict"], "pass");
    EXPECT_EQ(json["pairs"][1]["requirements"]["verdict"], "fail");
    EXPECT_NE(SensorCapacitanceText(f, decided, options, false)
                  .find("  requirements TX1\u2013S2 fail: dC<=-100fF\n"),
        std::string::npos);
}

// --spice writes the run's Maxwell matrix so that ngspice's AC analysis of
// it gives the matrix back (to its symmetric mean) within 1e-6.
TEST(SpiceCliSlow, NetlistOfALayoutGivesItsMatrixBackInNgspice)
{
    fs::remove(Dir() / "button.cir");
    const ShellRun run = RunCli(
        "--capacitance --margin 2 --json --matrix --spice button.cir " + Example("button_ring"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    const auto& maxwell = json["capacitance"]["maxwell_ff"];
    const std::size_t n = maxwell["conductors"].size();
    ASSERT_EQ(n, 4u);
    const std::string netlist = ReadAll(Dir() / "button.cir");
    EXPECT_NE(netlist.find(".subckt BUTTON_RING Cin Cdrv GND_N finger\n"), std::string::npos)
        << netlist;
    EXPECT_NE(netlist.find("* Stack-up: pitch 0.5 mm, cover 1 mm er 3, substrate 1.6 mm er 4.4; "
                           "box margin 2 mm; mesh level 1.\n"),
        std::string::npos)
        << netlist;
    const NgspiceMatrix spice = MatrixByNgspice(Dir(), "button.cir", "BUTTON_RING", n);
    ASSERT_EQ(spice.failure, "");
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k) {
            const double m = maxwell["matrix"][j][k].get<double>();
            const double symmetric = (m + maxwell["matrix"][k][j].get<double>()) / 2.0;
            EXPECT_NEAR(spice.maxwellFf[j][k], symmetric, 1e-6 * std::abs(symmetric))
                << "M(" << j << ", " << k << ")";
        }
}

struct SpiceRun {
    const char* name;
    const char* args;
    int status;
    const char* message;
};

void PrintTo(const SpiceRun& c, std::ostream* out)
{
    *out << c.name;
}

class SpiceCliFailsSlow : public testing::TestWithParam<SpiceRun> { };

// A netlist that cannot be written fails the run; one that would replace an
// input or that has no run to come from is refused before any solve.
TEST_P(SpiceCliFailsSlow, WithItsReason)
{
    const ShellRun run = RunCli(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, SpiceCliFailsSlow,
    testing::Values(SpiceRun { "missing_folder",
                        "--capacitance --margin 2 --spice no/such/b.cir '" QUORVANE_EXAMPLES_DIR
                        "/button_ring.pat'",
                        1, "no/such/b.cir: " },
        SpiceRun { "without_capacitance",
            "--spice b.cir '" QUORVANE_EXAMPLES_DIR "/button_ring.pat'", 2,
            "--spice goes with --capacitance" },
        SpiceRun { "two_files",
            "--capacitance --spice b.cir '" QUORVANE_EXAMPLES_DIR
            "/button_ring.pat' '" QUORVANE_EXAMPLES_DIR "/slider.pat'",
            2, "--spice writes one netlist" },
        SpiceRun { "over_the_input",
            "--capacitance --spice '" QUORVANE_EXAMPLES_DIR
            "/button_ring.pat' '" QUORVANE_EXAMPLES_DIR "/button_ring.pat'",
            2, "is the input" }),
    [](const auto& test) { return std::string(test.param.name); });

// One solve of the button: the setting records the sensor file, its
// checksum and the stack in the sensor file's key names, every cover layer
// among them; the pair is judged and written to the CSV as a case of its
// own, named by its drive and sense electrodes.
TEST(SensorCliSlow, ButtonRecordsItsSettingAndJudgesItsPair)
{
    const fs::path path = Written("button.toml", ButtonToml);
    fs::remove(Dir() / "button.csv");
    const ShellRun run
        = RunCli("--capacitance --json --noise-ff 10 --require 'dC<=-100fF' --csv button.csv "
                 "button.toml");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    const auto& setting = json["setting"];
    EXPECT_EQ(setting["file"], "button.toml");
    const ShellRun sum = RunShell("sha256sum '" + path.string() + "'", Dir() / "sum");
    EXPECT_EQ(setting["sha256"], sum.out.substr(0, 64));
    EXPECT_EQ(setting["margin_mm"], 10.0);
    EXPECT_EQ(setting["substrate"], nlohmann::json({ { "thickness_mm", 1.6 }, { "er", 4.4 } }));
    EXPECT_EQ(setting["cover"],
        nlohmann::json::parse(
            R"([{"thickness_mm": 0.1, "er": 3.0}, {"thickness_mm": 2.0, "er": 7.0}])"));
    EXPECT_EQ(setting["finger"],
        nlohmann::json::parse(
            R"({"diameter_mm": 9.0, "at": [0.0, 0.0], "model": "grounded", "hover_mm": 0.0})"));
    EXPECT_EQ(setting["mesh_level"], 1);
    EXPECT_FALSE(setting.contains("pitch_mm"));

    const auto& c = json["capacitance"];
    ASSERT_EQ(c["pairs"].size(), 1u);
    const auto& pair = c["pairs"][0];
    EXPECT_EQ(pair["drive"], "TX");
    EXPECT_EQ(pair["sense"], "BTN");
    EXPECT_EQ(c["cm_ff"], pair["cm_ff"]);
    EXPECT_EQ(c["delta_ff"], pair["delta_ff"]);
    EXPECT_EQ(c["cp_ff"], c["electrodes"]["BTN"]["cp_ff"]);
    EXPECT_LT(pair["delta_ff"].get<double>(), -100.0);
    EXPECT_EQ(pair["requirements"]["verdict"], "pass");
    EXPECT_EQ(json["requirements"]["verdict"], "pass");
    EXPECT_NEAR(pair["snr"]["value"].get<double>(), -pair["delta_ff"].get<double>() / 10.0, 1e-9);

    const std::string csv = ReadAll(Dir() / "button.csv");
    EXPECT_EQ(csv.rfind("file,drive,sense,", 0), 0u) << csv;
    EXPECT_NE(csv.find("\nbutton.toml,TX,BTN,"), std::string::npos) << csv;
}

// A four-segment slider of self-capacitance electrodes over a ground plane:
// its JSON gives the first segment's Cp in the layout's key and the matrix of
// the segments, the ground and the finger, and ngspice's AC analysis of its
// netlist gives the matrix back within 1e-6.
TEST(SpiceCliSlow, NetlistOfAFourSegmentSliderGivesItsMatrixBackInNgspice)
{
    Written("slider4.toml", R"(margin_mm = 3
substrate = { thickness_mm = 1.0, er = 4.2 }
cover = [ { thickness_mm = 1.0, er = 3.0 } ]

[[electrode]]
name = "SEG"
role = "sense"
shapes = [ { rect = { from = [0, 0], to = [6, 6] } } ]
repeat = { count = 4, step = [7, 0] }

[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-1, -1], to = [28, 7] } } ]

[finger]
diameter_mm = 6
at = [10, 3]
)");
    fs::remove(Dir() / "slider4.cir");
    const ShellRun run = RunCli("--capacitance --json --matrix --spice slider4.cir slider4.toml");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    const auto& c = json["capacitance"];
    EXPECT_TRUE(c["cm_ff"].is_null());
    EXPECT_EQ(c["cp_ff"], c["electrodes"]["SEG1"]["cp_ff"]);
    const auto& matrix = c["matrix"];
    EXPECT_EQ(matrix["names"], nlohmann::json({ "SEG1", "SEG2", "SEG3", "SEG4", "GND", "finger" }));
    const std::size_t n = matrix["names"].size();
    const std::string netlist = ReadAll(Dir() / "slider4.cir");
    EXPECT_NE(netlist.find(".subckt SLIDER4 SEG1 SEG2 SEG3 SEG4 GND_N finger\n"), std::string::npos)
        << netlist;
    EXPECT_NE(netlist.find("* Stack-up: cover 1 mm er 3 (from the top copper upward), substrate 1 "
                           "mm er 4.2 between the top and bottom copper; box margin 3 mm; mesh "
                           "level 1.\n"),
        std::string::npos)
        << netlist;
    const NgspiceMatrix spice = MatrixByNgspice(Dir(), "slider4.cir", "SLIDER4", n);
    ASSERT_EQ(spice.failure, "");
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k) {
            const double symmetric = (matrix["maxwell_ff"][j][k].get<double>()
                                         + matrix["maxwell_ff"][k][j].get<double>())
                / 2.0;
            EXPECT_NEAR(spice.maxwellFf[j][k], symmetric, 1e-6 * std::abs(symmetric))
                << "M(" << j << ", " << k << ")";
        }
}

} // namespace
