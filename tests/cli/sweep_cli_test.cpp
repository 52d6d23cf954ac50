// quorvane-calc sweep as a user runs it: bad --vary and cases refused with
// status 2 before any solve, each row the figures of a single --capacitance
// run with its setting to the bit, and the same bytes whatever --jobs, after
// a resume, from shards merged by map, or from a table of the same cases.

#include "cli/sweep_decisions.h"
#include "cli/sweep_rows.h"
#include "physics/case_table.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path Scratch(const std::string& name)
{
    return ScratchDir("sweep") / name;
}

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";
const std::string Ring = std::string(" '") + QUORVANE_EXAMPLES_DIR + "/button_ring.pat'";

// Runs a shell command line in the scratch directory; $Q stands for
// quorvane-calc.
ShellRun Shell(const std::string& line)
{
    const fs::path capture = Scratch("run");
    return RunShell(
        "cd '" + capture.parent_path().string() + "' && Q=" + Calc + "; " + line, capture);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The row lines (all but the header), in the order of their cases.
std::vector<std::string> RowLines(const std::string& text)
{
    std::vector<std::string> rows = Lines(text);
    if (!rows.empty())
        rows.erase(rows.begin());
    std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
        return Json::parse(a)["case"].get<int>() < Json::parse(b)["case"].get<int>();
    });
    return rows;
}

struct BadCase {
    const char* name;
    std::string line;
    const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SweepBadInputTest : public testing::TestWithParam<BadCase> { };

TEST_P(SweepBadInputTest, ExitsWithStatusTwoAndSaysWhy)
{
    const ShellRun run = Shell(GetParam().line);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Lines, SweepBadInputTest,
    testing::Values(BadCase { "NothingVaried", "$Q sweep" + Ring, "needs --vary" },
        BadCase {
            "NoEquals", "$Q sweep --vary pitch_mm" + Ring, "--vary \"pitch_mm\" is not KEY=" },
        BadCase { "UnknownKey", "$Q sweep --vary cover_mm=1,2" + Ring, "is not a setting" },
        BadCase { "RangeWithoutStep", "$Q sweep --vary pitch_mm=0.5:1" + Ring, "FROM:TO:STEP" },
        BadCase { "StepZero", "$Q sweep --vary pitch_mm=0.5:1:0" + Ring, "step must be above 0" },
        BadCase {
            "NotANumber", "$Q sweep --vary margin_mm=10,wide" + Ring, "\"wide\" is not a number" },
        BadCase { "VariedTwice",
            "$Q sweep --vary cover.thickness_mm=1 --vary cover.1.thickness_mm=2" + Ring,
            "cover.1.thickness_mm is varied twice" },
        BadCase { "CaseBelowVacuum", "$Q sweep --vary cover.er=3,0.5" + Ring, "case 1: " },
        BadCase { "HalfALevel", "$Q sweep --vary mesh_level=1,2.5" + Ring, "case 1: mesh_level:" },
        BadCase { "VaryAndCases",
            "echo pitch_mm > c.csv; $Q sweep --vary pitch_mm=1 --cases c.csv" + Ring, "excludes" },
        BadCase { "CasesOfWrongWidth",
            "printf 'pitch_mm,margin_mm\\n1,10\\n2\\n' > w.csv; $Q sweep --cases w.csv" + Ring,
            "w.csv:3: 1 values for 2 keys" },
        BadCase { "MatrixInASweep", "$Q sweep --matrix --vary pitch_mm=1" + Ring,
            "--matrix belongs to a single --capacitance run" },
        BadCase { "BadStackUpOption", "$Q sweep --cover 0:3 --vary pitch_mm=1" + Ring, "cover" },
        BadCase {
            "ShardThreeOfTwo", "$Q sweep --shard 3/2 --vary pitch_mm=1" + Ring, "--shard 3/2" },
        BadCase { "PlotOverRows",
            "touch same.jsonl && $Q sweep --vary pitch_mm=1 --out same.jsonl --png same.jsonl"
                + Ring,
            "written twice" },
        BadCase { "NoElectrodes", "$Q sweep --vary pitch_mm=1 /dev/null", "no Cin and Cdrv" },
        BadCase { "FigureUnknown", "$Q sweep --vary pitch_mm=1 --figure dB" + Ring,
            "--figure dB: needs dC, ratio, cm0, cm1, cp or snr" },
        BadCase { "FigureSnrWithoutNoise", "$Q sweep --vary pitch_mm=1 --figure snr" + Ring,
            "--figure snr needs the controller's noise" },
        BadCase { "BadRequirement", "$Q sweep --vary pitch_mm=1 --require 'dC<=-1nF'" + Ring,
            "--require: " },
        BadCase { "CsvOverRows",
            "touch both.jsonl && $Q sweep --vary pitch_mm=1 --out both.jsonl --csv ./both.jsonl"
                + Ring,
            "both.jsonl: is written twice, by --out and by --csv" },
        // Format 1 wrote its settings in another shape than a single run's.
        BadCase { "ResumeOfTheFirstFormat",
            "echo '{\"format\": 1, \"sweep\": {}}' > first.jsonl; "
            "$Q sweep --vary pitch_mm=1 --resume --out first.jsonl"
                + Ring,
            "first.jsonl: holds the rows of another build: format 1 in the file, 2 in this "
            "build" }),
    [](const testing::TestParamInfo<BadCase>& test) { return test.param.name; });

// A small sensor: a disc in a drive ring under two cover layers in a 3 mm
// box, the ring's gap a named parameter, a finger on it (a case solves in
// about half a second).
const char* const RingToml = R"toml(margin_mm = 3
substrate = { thickness_mm = 1.0, er = 4.4 }
cover = [ { thickness_mm = 0.5, er = 3.0 }, { thickness_mm = 1.0, er = 7.0 } ]
[parameters]
button = 4
gap = 0.5
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = "button" } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = "button + 2*gap", outer_diameter = "button + 2*gap + 1" } } ]
[finger]
diameter_mm = 4
at = [0, 0]
)toml";

