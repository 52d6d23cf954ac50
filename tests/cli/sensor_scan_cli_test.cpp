// quorvane-calc scan on a sensor file as a designer runs it: each row the
// figures of a single --capacitance run with the finger at that point, to
// the bit; a resumed, sharded or parallel scan the same bytes; bad requests
// refused with status 2 before anything is solved or written.

#include "cli/sensor_scan_plot.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Two 3 x 3 mm pads side by side and a drive strip below them under a thin
// cover: a two-segment slider that solves in a fraction of a second.
std::string TinySlider(const std::string& at = "[1.5, 1.5]")
{
    return R"(margin_mm = 2
substrate = { thickness_mm = 0.5, er = 4.0 }
cover = [ { thickness_mm = 0.5, er = 3.0 } ]

[[electrode]]
name = "SEG"
role = "sense"
shapes = [ { rect = { from = [0, 0], to = [3, 3] } } ]
repeat = { count = 2, step = [4, 0] }

[[electrode]]
name = "TX"
role = "drive"
shapes = [ { rect = { from = [0, -1.5], to = [7, -1] } } ]

[finger]
diameter_mm = 2
at = )" + at
        + "\n";
}

fs::path Dir()
{
    return ScratchDir("sensor_scan_cli");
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

std::vector<Json> Lines(const std::string& text)
{
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

// A single run's figures as a row holds them: without the solves' times.
Json WithoutTimes(Json capacitance)
{
    capacitance.erase("seconds");
    for (Json& level : capacitance["levels"])
        level.erase("seconds");
    return capacitance;
}

// Along the slider's axis at its pads' centres and between them: every row
// is the single run of the file with `at` there (its JSON numbers parsed
// back are the same doubles), and the reading along the line lies between
// the pads, errors in mm summed up on the last line.
TEST(SensorScanCliSlow, EachRowIsTheSingleRunWithTheFingerThere)
{
    Written("slider.toml", TinySlider());
    const ShellRun run
        = RunCli("scan --capacitance --line 1.5,1.5,5.5,1.5 --step 2 --jobs 2 --png line.png "
                 "slider.toml");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out; // header, 3 rows, linearity
    EXPECT_FALSE(QImage(QString::fromStdString((Dir() / "line.png").string())).isNull());

    const ShellRun single = RunCli("--capacitance --json slider.toml");
    ASSERT_EQ(single.status, 0) << single.err;
    const Json& scan = lines[0]["sensor_scan"];
    EXPECT_EQ(scan["setting"], Json::parse(single.out)["setting"]);
    EXPECT_EQ(scan["positions"], 3);
    EXPECT_EQ(scan["sense"][0]["name"], "SEG1");
    EXPECT_EQ(scan["sense"][1]["centroid_mm"], Json::parse("[5.5, 1.5]"));

    const char* const at[] = { "[1.5, 1.5]", "[3.5, 1.5]", "[5.5, 1.5]" };
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(at[k]);
        const Json& row = lines[k + 1];
        EXPECT_EQ(row["index"], k);
        EXPECT_EQ(row["at_mm"], Json::parse(at[k]));
        Written("at.toml", TinySlider(at[k]));
        const ShellRun there = RunCli("--capacitance --json at.toml");
        ASSERT_EQ(there.status, 0) << there.err;
        EXPECT_EQ(row["capacitance"], WithoutTimes(Json::parse(there.out)["capacitance"]));
        const double along = row["line"]["along_mm"];
        const double reported = row["line"]["reported_mm"];
        EXPECT_EQ(along, 2.0 * static_cast<double>(k));
        EXPECT_GE(reported, 0.0);
        EXPECT_LE(reported, 4.0);
        EXPECT_EQ(row["line"]["error_mm"].get<double>(), reported - along);
    }
    // Symmetric pads: the middle reads the middle, the pads' centres read
    // towards the middle (the other pad feels the finger a little).
    EXPECT_NEAR(lines[2]["line"]["error_mm"].get<double>(), 0.0, 0.05);
    EXPECT_GT(lines[1]["line"]["error_mm"].get<double>(), 0.0);
    EXPECT_LT(lines[3]["line"]["error_mm"].get<double>(), 0.0);
    const double first = lines[1]["line"]["error_mm"];
    EXPECT_DOUBLE_EQ(lines[4]["linearity"]["max_error_mm"].get<double>(),
        std::max(first, -lines[3]["line"]["error_mm"].get<double>()));
}

// A scan killed after its first row (and half of the next) resumed with
// other --jobs gives the bytes of one run, and so do its two shards merged
// by map (which draws them too, and says what is missing of one alone).
TEST(SensorScanCliSlow, ResumedShardedAndParallelScansAreTheSameBytes)
{
    Written("slider.toml", TinySlider());
    const std::string scan = "scan --capacitance --rect 1.5,1.5,5.5,2.5 --step 1 ";
    const ShellRun whole = RunCli(scan + "--jobs 1 --out whole.jsonl slider.toml");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string bytes = ReadAll(Dir() / "whole.jsonl");
    ASSERT_EQ(Lines(bytes).size(), 11u); // header, 5 x 2 rows

    std::size_t cut = bytes.find('\n', bytes.find('\n') + 1) + 1; // header and row 0
    cut += (bytes.find('\n', cut) - cut) / 2;
    std::ofstream(Dir() / "resumed.jsonl") << bytes.substr(0, cut);
    const ShellRun resumed = RunCli(scan + "--jobs 3 --out resumed.jsonl --resume slider.toml");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(ReadAll(Dir() / "resumed.jsonl"), bytes);

    for (const char* shard : { "0/2", "1/2" }) {
        const ShellRun part = RunCli(scan + "--jobs 2 --shard " + shard + " --out part"
            + std::string(1, shard[0]) + ".jsonl slider.toml");
        ASSERT_EQ(part.status, 0) << part.err;
    }
    const ShellRun merged = RunCli("map --out merged.jsonl --png map.png part1.jsonl part0.jsonl");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, "slider.toml: 10 of 10 positions\n");
    EXPECT_EQ(ReadAll(Dir() / "merged.jsonl"), bytes);
    EXPECT_FALSE(QImage(QString::fromStdString((Dir() / "map.png").string())).isNull());
    const ShellRun half = RunCli("map part1.jsonl");
    EXPECT_EQ(half.status, 3) << half.err;
    EXPECT_NE(half.err.find("5 positions missing: 0 2 4 6 8"), std::string::npos) << half.err;

    // Another area's rows are not resumed from.
    const ShellRun other
        = RunCli("scan --capacitance --rect 1.5,1.5,5.5,2.5 --step 2 --out whole.jsonl --resume "
                 "slider.toml");
    EXPECT_EQ(other.status, 2) << other.err;
    EXPECT_NE(other.err.find("holds the rows of another scan"), std::string::npos) << other.err;
    EXPECT_EQ(ReadAll(Dir() / "whole.jsonl"), bytes);
}