// A sensor file's cases are read and checked before any solve: a parameter
// the file has not, a value that makes no sensor (the case named, with the
// file's line), a key only a pattern file has, a cover layer or a finger
// the sensor has not, a stack-up option it sets itself, a pair it has not.
// A pattern file has no parameters, no second cover layer and no hovering
// finger.
TEST(SweepCliTest, ASensorFilesCasesAreCheckedBeforeAnySolve)
{
    std::ofstream(Scratch("ring.toml")) << RingToml;
    std::ofstream(Scratch("bare.toml")) << R"toml(margin_mm = 3
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 4 } } ]
)toml";
    const struct {
        std::string line;
        const char* says;
    } cases[] = {
        { "--vary parameters.gapp=1 ring.toml",
            "quorvane-calc: case 0: ring.toml:4: no parameter \"gapp\" to give a value to (the "
            "file's: button, gap).\n" },
        { "--vary parameters.gap=0.5,-6 ring.toml",
            "quorvane-calc: case 1: ring.toml:14: electrode TX: shapes 1: ring: "
            "\"inner_diameter\" " },
        { "--vary pitch_mm=0.5 ring.toml",
            "quorvane-calc: pitch_mm: ring.toml is a sensor file, whose shapes are drawn in "
            "millimetres" },
        { "--vary cover.3.er=2 ring.toml",
            "quorvane-calc: case 0: cover.3.er: the sensor's cover has 2 layers\n" },
        { "--vary cover.2.er=4,0.5 ring.toml",
            "quorvane-calc: case 1: cover.2.er: a relative permittivity is at least 1, not 0.5\n" },
        { "--vary margin_mm=3,0 ring.toml", "quorvane-calc: case 1: margin_mm must be a positive" },
        { "--vary finger.diameter_mm=4,0 ring.toml",
            "quorvane-calc: case 1: finger.diameter_mm must be a positive" },
        { "--vary finger.hover_mm=1 bare.toml",
            "quorvane-calc: case 0: finger.hover_mm: the sensor file has no [finger]\n" },
        { "--vary mesh_level=1,5 ring.toml", "quorvane-calc: case 1: mesh_level: " },
        { "--cover 1:3 --vary cover.1.er=2 ring.toml",
            "quorvane-calc: --cover: ring.toml sets its own stack-up, margin and finger" },
        { "--pair TX:GND --vary cover.1.er=2 ring.toml",
            "quorvane-calc: --pair: ring.toml has no sense electrode GND\n" },
        { "--require 'dC<=-1fF' --vary margin_mm=3 bare.toml",
            "quorvane-calc: --require, --noise-ff and --csv judge drive-sense pairs, and bare.toml "
            "has no drive electrode" },
        { "--vary parameters.gap=1" + std::string(Ring),
            "is a pattern file, which names no parameters" },
        { "--vary cover.2.thickness_mm=1" + std::string(Ring),
            "quorvane-calc: case 0: cover.2.thickness_mm: a sensor file's key" },
        { "--vary finger.hover_mm=1" + std::string(Ring),
            "quorvane-calc: case 0: finger.hover_mm: a sensor file's key" },
        { "--pair TX:BTN --vary pitch_mm=1" + std::string(Ring),
            "quorvane-calc: --pair names a sensor file's drive and sense electrodes" },
    };
    for (const auto& c : cases) {
        const ShellRun run = Shell("$Q sweep " + c.line);
        EXPECT_EQ(run.status, 2) << c.line << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.line << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.line;
    }
}