struct BadScan {
    const char* name;
    const char* file; // "slider" or "bare" (no [finger])
    const char* options;
    const char* message;
};

void PrintTo(const BadScan& c, std::ostream* out)
{
    *out << c.name;
}

class SensorScanRefuses : public testing::TestWithParam<BadScan> { };

TEST_P(SensorScanRefuses, WithStatusTwoBeforeAnythingIsSolvedOrWritten)
{
    Written("slider.toml", TinySlider());
    std::string bare = TinySlider();
    bare.erase(bare.find("[finger]"));
    Written("bare.toml", bare);
    fs::remove(Dir() / "refused.jsonl");
    const ShellRun run = RunCli(std::string("scan ") + GetParam().options + " --out refused.jsonl "
        + GetParam().file + ".toml");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Dir() / "refused.jsonl"));
}

INSTANTIATE_TEST_SUITE_P(Requests, SensorScanRefuses,
    testing::Values(BadScan { "NoFinger", "bare", "--capacitance --rect 0,0,3,3 --step 1",
                        "bare.toml: has no [finger] to scan with" },
        // The box is the copper grown by margin_mm: x -2 to 9 mm; a 2 mm
        // finger at x = -1.5 reaches to -2.5.
        BadScan { "FingerBeyondTheBox", "slider", "--capacitance --line -1.5,1.5,5.5,1.5 --step 1",
            "position 0: the finger 2 mm across at (-1.5, 1.5) mm reaches beyond the box, x -2 "
            "to 9 mm" },
        BadScan { "NoCapacitance", "slider", "--rect 0,0,3,3 --step 1", "give --capacitance" },
        BadScan { "StackUpOption", "slider", "--capacitance --cover 1:3 --rect 0,0,3,3 --step 1",
            "--cover: slider.toml sets its own stack-up" },
        BadScan { "NoArea", "slider", "--capacitance --step 1", "needs --rect or --line" },
        BadScan { "NoStep", "slider", "--capacitance --rect 0,0,3,3", "needs --step in mm" },
        BadScan { "StepZero", "slider", "--capacitance --rect 0,0,3,3 --step 0",
            "needs a length above 0" },
        BadScan { "CornersSwapped", "slider", "--capacitance --rect 3,0,0,3 --step 1",
            "must not lie below" },
        BadScan { "NotMillimetres", "slider", "--capacitance --rect 0,0,3 --step 1",
            "--rect needs four numbers of millimetres" },
        BadScan { "NoSuchPair", "slider",
            "--capacitance --rect 0,0,3,3 --step 1 --pair TX:SEG3 --png map.png",
            "--pair TX:SEG3: slider.toml has no such drive electrode and sense electrode" },
        BadScan { "SelfCapacitanceOption", "slider", "--capacitance --self --rect 0,0,3,3 --step 1",
            "--self is not taken by the scan of a sensor file" }),
    [](const testing::TestParamInfo<BadScan>& test) { return std::string(test.param.name); });