// A rows file another run holds locked is refused before any solve (the
// outputs that cannot be written: output_fault_test).
TEST(SweepCliTest, ALockedRowsFileIsRefusedAtOnce)
{
    const ShellRun locked
        = Shell("exec 9>>locked.jsonl && flock -n 9 && $Q sweep --pitch 1 --vary margin_mm=10 "
                "--out locked.jsonl"
            + Ring);
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "quorvane-calc: locked.jsonl: another sweep is writing this file\n");
}

// The plot's curves from rows: one per value of the second key, along the
// first key's values whatever the rows' order, each error bar the relative
// error times the figure; a figure a row has not (no finger) is left out.
TEST(SweepPlotTest, MakesACurvePerValueOfTheOtherKeys)
{
    SweepHeader header;
    header.base.file = "button.pat";
    header.cases = SweepCases { { "cover.1.thickness_mm", "finger.diameter_mm" },
        { { 1, 7 }, { 1, 9 }, { 2, 7 }, { 2, 9 } } };
    const auto row = [](int k, const char* delta, const char* cm1) {
        return std::string(R"({"case": )") + std::to_string(k)
            + R"(, "capacitance": {"cm_ff": [100, )" + cm1 + R"(], "delta_ff": )" + delta
            + R"(, "cp_ff": 50, "error": {"cm": [{"relative": 0.1}, )"
            + (std::string(cm1) == "null" ? "null" : R"({"relative": 0.2})")
            + R"(], "delta": {"relative": 0.5}, "cp": {"relative": 0.01}}}})";
    };
    const SweepPlot plot = SweepPlotOfRows(header,
        { row(3, "-4", "96"), row(0, "-10", "90"), row(2, "-8", "92"), row(1, "-12", "null") });
    EXPECT_EQ(plot.xKey, "cover.1.thickness_mm");
    ASSERT_EQ(plot.figures.size(), 4u);
    const SweepPlotFigure& delta = plot.figures[0];
    ASSERT_EQ(delta.curves.size(), 2u);
    EXPECT_EQ(delta.curves[0].label, "finger.diameter_mm=9");
    EXPECT_EQ(delta.curves[0].x, (std::vector<double> { 1, 2 }));
    EXPECT_EQ(delta.curves[0].y, (std::vector<double> { -12, -4 }));
    EXPECT_EQ(delta.curves[0].error, (std::vector<double> { 6, 2 }));
    EXPECT_EQ(delta.curves[1].label, "finger.diameter_mm=7");
    EXPECT_EQ(delta.curves[1].y, (std::vector<double> { -10, -8 }));
    // Case 1 has no Cm with the finger.
    const SweepPlotFigure& withFinger = plot.figures[2];
    ASSERT_EQ(withFinger.curves.size(), 2u);
    EXPECT_EQ(withFinger.curves[0].x, (std::vector<double> { 2 }));
    EXPECT_DOUBLE_EQ(withFinger.curves[0].error[0], 0.2 * 96);
}

// The cases judged in the order of the cases whatever the rows' order, the
// CSV's rows named by the varied keys' values, and the heat table's cells
// where their values put them (ratio in %), marked by their verdicts; a
// case no row gave stays empty.
TEST(SweepDecisionsTest, JudgesEachCaseAndPlacesItInTheTable)
{
    SweepHeader header;
    header.base.file = "button.pat";
    header.cases = SweepCases { { "cover.1.thickness_mm", "finger.diameter_mm" },
        { { 2, 9 }, { 2, 7 }, { 1, 9 }, { 1, 7 } } };
    const auto parts = [](double delta) {
        return CaseParts { { 100, 0.01 }, Band { 100 + delta, 0.01 }, Band { delta, 0.05 },
            { 50, 0.01 } };
    };
    DecisionOptions options;
    options.requirements = std::get<std::vector<Requirement>>(ParseRequirements("dC<=-10fF"));
    const fs::path csv = Scratch("decided.csv");
    options.csv = csv.string();
    // Case 1 is not among the rows (another shard's, say).
    const SweepDecisions decided = DecideSweep(
        options, header, { { 3, parts(-20) }, { 0, parts(-10.2) }, { 2, parts(-5) } });
    EXPECT_EQ(decided.status, 4);
    ASSERT_EQ(decided.cases.size(), 3u);
    EXPECT_EQ(decided.cases.at(0).judgement->verdict, Verdict::Marginal);
    EXPECT_EQ(decided.cases.at(2).judgement->verdict, Verdict::Fail);
    EXPECT_EQ(decided.cases.at(3).judgement->verdict, Verdict::Pass);

    const std::vector<std::string> lines = Lines(ReadAll(csv));
    ASSERT_EQ(lines.size(), 4u);
    std::string columns = "cover.1.thickness_mm,finger.diameter_mm";
    for (const std::string& column : CaseColumns())
        columns += "," + column;
    EXPECT_EQ(lines[0], columns);
    for (const auto& [line, start, verdict] : { std::tuple { 1, "2,9,100,0.01,", ",marginal" },
             std::tuple { 2, "1,9,", ",fail" }, std::tuple { 3, "1,7,", ",pass" } }) {
        EXPECT_EQ(lines[line].rfind(start, 0), 0u) << lines[line];
        EXPECT_EQ(lines[line].substr(lines[line].size() - std::string(verdict).size()), verdict)
            << lines[line];
    }

    const SweepHeatTable table = HeatTableOf(header, decided.cases, Quantity::Ratio, options);
    EXPECT_EQ(table.columnKey, "cover.1.thickness_mm");
    EXPECT_EQ(table.columns, (std::vector<double> { 1, 2 }));
    EXPECT_EQ(table.rows, (std::vector<double> { 7, 9 }));
    EXPECT_EQ(table.unit, "%");
    EXPECT_EQ(table.requirements, "dC<=-10fF");
    ASSERT_TRUE(table.At(0, 0) && table.At(0, 1) && table.At(1, 1));
    EXPECT_FALSE(table.At(1, 0)); // case 1: 2 mm, 7 mm
    EXPECT_EQ(table.At(0, 0)->value, -20.0 / 100.0 * 100.0);
    EXPECT_EQ(table.At(0, 0)->mark, SweepHeatCell::Mark::Pass);
    EXPECT_EQ(table.At(0, 1)->mark, SweepHeatCell::Mark::Fail);
    EXPECT_EQ(table.At(1, 1)->mark, SweepHeatCell::Mark::Marginal);
    // ΔC/C's error is the sum of its parts'.
    EXPECT_DOUBLE_EQ(table.At(1, 1)->error, 10.2 * 0.06);
}