// A rectangle's map puts each row's ΔCm of the pair asked for in the cell of
// its x and y (columns by x ascending, rows by y from the top, largest first,
// as the sensor's picture has y upward), its ± the relative error times the
// figure; a point the scan lacks stays empty.
TEST(SensorScanPlot, MapsThePairsDeltaByXAndY)
{
    using Ordered = nlohmann::ordered_json;
    const Ordered header
        = Ordered::parse(R"({"sensor_scan": {"file": "s.toml", "area": {"shape": "rect"}}})");
    const auto row = [](double x, double y, double a, double b) {
        Ordered pairs = Ordered::array();
        for (auto [sense, delta] : { std::pair { "A", a }, std::pair { "B", b } })
            pairs.push_back({ { "drive", "TX" }, { "sense", sense }, { "delta_ff", delta },
                { "error", { { "delta", { { "relative", 0.1 } } } } } });
        return Ordered { { "at_mm", { x, y } }, { "capacitance", { { "pairs", pairs } } } };
    };
    const std::vector<Ordered> rows { row(0, 0, -1, -10), row(1.5, 0, -2, -20),
        row(0, 2, -3, -30) };
    const auto first = SensorScanPlot(header, rows, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<SweepPlot>(first));
    const SweepHeatTable& table = *std::get<SweepPlot>(first).table;
    EXPECT_EQ(table.figure, "\u0394Cm TX\u2013A");
    EXPECT_EQ(table.columns, (std::vector<double> { 0, 1.5 }));
    EXPECT_EQ(table.rows, (std::vector<double> { 2, 0 }));
    ASSERT_TRUE(table.At(1, 1).has_value());
    EXPECT_EQ(table.At(1, 1)->value, -2);
    EXPECT_DOUBLE_EQ(table.At(1, 1)->error, 0.2);
    EXPECT_EQ(table.At(0, 0)->value, -3);
    EXPECT_FALSE(table.At(1, 0).has_value());

    const auto second = SensorScanPlot(header, rows, PairChoice { "TX", "B" });
    ASSERT_TRUE(std::holds_alternative<SweepPlot>(second));
    EXPECT_EQ(std::get<SweepPlot>(second).table->At(0, 0)->value, -30);
    const auto none = SensorScanPlot(header, rows, PairChoice { "TX", "C" });
    ASSERT_TRUE(std::holds_alternative<std::string>(none));
    EXPECT_EQ(std::get<std::string>(none), "--pair TX:C: the sensor has no such drive-sense pair");
}

} // namespace