// A sensor file's rows give each drive-sense pair its own case: its Cm and
// ΔCm from "pairs", its Cp from its own sense electrode; the CSV names the
// pair after the keys, every pair is judged, and the cases of the heat table
// are the shown pair's.
TEST(SweepDecisionsTest, ASensorsPairsAreEachJudgedWithTheirOwnSenseElectrode)
{
    SweepHeader header;
    header.base.file = "slider.toml";
    header.sensorSetting = Json::object();
    header.cases = SweepCases { { "margin_mm" }, { { 3 }, { 4 } } };
    const auto row = [](int k, double cm0a, double cm0b) {
        const auto pair = [](const char* sense, double cm0) {
            return Json { { "drive", "TX" }, { "sense", sense }, { "cm_ff", { cm0, cm0 - 20 } },
                { "delta_ff", -20 }, { "ratio", -20 / cm0 },
                { "error",
                    { { "cm", { { { "relative", 0.01 } }, { { "relative", 0.01 } } } },
                        { "delta", { { "relative", 0.01 } } } } } };
        };
        const auto electrode = [](double cp) {
            return Json { { "role", "sense" }, { "cp_ff", cp },
                { "error", { { "cp", { { "relative", 0.02 } } } } } };
        };
        return Json {
            { "case", k },
            { "capacitance",
                { { "electrodes",
                      { { "A", electrode(500) }, { "B", electrode(700) },
                          { "TX", { { "role", "drive" } } } } },
                    { "pairs", { pair("A", cm0a), pair("B", cm0b) } } } }
        }.dump();
    };
    const std::vector<SweepPairFigures> pairs
        = PairFiguresOfRows(header, { row(1, 300, 400), row(0, 100, 200), "not json" });
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].k, 1u);
    EXPECT_EQ(pairs[1].sense, "B");
    EXPECT_EQ(pairs[1].parts.cm0.value, 400);
    EXPECT_EQ(pairs[1].parts.cp.value, 700);
    EXPECT_EQ(pairs[2].parts.cp.value, 500);
    ASSERT_TRUE(pairs[2].parts.delta);
    EXPECT_EQ(pairs[2].parts.delta->value, -20);

    DecisionOptions options;
    // -20 fF on 100, 200, 300, 400 fF: 20 %, 10 %, 6.7 %, 5 %.
    options.requirements = std::get<std::vector<Requirement>>(ParseRequirements("ratio<=-8%"));
    const fs::path csv = Scratch("pairs.csv");
    options.csv = csv.string();
    std::vector<SweepCaseFigures> parts;
    for (const SweepPairFigures& p : pairs)
        parts.push_back({ p.k, p.parts, { p.drive, p.sense }, p.sense == "B" });
    const SweepDecisions decided = DecideSweep(options, header, parts);
    EXPECT_EQ(decided.status, 4);
    ASSERT_EQ(decided.cases.size(), 2u);
    EXPECT_EQ(decided.cases.at(0).figures[Quantity::Cp]->value, 700); // B's, shown
    EXPECT_EQ(decided.cases.at(0).judgement->verdict, Verdict::Pass); // 10 %
    EXPECT_EQ(decided.cases.at(1).judgement->verdict, Verdict::Fail); // 5 %
    const std::vector<std::string> lines = Lines(ReadAll(csv));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("margin_mm,drive,sense,cm0_ff,", 0), 0u) << lines[0];
    for (const auto& [line, start, verdict] :
        { std::tuple { 1, "3,TX,A,100,", ",pass" }, std::tuple { 2, "3,TX,B,200,", ",pass" },
            std::tuple { 3, "4,TX,A,300,", ",fail" }, std::tuple { 4, "4,TX,B,400,", ",fail" } }) {
        EXPECT_EQ(lines[line].rfind(start, 0), 0u) << lines[line];
        EXPECT_EQ(lines[line].substr(lines[line].size() - std::string(verdict).size()), verdict)
            << lines[line];
    }
}

// Two covers and two round fingers at a coarse pitch: four cases of about
// half a second each.
const std::string Sweep = "sweep --pitch 1 --vary cover.thickness_mm=1:1.5:0.5 --vary "
                          "finger.diameter_mm=7,9"
    + Ring;

// The text of a JSON line's member as written: from its value's first
// character to the end of its object, strings read over.
std::string MemberText(const std::string& line, const std::string& key)
{
    const std::string start = "\"" + key + "\": {";
    const std::size_t from = line.find(start);
    if (from == std::string::npos)
        return {};
    int depth = 0;
    bool quoted = false;
    for (std::size_t k = from + start.size() - 1; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted) {
            if (c == '\\')
                ++k;
            else if (c == '"')
                quoted = false;
        } else if (c == '"')
            quoted = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return line.substr(from + start.size() - 1, k - from - start.size() + 2);
    }
    return {};
}

// The figures without the solves' times, which differ from run to run.
Json WithoutTimes(Json figures)
{
    figures.erase("seconds");
    for (Json& level : figures["levels"])
        level.erase("seconds");
    return figures;
}

TEST(SweepCliSlow, EachRowHoldsTheFiguresOfASingleRunToTheBit)
{
    const ShellRun sweep = Shell("$Q " + Sweep + " --jobs 2 --png plot.png");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    // A PNG of the plot's size: the signature, then IHDR's width and height.
    const std::string png = ReadAll(Scratch("plot.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xb0\0\0\x03\x84", 8)); // 1200 x 900
    const std::vector<std::string> lines = Lines(sweep.out);
    ASSERT_EQ(lines.size(), 5u);
    const Json header = Json::parse(lines[0]);
    EXPECT_EQ(
        header["sweep"]["keys"], Json::array({ "cover.1.thickness_mm", "finger.diameter_mm" }));
    EXPECT_EQ(header["sweep"]["cases"], Json::parse("[[1, 7], [1, 9], [1.5, 7], [1.5, 9]]"));

    const char* single[] = { "--cover 1:3 --finger-mm 7", "--cover 1:3 --finger-mm 9",
        "--cover 1.5:3 --finger-mm 7", "--cover 1.5:3 --finger-mm 9" };
    for (std::size_t k = 0; k < 4; ++k) {
        const Json row = Json::parse(lines[k + 1]);
        EXPECT_EQ(row["case"], k);
        EXPECT_EQ(row["setting"]["cover"][0]["thickness_mm"], header["sweep"]["cases"][k][0]);
        EXPECT_EQ(row["setting"]["finger"]["diameter_mm"], header["sweep"]["cases"][k][1]);
        EXPECT_EQ(row["setting"]["pitch_mm"], 1);
        const ShellRun run
            = Shell(std::string("$Q --json --capacitance --pitch 1 ") + single[k] + Ring);
        ASSERT_EQ(run.status, 0) << run.err;
        // One record of the setting, written by one function: the same
        // bytes as the single run's.
        EXPECT_EQ(MemberText(lines[k + 1], "setting"), MemberText(run.out, "setting")) << single[k];
        EXPECT_NE(MemberText(run.out, "setting"), "");
        // Doubles are written in their shortest round-trip form: equal
        // text is equal bits.
        EXPECT_EQ(
            row["capacitance"].dump(), WithoutTimes(Json::parse(run.out)["capacitance"]).dump())
            << single[k];
    }
}

// The CSV through Python's csv module and float(): each case's row holds
// its varied values and its figures, every number the JSON row's double;
// with a requirement no case meets, each is "fail" and the status 4.
TEST(SweepCliSlow, TheCsvReadsBackInPythonToTheRowsDoubles)
{
    const ShellRun sweep
        = Shell("$Q sweep --pitch 1 --vary cover.thickness_mm=1,1.5 --vary finger.diameter_mm=7 "
                "--require 'dC<=-1000fF' --csv cases.csv --out rows.jsonl"
            + Ring);
    ASSERT_EQ(sweep.status, 4) << sweep.err;
    EXPECT_NE(
        sweep.err.find("requirements: 0 of 2 cases pass, 0 marginal, 2 fail"), std::string::npos)
        << sweep.err;
    const fs::path script = Scratch("read_csv.py");
    std::ofstream(script) << R"(import csv, json, sys
rows = [json.loads(line) for line in open("rows.jsonl")][1:]
with open("cases.csv", newline="") as f:
    table = list(csv.DictReader(f))
assert len(table) == len(rows), (len(table), len(rows))
for row, cells in zip(rows, table):
    c = row["capacitance"]
    e = c["error"]
    s = row["setting"]
    expected = {
        "cover.1.thickness_mm": s["cover"][0]["thickness_mm"],
        "finger.diameter_mm": s["finger"]["diameter_mm"],
        "cm0_ff": c["cm_ff"][0], "cm0_err_rel": e["cm"][0]["relative"],
        "cm1_ff": c["cm_ff"][1], "cm1_err_rel": e["cm"][1]["relative"],
        "delta_ff": c["delta_ff"], "delta_err_rel": e["delta"]["relative"],
        "ratio": c["ratio"], "cp_ff": c["cp_ff"], "cp_err_rel": e["cp"]["relative"],
    }
    for column, value in expected.items():
        assert float(cells[column]) == value, (column, cells[column], value)
    assert cells["snr"] == "" and cells["verdict"] == "fail", cells
    assert all(ord(ch) < 128 for cell in cells.values() for ch in cell), cells
print("read", len(table))
)";
    const ShellRun read = Shell("/usr/bin/python3 '" + script.string() + "'");
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "read 2\n");
    // A resume of the complete file solves nothing and judges every case
    // it holds: the same CSV.
    const ShellRun resumed
        = Shell("$Q sweep --pitch 1 --vary cover.thickness_mm=1,1.5 --vary finger.diameter_mm=7 "
                "--require 'dC<=-1000fF' --csv again.csv --out rows.jsonl --resume"
            + Ring);
    EXPECT_EQ(resumed.status, 4) << resumed.err;
    EXPECT_EQ(ReadAll(Scratch("again.csv")), ReadAll(Scratch("cases.csv")));
}

TEST(SweepCliSlow, JobsResumeShardsAndATableGiveTheSameBytes)
{
    const std::string whole = Scratch("whole.jsonl").string();
    ASSERT_EQ(Shell("$Q " + Sweep + " --jobs 1 --out '" + whole + "'").status, 0);
    const std::string wholeText = ReadAll(whole);
    ASSERT_EQ(Lines(wholeText).size(), 5u);

    const std::string three = Scratch("three.jsonl").string();
    ASSERT_EQ(Shell("$Q " + Sweep + " --jobs 3 --out '" + three + "'").status, 0);
    EXPECT_EQ(ReadAll(three), wholeText);

    // As a killed sweep leaves it: the header, one row and half of the next.
    const std::size_t cut = wholeText.find('\n', wholeText.find('\n') + 1) + 1;
    const fs::path partial = Scratch("partial.jsonl");
    std::ofstream(partial, std::ios::binary) << wholeText.substr(0, cut + 40);
    const ShellRun resumed
        = Shell("$Q " + Sweep + " --jobs 2 --resume --out '" + partial.string() + "'");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(ReadAll(partial), wholeText);

    std::vector<std::string> shardRows;
    for (const char* k : { "0", "1" }) {
        const std::string shard = Scratch(std::string("shard") + k + ".jsonl").string();
        ASSERT_EQ(Shell("$Q " + Sweep + " --shard " + k + "/2 --out '" + shard + "'").status, 0);
        const std::vector<std::string> rows = RowLines(ReadAll(shard));
        EXPECT_EQ(rows.size(), 2u);
        shardRows.insert(shardRows.end(), rows.begin(), rows.end());
    }
    std::sort(shardRows.begin(), shardRows.end(), [](const std::string& a, const std::string& b) {
        return Json::parse(a)["case"].get<int>() < Json::parse(b)["case"].get<int>();
    });
    EXPECT_EQ(shardRows, RowLines(wholeText));
    // map merges them, in either order, to the bytes of the whole sweep;
    // with a shard missing it writes nothing.
    const std::string merged = Scratch("merged.jsonl").string();
    const ShellRun map = Shell("$Q map --out '" + merged + "' shard1.jsonl shard0.jsonl");
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_NE(map.out.find(": 4 of 4 cases"), std::string::npos) << map.out;
    EXPECT_EQ(ReadAll(merged), wholeText);
    const ShellRun half = Shell("$Q map --out half.jsonl shard1.jsonl");
    EXPECT_EQ(half.status, 1);
    EXPECT_NE(half.err.find("2 cases missing: 0 2"), std::string::npos) << half.err;
    EXPECT_FALSE(fs::exists(Scratch("half.jsonl")));
    EXPECT_EQ(Shell("$Q map shard1.jsonl").status, 3);

    // The same cases from a table: the same file, header included.
    const ShellRun table
        = Shell("printf 'cover.1.thickness_mm,finger.diameter_mm\\n1,7\\n1,9\\n"
                "1.5,7\\n1.5,9\\n' > cases.csv && $Q sweep --pitch 1 --cases cases.csv"
            + Ring);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, wholeText);

    // A resume over another sweep's rows is refused and leaves them.
    const ShellRun other
        = Shell("$Q sweep --pitch 1 --vary cover.er=3 --resume --out '" + whole + "'" + Ring);
    EXPECT_EQ(other.status, 2) << other.err;
    EXPECT_NE(other.err.find("another sweep"), std::string::npos) << other.err;
    EXPECT_EQ(ReadAll(whole), wholeText);
}

// Splits a CSV line at its commas (the sweep's CSV quotes nothing).
std::vector<std::string> CsvCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        cells.push_back(cell);
    return cells;
}

// A sensor file's sweep: each row the setting and figures of a single
// --capacitance --json run of the case's sensor, to the bit (case 0 is the
// file as it is, case 3 a copy with the case's values written in); the same
// bytes with --jobs 1 and 2, after a resume of a cut-off file and from two
// shards; the CSV a row per case and pair, each judged.
TEST(SweepCliSlow, ASensorFilesRowsAreSingleRunsToTheBit)
{
    std::ofstream(Scratch("button.toml")) << RingToml;
    std::string copy = RingToml;
    for (const auto& [from, to] : { std::pair { "gap = 0.5", "gap = 0.3" },
             std::pair { "{ thickness_mm = 1.0, er = 7.0 }", "{ thickness_mm = 2, er = 7.0 }" } }) {
        const std::size_t at = copy.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        copy.replace(at, std::string(from).size(), to);
    }
    std::ofstream(Scratch("case3.toml")) << copy;
    const std::string sweep
        = "$Q sweep --vary parameters.gap=0.5,0.3 --vary cover.2.thickness_mm=1,2 button.toml";

    const ShellRun two = Shell(sweep
        + " --jobs 2 --out two.jsonl --require 'dC<=-50fF' "
          "--noise-ff 5 --csv cases.csv --png plot.png");
    ASSERT_TRUE(two.status == 0 || two.status == 4 || two.status == 5) << two.err;
    const std::string rowsText = ReadAll(Scratch("two.jsonl"));
    const std::vector<std::string> lines = Lines(rowsText);
    ASSERT_EQ(lines.size(), 5u);
    const Json header = Json::parse(lines[0]);
    EXPECT_EQ(header["sweep"]["setting"]["cover"].size(), 2u);
    EXPECT_EQ(header["sweep"]["cases"], Json::parse("[[0.5, 1], [0.5, 2], [0.3, 1], [0.3, 2]]"));
    EXPECT_EQ(Json::parse(lines[2])["setting"]["cover"][1]["thickness_mm"], 2);

    const ShellRun file = Shell("$Q --capacitance --json button.toml");
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(MemberText(lines[1], "setting"), MemberText(file.out, "setting"));
    EXPECT_NE(MemberText(file.out, "setting"), "");
    EXPECT_EQ(Json::parse(lines[1])["capacitance"].dump(),
        WithoutTimes(Json::parse(file.out)["capacitance"]).dump());

    const ShellRun third = Shell("$Q --capacitance --json case3.toml");
    ASSERT_EQ(third.status, 0) << third.err;
    const Json row3 = Json::parse(lines[4]);
    const Json single3 = Json::parse(third.out);
    EXPECT_EQ(row3["capacitance"].dump(), WithoutTimes(single3["capacitance"]).dump());
    Json rowSetting = row3["setting"], singleSetting = single3["setting"];
    for (Json* setting : { &rowSetting, &singleSetting })
        for (const char* key : { "file", "sha256" })
            setting->erase(key);
    EXPECT_EQ(rowSetting.dump(), singleSetting.dump());
    // The figures differ from case to case: the keys reached the solve.
    EXPECT_NE(Json::parse(lines[1])["capacitance"]["cm_ff"],
        Json::parse(lines[2])["capacitance"]["cm_ff"]);

    // A row per case and pair, each number the row's double, each judged.
    const std::vector<std::string> csv = Lines(ReadAll(Scratch("cases.csv")));
    ASSERT_EQ(csv.size(), 5u);
    const std::vector<std::string> columns = CsvCells(csv[0]);
    ASSERT_GE(columns.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.begin() + 5),
        (std::vector<std::string> {
            "parameters.gap", "cover.2.thickness_mm", "drive", "sense", "cm0_ff" }));
    EXPECT_EQ(columns.back(), "verdict");
    int worst = 0; // 0 pass, 5 marginal, 4 fail
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<std::string> cells = CsvCells(csv[k + 1]);
        ASSERT_EQ(cells.size(), columns.size()) << csv[k + 1];
        EXPECT_EQ(cells[2] + ":" + cells[3], "TX:BTN");
        const Json pair = Json::parse(lines[k + 1])["capacitance"]["pairs"][0];
        EXPECT_EQ(std::stod(cells[4]), pair["cm_ff"][0].get<double>()) << csv[k + 1];
        const std::string& verdict = cells.back();
        worst = verdict == "fail" ? 4 : (verdict == "marginal" && worst != 4 ? 5 : worst);
    }
    EXPECT_EQ(two.status, worst) << two.err;
    EXPECT_EQ(ReadAll(Scratch("plot.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");

    ASSERT_EQ(Shell(sweep + " --jobs 1 --out one.jsonl").status, 0);
    EXPECT_EQ(ReadAll(Scratch("one.jsonl")), rowsText);

    // As a killed sweep leaves it: the header, one row and half of the next.
    const std::size_t cut = rowsText.find('\n', rowsText.find('\n') + 1) + 1;
    std::ofstream(Scratch("partial.jsonl"), std::ios::binary) << rowsText.substr(0, cut + 40);
    const ShellRun resumed = Shell(sweep + " --jobs 2 --resume --out partial.jsonl");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(ReadAll(Scratch("partial.jsonl")), rowsText);

    std::vector<std::string> shardRows;
    for (const char* k : { "0", "1" }) {
        const ShellRun shard = Shell(sweep + " --shard " + k + "/2");
        ASSERT_EQ(shard.status, 0) << shard.err;
        const std::vector<std::string> rows = RowLines(shard.out);
        shardRows.insert(shardRows.end(), rows.begin(), rows.end());
    }
    std::sort(shardRows.begin(), shardRows.end(), [](const std::string& a, const std::string& b) {
        return Json::parse(a)["case"].get<int>() < Json::parse(b)["case"].get<int>();
    });
    EXPECT_EQ(shardRows, RowLines(rowsText));

    // A resume over the rows of the file before its bytes changed is
    // refused: the header records its checksum.
    std::ofstream(Scratch("button.toml"), std::ios::app) << "\n";
    const ShellRun changed = Shell(sweep + " --resume --out one.jsonl");
    EXPECT_EQ(changed.status, 2) << changed.err;
    EXPECT_EQ(ReadAll(Scratch("one.jsonl")), rowsText);
}

} // namespace
