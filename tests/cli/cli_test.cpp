#include "quorvane_version.h"
#include "shell_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using CliRun = ShellRun;

// Unique per process: ctest runs the cases of this file in parallel.
fs::path Scratch(const std::string& name)
{
    // The same name gives the same path within one process, so tests that could run in one process
    // need different names for files they must not share.
    return fs::path(::testing::TempDir())
        / ("quorvane_cli_" + std::to_string(::getpid()) + "_" + name);
}

CliRun RunCli(const std::string& args)
{
    // The binary's path is quoted, but args goes to the shell as it stands. Callers quote their
    // own file names and may add a redirection.
    return RunShell(std::string("'") + QUORVANE_CALC_BINARY + "' " + args, Scratch("run"));
}

std::string Example(const std::string& name)
{
    // The result includes the shell quotes, so it fits into a command but not into an expected
    // output or a file-system call.
    return std::string("'") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

// The JSON line without the file name and the time, which vary.
std::string Figures(const std::string& jsonLine)
{
    // Relies on the field order of the line: the kept text runs from the messages key up to the
    // comma before the seconds key. When either is missing, the returned text makes a comparison
    // with pinned figures fail and shows the line.
    const auto from = jsonLine.find("\"messages\"");
    const auto to = jsonLine.find(", \"seconds\"");
    if (from == std::string::npos || to == std::string::npos)
        return "unexpected output: " + jsonLine;
    return jsonLine.substr(from, to - from);
}

struct ExampleCase {
    const char* name;
    const char* options;
    const char* figures;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ExampleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExampleSlow : public ::testing::TestWithParam<ExampleCase> { };

// Pinned from the reference (scalar kernel, one thread); the defaults and
// the fast path must give the same bits; every double is written in
// its shortest form that reads back to the same bits.
TEST_P(ExampleSlow, GivesThePinnedFigures)
{
    const ExampleCase& c = GetParam();
    const CliRun run = RunCli(std::string("--json ") + c.options + " " + Example(c.name));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Figures(run.out), c.figures);
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line per file";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleSlow,
    ::
        testing::
            Values(ExampleCase { "button_ring", "--kernel scalar --threads 1",
                       R"("messages": [], "point_count": [1053, 1123], "pass_result": [7480.664383093381, 4792.899478182846], "drive_coupling": 255.3268800590264, "rate_of_change": 56.07805707474507, "sensitivity": 143.1823535266667, "labels": {"Label17": "56.08%", "Label28": "143.18", "Label29": "255.33"}, "passes": [{"live": 768, "cdrv": 768, "gnd": 0, "finger": 0, "exhausted": 0, "steps": 10536}, {"live": 768, "cdrv": 495, "gnd": 0, "finger": 273, "exhausted": 0, "steps": 7256}])" },
                ExampleCase { "button_no_finger", "--density 3",
                    R"("messages": [], "point_count": [1053, 1053], "pass_result": [7480.664383093381, 7480.664383093381], "drive_coupling": 255.3268800590264, "rate_of_change": 0, "sensitivity": 0, "labels": {"Label17": "0.00%", "Label28": "0.00", "Label29": "255.33"}, "passes": [{"live": 768, "cdrv": 768, "gnd": 0, "finger": 0, "exhausted": 0, "steps": 10536}, {"live": 768, "cdrv": 768, "gnd": 0, "finger": 0, "exhausted": 0, "steps": 10536}])" },
                ExampleCase { "slider", "--kernel scalar --threads 1",
                    R"("messages": [], "point_count": [3600, 3745], "pass_result": [10445.371620945138, 8733.641289034895], "drive_coupling": 401.7607839396104, "rate_of_change": 19.59927452091861, "sensitivity": 78.74219896171893, "labels": {"Label17": "19.60%", "Label28": "78.74", "Label29": "401.76"}, "passes": [{"live": 2560, "cdrv": 2324, "gnd": 228, "finger": 0, "exhausted": 8, "steps": 154598}, {"live": 2560, "cdrv": 1944, "gnd": 232, "finger": 384, "exhausted": 0, "steps": 71379}])" },
                ExampleCase { "comb", "--kernel scalar --threads 1", R"("messages": [], "point_count": [13168, 13642], "pass_result": [65032.97849842476, 59759.84329963112], "drive_coupling": 864.393667831816, "rate_of_change": 8.823877218610775, "sensitivity": 76.2730359349257, "labels": {"Label17": "8.82%", "Label28": "76.27", "Label29": "864.39"}, "passes": [{"live": 9600, "cdrv": 7385, "gnd": 2215, "finger": 0, "exhausted": 0, "steps": 176999}, {"live": 9600, "cdrv": 6881, "gnd": 2216, "finger": 503, "exhausted": 0, "steps": 172534}])" },
                // The fast path on two threads must give the reference's bits.
                ExampleCase { "comb", "--kernel auto --threads 2",
                    R"("messages": [], "point_count": [13168, 13642], "pass_result": [65032.97849842476, 59759.84329963112], "drive_coupling": 864.393667831816, "rate_of_change": 8.823877218610775, "sensitivity": 76.2730359349257, "labels": {"Label17": "8.82%", "Label28": "76.27", "Label29": "864.39"}, "passes": [{"live": 9600, "cdrv": 7385, "gnd": 2215, "finger": 0, "exhausted": 0, "steps": 176999}, {"live": 9600, "cdrv": 6881, "gnd": 2216, "finger": 503, "exhausted": 0, "steps": 172534}])" },
                ExampleCase { "heavy_comb", "--kernel auto --threads 2",
                    R"("messages": [], "point_count": [70285, 71709], "pass_result": [20882.41583360943, 19539.225073442685], "drive_coupling": 1221.4025380363184, "rate_of_change": 6.874329739885043, "sensitivity": 83.96323791594138, "labels": {"Label17": "6.87%", "Label28": "83.96", "Label29": "1221.40"}, "passes": [{"live": 11648, "cdrv": 7158, "gnd": 4449, "finger": 0, "exhausted": 41, "steps": 1119667}, {"live": 11648, "cdrv": 6705, "gnd": 4248, "finger": 649, "exhausted": 46, "steps": 1134026}])" }),
    [](const auto& test) {
        return std::string(test.param.name) + "_" + std::to_string(test.index);
    });

// Small layouts, an empty one included, are traced on the main thread with
// the defaults: the same bits as the reference.
TEST(Cli, DefaultsGiveTheReferenceBitsOnSmallLayouts)
{
    const fs::path empty = Scratch("small_empty.pat");
    // The temporary stream is flushed and closed at the end of this statement, so the program
    // started below finds the complete file.
    std::ofstream(empty) << "0,0,0\r\n";
    for (const std::string& file :
        { Example("button_ring"), Example("button_no_finger"), "'" + empty.string() + "'" }) {
        SCOPED_TRACE(file);
        const CliRun reference = RunCli("--json --kernel scalar --threads 1 " + file);
        const CliRun defaults = RunCli("--json " + file);
        // Compared with the reference run instead of zero: this test is about the two runs
        // agreeing.
        EXPECT_EQ(defaults.status, reference.status);
        EXPECT_EQ(Figures(defaults.out), Figures(reference.out));
    }
}

// On x86-64 the kernel built into the program is as wide as any the vector
// kernel's module would choose: a layout too large for the calling thread
// alone (the slider) traces on worker threads without loading a module, and
// gives the reference's bits (pinned above).
TEST(Cli, LargeLayoutsLoadNoModuleOnX86)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the vector kernel's module serves this processor";
#endif
    const CliRun run = RunShell(std::string("LD_DEBUG=files '") + QUORVANE_CALC_BINARY
            + "' --json --threads 4 " + Example("slider"),
        Scratch("run"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("libquorvane_"), std::string::npos) << run.err;
    const CliRun reference = RunCli("--json --kernel scalar --threads 1 " + Example("slider"));
    EXPECT_EQ(Figures(run.out), Figures(reference.out));
}

TEST(Cli, PrintsTheLabelsOfEveryFile)
{
    const CliRun run = RunCli(Example("button_ring") + " " + Example("button_no_finger"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The program receives the path without the shell quotes, so the expected text is built from
    // the bare directory and not from Example.
    const std::string dir = QUORVANE_EXAMPLES_DIR;
    // Comparing the whole output also pins the order of the files, which follows the arguments.
    EXPECT_EQ(run.out,
        dir
            + "/button_ring.pat\n  rate of change  56.08%\n  sensitivity     143.18\n"
              "  drive coupling  255.33\n"
            + dir
            + "/button_no_finger.pat\n  rate of change  0.00%\n  sensitivity     0.00\n"
              "  drive coupling  255.33\n");
    EXPECT_EQ(run.err, "") << "no progress bar when stderr is no terminal";
}

TEST(Cli, DensityChangesThePictureButNotTheFigures)
{
    std::string figures[2];
    std::string pictures[2];
    // The two rounds use densities 0 and 3, the ends of the accepted range.
    for (int k = 0; k < 2; ++k) {
        const fs::path png = Scratch("density" + std::to_string(k) + ".png");
        // A picture left by an earlier process with the same id could otherwise pass for this
        // run's output.
        fs::remove(png);
        const CliRun run = RunCli("--json --density " + std::to_string(3 * k) + " --png '"
            + png.string() + "' " + Example("slider"));
        ASSERT_EQ(run.status, 0) << run.err;
        figures[k] = Figures(run.out);
        pictures[k] = ReadAll(png);
        ASSERT_GT(pictures[k].size(), 8u);
        // The first eight bytes are the PNG signature; the size check above makes sure that data
        // follows it.
        EXPECT_EQ(pictures[k].substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_EQ(figures[0], figures[1]);
    EXPECT_NE(pictures[0], pictures[1]);
}

TEST(Cli, MalformedPatternIsReadByTheReadingRules)
{
    // Reading stops at the first value that is no number: Cin, Cdrv, GND in
    // row 0, the rest empty.
    const fs::path pattern = Scratch("malformed.pat");
    std::ofstream(pattern) << "1,2,3,x,4,\r\n";
    const CliRun run = RunCli("--json '" + pattern.string() + "'");
    // Text that stops being numeric is not an error: the run succeeds with what was read up to
    // that point.
    ASSERT_EQ(run.status, 0) << run.err;
    // No finger was read, so both passes give identical results and the rate of change and
    // sensitivity are zero. The live count again splits up: 137 + 112 + 7 = 256.
    EXPECT_EQ(Figures(run.out),
        R"("messages": [], "point_count": [17, 17], "pass_result": [6300000001157.53, 6300000001157.53], "drive_coupling": 31.622776601683796, "rate_of_change": 0, "sensitivity": 0, "labels": {"Label17": "0.00%", "Label28": "0.00", "Label29": "31.62"}, "passes": [{"live": 256, "cdrv": 137, "gnd": 112, "finger": 0, "exhausted": 7, "steps": 135239}, {"live": 256, "cdrv": 137, "gnd": 112, "finger": 0, "exhausted": 7, "steps": 135239}])");
}

TEST(Cli, LayoutWithoutElectrodesReportsTheMessage)
{
    const fs::path pattern = Scratch("empty.pat");
    // Writing nothing still creates the file. Without it the run would end with the missing-file
    // error and status 1.
    std::ofstream(pattern) << "";
    const CliRun run = RunCli("--json '" + pattern.string() + "'");
    ASSERT_EQ(run.status, 0);
    // With nothing to trace, the passes are null and both pass results are 1, so the rate of
    // change is still 0.
    EXPECT_EQ(Figures(run.out),
        R"("messages": ["Cin or Cdrv Not Found."], "point_count": [0, 0], "pass_result": [1, 1], "drive_coupling": 0, "rate_of_change": 0, "sensitivity": 0, "labels": {"Label17": "0.00%", "Label28": "0.00", "Label29": "0.00"}, "passes": [null, null])");
    // The message is expected in both places: inside the JSON for programs and on standard error
    // for people, with a zero status.
    EXPECT_NE(run.err.find("Cin or Cdrv Not Found."), std::string::npos);
}

struct BadInputCase {
    const char* name;
    std::string args;
    // 1 when the file cannot be read, 2 when the command line itself is rejected.
    int status;
    const char* message; // part of stderr
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInputCase> { };

TEST_P(BadInputTest, ExplainsAndExitsWithItsStatus)
{
    const BadInputCase& c = GetParam();
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Looks for a fragment, so a row may name just the option concerned and leave the rest of the
    // wording open.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest,
    ::testing::Values(
        BadInputCase { "MissingFile", "/nonexistent/quorvane.pat", 1, "no such file" },
        BadInputCase {
            "Directory", std::string("'") + QUORVANE_EXAMPLES_DIR + "'", 1, "is a directory" },
        BadInputCase { "UnknownOption", "--fast " + Example("comb"), 2, "unknown option --fast" },
        BadInputCase { "DensityTooHigh", "--density 4 " + Example("comb"), 2, "--density" },
        BadInputCase { "DensityNegative", "--density=-1 " + Example("comb"), 2, "--density" },
        BadInputCase { "DensityNotANumber", "--density weak " + Example("comb"), 2, "--density" },
        BadInputCase { "NoFile", "--json", 2, "no pattern file" },
        BadInputCase { "OptionWithoutValue", Example("comb") + " --png", 2, "needs a value" },
        BadInputCase { "UnknownKernel", "--kernel gpu " + Example("comb"), 2, "--kernel" },
        BadInputCase { "NoThreads", "--threads 0 " + Example("comb"), 2, "--threads" }),
    [](const auto& test) { return test.param.name; });

TEST(Cli, BinaryJunkIsReadByTheReadingRulesAndReported)
{
    const fs::path pattern = Scratch("junk.pat");
    {
        // The inner block closes the stream before the program reads the file. Binary mode keeps
        // the bytes as they are.
        std::ofstream out(pattern, std::ios::binary);
        // Writes 65536 repeatable bytes, beginning 0, 239, 222. The multiplier is odd, so each
        // byte value turns up equally often, and the largest product, about 519 million, fits an
        // int.
        for (int i = 0; i < 1 << 16; ++i)
            out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    const CliRun run = RunCli("'" + pattern.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Cin or Cdrv Not Found."), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("0.00%"), std::string::npos);
}

TEST(Cli, ReadsAPatternFromStandardInput)
{
    // The shell performs the redirection, and the program is given an ordinary path to open.
    const CliRun run = RunCli("/dev/stdin < " + Example("button_ring"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("56.08%"), std::string::npos);
}

TEST(Cli, AnswersVersionAndHelp)
{
    const CliRun version = RunCli("--version");
    EXPECT_EQ(version.status, 0);
    // The literals are joined at compile time, so the version macro has to be a string literal.
    EXPECT_EQ(version.out, "quorvane-calc " QUORVANE_VERSION "\n");
    const CliRun help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(help.out.rfind("usage: quorvane-calc [--json]", 0), 0u) << help.out;
}

struct FileNameCase {
    const char* name;
    std::string fileName;
    std::string inJson; // the name as the JSON "file" reads back
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FileNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileNameTest : public ::testing::TestWithParam<FileNameCase> { };

// Any file name gives valid JSON: quotes, backslashes and control characters
// escaped, UTF-8 kept, and each byte that is no UTF-8 replaced by U+FFFD.
TEST_P(FileNameTest, GivesValidJson)
{
    const FileNameCase& c = GetParam();
    const fs::path dir = Scratch("names");
    fs::create_directories(dir);
    const fs::path pattern = dir / c.fileName;
    std::ofstream(pattern) << "";
    // The single quotes protect double quotes, backslashes and tabs from the shell. A row whose
    // file name holds a single quote would break the command.
    const CliRun run = RunCli("--json '" + pattern.string() + "'");
    // Removed before the first assertion, so a failing case leaves no oddly named file behind.
    fs::remove(pattern);
    ASSERT_EQ(run.status, 0) << run.err;
    // Exceptions are switched off: invalid JSON gives a discarded value, and the test can then
    // print the raw output.
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    EXPECT_EQ(json["file"], (dir / c.inJson).string());
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
    ::testing::Values(FileNameCase { "Plain", "a.pat", "a.pat" },
        FileNameCase { "QuoteBackslashTab", "q\"b\\t\tx.pat", "q\"b\\t\tx.pat" },
        FileNameCase { "Utf8", "na\xc3\xafve.pat", "na\xc3\xafve.pat" },
        FileNameCase { "InvalidBytes", "x\xff\xfey.pat", "x\xef\xbf\xbd\xef\xbf\xbdy.pat" },
        FileNameCase { "CutSequence", "z\xc3.pat", "z\xef\xbf\xbd.pat" }),
    [](const auto& test) { return test.param.name; });

TEST(Cli, UnreadableFileDoesNotStopTheOthers)
{
    // The missing file comes first, so the figures of the second one prove that the run went on.
    // The status still reports the failure.
    const CliRun run = RunCli("/nonexistent/a.pat " + Example("button_ring"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("56.08%"), std::string::npos);
    EXPECT_NE(run.err.find("/nonexistent/a.pat: no such file"), std::string::npos);
}

} // namespace

namespace {

// The field solve on a coarse box: its figures in the JSON line and text,
// null where there is nothing to solve.
TEST(CliCapacitanceSlow, AddsThePhysicalFiguresToEachFile)
{
    const fs::path empty = Scratch("no_electrodes.pat");
    std::ofstream(empty) << "";
    const CliRun run = RunCli("--json --capacitance --margin 2 --matrix " + Example("slider") + " "
        + Example("button_no_finger") + " '" + empty.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<nlohmann::json> files;
    while (std::getline(lines, line))
        files.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(files.size(), 3u);

    const auto& touched = files[0]["capacitance"];
    const double cm0 = touched["cm_ff"][0];
    const double cm1 = touched["cm_ff"][1];
    EXPECT_GT(cm0, cm1);
    EXPECT_EQ(touched["delta_ff"].get<double>(), cm1 - cm0);
    EXPECT_GT(touched["cp_ff"].get<double>(), cm0);
    // Each figure with its estimated error, from the level's mesh and the
    // three coarser ones of its family.
    for (const auto& error : { touched["error"]["cm"][0], touched["error"]["cm"][1],
             touched["error"]["delta"], touched["error"]["cp"] })
        EXPECT_GT(error["relative"].get<double>(), 0.0) << error;
    EXPECT_EQ(touched["levels"].size(), 4u);
    EXPECT_EQ(touched["mesh"]["nodes_per_axis"].size(), 3u);
    // Cm0 and Cp, Cm1 (the matrix's Cin column), then its Cdrv, GND and
    // finger columns with the finger.
    EXPECT_EQ(touched["iterations"].size(), 5u);
    EXPECT_EQ(
        touched["maxwell_ff"]["conductors"], nlohmann::json({ "Cin", "Cdrv", "GND", "finger" }));
    // Cm1 is Cdrv's charge in the matrix's Cin column.
    EXPECT_EQ(touched["spice_ff"]["mutual"][1][0].get<double>(), cm1);

    const auto& bare = files[1]["capacitance"];
    EXPECT_TRUE(bare["cm_ff"][1].is_null());
    EXPECT_TRUE(bare["delta_ff"].is_null());
    EXPECT_EQ(bare["maxwell_ff"]["matrix"].size(), 3u);

    EXPECT_TRUE(files[2]["capacitance"].is_null());
    EXPECT_EQ(files[2]["messages"], nlohmann::json({ "Cin or Cdrv Not Found." }));
}

TEST(CliCapacitanceSlow, TextShowsTheChangeInPicofarads)
{
    const CliRun run = RunCli("--capacitance --margin 2 " + Example("button_ring"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  capacitance     Cm "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" pF \u00b1 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" (\u0394C \u2212"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Cp              "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("  mesh  "), std::string::npos) << run.out;
}

// The finger model and a round finger are named in the JSON line and in the
// text, where the summary names a finger other than the default too.
TEST(CliCapacitanceSlow, FingerModelAndRoundFingerAreNamed)
{
    const std::string args = "--capacitance --margin 2 --finger-model body:100 --finger-mm 9 ";
    const CliRun json = RunCli("--json " + args + Example("button_ring"));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto capacitance = nlohmann::json::parse(json.out)["capacitance"];
    EXPECT_EQ(
        capacitance["finger"], nlohmann::json({ { "model", "body:100" }, { "round_mm", 9 } }));
    EXPECT_EQ(capacitance["iterations"].size(), 3u) << "Cm0 and Cp, Cm1, the finger at 1 V";

    const CliRun text = RunCli(args + Example("button_ring"));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  finger          finger on a body of 100 pF, round 9 mm\n"),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(" %; finger on a body of 100 pF, round 9 mm"), std::string::npos)
        << text.out;
}

TEST(CliCapacitanceSlow, MeshReportShowsNodesPerAxisAndSteps)
{
    const CliRun run = RunCli("--capacitance --mesh --margin 2 " + Example("button_ring"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  mesh            "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" nodes, steps "), std::string::npos) << run.out;
    EXPECT_NE(RunCli("--mesh " + Example("button_ring")).err.find("--mesh goes with --capacitance"),
        std::string::npos);
}

// Solving processes side by side (shards, scan workers) each start MPI on
// their own. Those starts shared one session directory under the temporary
// folder, so one process's end could remove it under another's start
// ("orte_init failed" in a few of a hundred). A solve now makes none: its
// temporary folder stays empty while it runs. (button_no_finger's default
// mesh is solved in this process; button_ring's goes to mpirun's ranks,
// whose launcher keeps a session directory of its own, solve_ranks.h.)
TEST(CliCapacitance, ASolveMakesNoSessionDirectory)
{
    const fs::path tmp = Scratch("mpi_tmp");
    fs::create_directories(tmp);
    const CliRun run = RunShell("{ export TMPDIR='" + tmp.string() + "'; '" + QUORVANE_CALC_BINARY
            + "' --capacitance " + Example("button_no_finger")
            + " >/dev/null & solve=$!; while kill -0 $solve 2>/dev/null; do"
              " ls -A \"$TMPDIR\" | grep . && break; sleep 0.02; done; wait $solve; }",
        Scratch("session"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "") << "made in the temporary folder";
    EXPECT_TRUE(fs::is_empty(tmp));
}

// The mesh grows with the layout's edges, so memory is judged with the
// layout: a mesh beyond it fails that file's solve before any grid is built.
TEST(CliCapacitance, MeshBeyondMemoryFailsTheSolveWithTheReason)
{
    const CliRun run = RunCli("--capacitance --pitch 0.001 --refine 4 " + Example("comb"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("field solve failed: The grid would need"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("MB of memory"), std::string::npos) << run.err;
}

// Inside a Slurm job the memory a solve may take is half of the job's
// (--mem), not of the node's: button_ring's mesh (117 MB, the mesh rounded
// at a quarter) fits in half of 300 MB but not in half of 200 MB.
TEST(CliCapacitance, MemoryIsJudgedWithinTheJobsShare)
{
    for (const auto& [megabytes, solved] :
        { std::pair { "300", true }, std::pair { "200", false } }) {
        const CliRun run = RunShell(std::string("SLURM_JOB_ID=7 SLURM_MEM_PER_NODE=") + megabytes
                + " '" + QUORVANE_CALC_BINARY + "' --capacitance " + Example("button_ring"),
            Scratch("job_memory"));
        EXPECT_EQ(run.status, solved ? 0 : 1) << megabytes << " MB: " << run.err;
        EXPECT_EQ(run.out.find("more than the 100 MB allowed") != std::string::npos, !solved)
            << megabytes << " MB: " << run.out;
    }
}

TEST(CliCapacitance, BadStackUpStopsBeforeAnyFileIsRun)
{
    const CliRun run = RunCli("--capacitance --substrate 1.6:0.5 " + Example("comb"));
    EXPECT_EQ(run.status, 2);
    // Empty output shows that the valid example was not processed before the bad value was
    // rejected.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(
                  "The substrate relative permittivity must be a number of at least 1, not 0.5."),
        std::string::npos)
        << run.err;
}

// A round finger asked for is never dropped: on a layout without Finger
// cells it needs --finger-at, which must keep the disc inside the box and
// goes with --finger-mm to a single run or a sweep; a scan's positions
// place the finger. Each is refused before anything is solved.
TEST(CliCapacitance, ARoundFingerWithoutAPlaceIsRefused)
{
    const std::string noFinger = " " + Example("button_no_finger");
    const std::string noPlace = "a round finger of 9 mm has no place: the layout has no Finger "
                                "cells to centre it on; give its centre with --finger-at X,Y";
    for (const auto& [args, message] : std::vector<std::pair<std::string, std::string>> {
             { "--capacitance --finger-mm 9" + noFinger, noPlace },
             { "sweep --finger-mm 9 --vary margin_mm=4,5" + noFinger, "case 0: " + noPlace },
             { "sweep --vary finger.diameter_mm=9" + noFinger, "case 0: " + noPlace },
             { "--capacitance --finger-at 20,16" + noFinger, "--finger-at goes with --finger-mm" },
             { "--capacitance --finger-mm 9 --finger-at 20" + noFinger,
                 "--finger-at must be X,Y (two numbers of millimetres from the layout's top left "
                 "corner), not \"20\"" },
             { "--capacitance --finger-mm 9 --finger-at nan,16" + noFinger,
                 "--finger-at must be X,Y" },
             { "--capacitance --finger-mm 9 --margin 1 --finger-at 3,16" + noFinger,
                 "--finger-at: a round finger of 9 mm at (3, 16) mm reaches past the box's "
                 "walls" },
             { "scan --capacitance --finger-mm 9 --finger-at 20,16" + noFinger,
                 "--finger-at belongs to a single --capacitance run" } }) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << args << ": " << run.err;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err.find(message), std::string::npos) << args << ": " << run.err;
    }
}

// --finger-at stands the disc where the layout's Finger cells would centre
// it: the button without them, the finger at the centre of button_ring's
// (20.25, 15.25 mm), gives that layout's figures, to the solver's
// tolerance, and the output says where it stood.
TEST(CliCapacitanceSlow, FingerAtPlacesTheRoundFingerAsFingerCellsDo)
{
    const std::string args = "--json --capacitance --margin 4 --finger-mm 9 ";
    const CliRun placed = RunCli(args + "--finger-at 20.25,15.25 " + Example("button_no_finger"));
    const CliRun painted = RunCli(args + Example("button_ring"));
    ASSERT_EQ(placed.status, 0) << placed.err;
    ASSERT_EQ(painted.status, 0) << painted.err;
    const auto at = nlohmann::json::parse(placed.out), cells = nlohmann::json::parse(painted.out);
    EXPECT_EQ(at["setting"]["finger"]["at"], nlohmann::json({ 20.25, 15.25 }));
    EXPECT_FALSE(cells["setting"]["finger"].contains("at"));
    for (const char* figure : { "cm_ff", "cp_ff" }) {
        const nlohmann::json& a = at["capacitance"][figure];
        const nlohmann::json& b = cells["capacitance"][figure];
        for (std::size_t k = 0; k < (a.is_array() ? a.size() : 1u); ++k) {
            const double x = a.is_array() ? a[k].get<double>() : a.get<double>();
            const double y = b.is_array() ? b[k].get<double>() : b.get<double>();
            EXPECT_NEAR(x, y, 1e-6 * std::fabs(y)) << figure << " " << k;
        }
    }
    EXPECT_LT(at["capacitance"]["delta_ff"].get<double>(), 0.0);

    // Among other files, the one without a place is refused and the others
    // run: the status is the refusal's.
    const CliRun both = RunCli(args + Example("button_no_finger") + " " + Example("button_ring"));
    EXPECT_EQ(both.status, 2) << both.err;
    EXPECT_NE(both.err.find("button_no_finger.pat: a round finger of 9 mm has no place"),
        std::string::npos)
        << both.err;
    ASSERT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 1) << both.out;
    const auto ring = nlohmann::json::parse(both.out);
    EXPECT_EQ(ring["file"], cells["file"]);
    EXPECT_EQ(ring["capacitance"]["cm_ff"], cells["capacitance"]["cm_ff"]);

    const CliRun text = RunCli("--capacitance --margin 4 --finger-mm 9 --finger-at 20.25,15.25 "
        + Example("button_no_finger"));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  finger          grounded finger, round 9 mm at (20.25, 15.25) mm\n"),
        std::string::npos)
        << text.out;
}

// Every number an option takes, each wrong in the ways a user or a script
// gets it wrong: refused as a usage error before anything runs, with a
// message that names the option or the quantity and stays readable however
// long the argument was.
struct BadNumberCase {
    const char* option; // as given, before the value; "scan --step" for a scan's
    const char* named; // part of the message
};

void PrintTo(const BadNumberCase& c, std::ostream* os)
{
    *os << c.option;
}

class BadNumberTest : public ::testing::TestWithParam<BadNumberCase> { };

// Enough for one line of message and the pointer to --help.
constexpr std::size_t ReadableMessageBytes = 300;

TEST_P(BadNumberTest, IsAUsageErrorWithAShortMessage)
{
    const BadNumberCase& c = GetParam();
    const std::string option = c.option;
    const bool layer = option.ends_with("--substrate") || option.ends_with("--cover");
    const std::string huge(100'000, '7');
    for (const std::string& value : { std::string("nan"), std::string("inf"), std::string("-inf"),
             std::string("-1"), std::string("1e300"), std::string("1e-300"), huge }) {
        const std::string given = layer ? value + ":3" : value;
        std::string args = option + " '" + given + "' ";
        if (option.starts_with("scan") && option.find("--jobs") != std::string::npos)
            args += "--capacitance ";
        const CliRun run = RunCli(args + Example("button_ring"));
        const std::string shown = value.size() > 20 ? "100000 sevens" : value;
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err.substr(0, 200);
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_LE(run.err.size(), ReadableMessageBytes) << shown << ": " << run.err.substr(0, 400);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << ": " << run.err;
    }
}

// 1e-300 and 1e300 are not bad for every option: the layers' permittivity is
// not given here (":3"), a rectangle takes whole numbers, --refine 1e300 and
// --density 1e300 are refused as any number but the few they take.
INSTANTIATE_TEST_SUITE_P(Options, BadNumberTest,
    ::testing::Values(BadNumberCase { "--capacitance --pitch", "pitch" },
        BadNumberCase { "--capacitance --margin", "margin" },
        BadNumberCase { "--capacitance --substrate", "substrate" },
        BadNumberCase { "--capacitance --cover", "cover" },
        BadNumberCase { "--capacitance --finger-mm", "finger" },
        BadNumberCase { "--capacitance --refine", "--refine" },
        BadNumberCase { "--threads", "--threads" }, BadNumberCase { "--density", "--density" },
        BadNumberCase { "scan --step", "step" }, BadNumberCase { "scan --threads", "--threads" },
        BadNumberCase { "scan --jobs", "--jobs" },
        BadNumberCase { "scan --finger-size", "finger-size" },
        BadNumberCase { "scan --rect", "--rect" }, BadNumberCase { "scan --line", "--line" },
        BadNumberCase { "scan --shard", "--shard" },
        BadNumberCase { "scan --capacitance --pitch", "pitch" },
        BadNumberCase { "scan --capacitance --cover", "cover" },
        BadNumberCase { "scan --capacitance --finger-mm", "finger" },
        BadNumberCase { "--capacitance --finger-mm 9 --finger-at", "--finger-at" }),
    // The option's letters: "scan --capacitance --pitch" is scancapacitancepitch.
    [](const auto& test) {
        std::string letters;
        for (const char ch : std::string(test.param.option))
            if (std::isalnum(static_cast<unsigned char>(ch)))
                letters += ch;
        return letters;
    });

// Lengths from a micrometre to a metre are solved; beyond them the mesh no
// longer describes the layout (at a pitch of 1e-7 mm the finger's change came
// out with the wrong sign) and they are refused, bounds included as said.
TEST(CliCapacitance, LengthsOutsideAMicrometreToAMetreAreRefused)
{
    for (const auto& [args, message] : std::vector<std::pair<std::string, std::string>> {
             { "--pitch 1e-7", "The pitch must be at least 0.001 mm (1 µm), not 1e-07." },
             { "--pitch 0.000999", "The pitch must be at least 0.001 mm (1 µm), not 0.000999." },
             { "--margin 1e-9", "The margin must be at least 0.001 mm (1 µm), not 1e-09." },
             { "--cover 0.0001:3", "The cover thickness must be at least 0.001 mm (1 µm)" },
             { "--substrate 1e-5:4", "The substrate thickness must be at least 0.001 mm" },
             { "--margin 1000.5", "The margin must be at most 1000 mm, not 1000.5." },
             { "--finger-mm 1e-4", "the round finger's diameter must be at least 0.001 mm" },
             { "--finger-mm 1e300", "the round finger's diameter must be at most 1000 mm" } }) {
        const CliRun run = RunCli("--capacitance " + args + " " + Example("button_ring"));
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find(message), std::string::npos) << args << ": " << run.err;
    }
}

// At the smallest pitch taken, the finger still lowers the mutual capacitance.
TEST(CliCapacitance, SmallestPitchKeepsTheSignOfTheChange)
{
    const CliRun run = RunCli("--json --capacitance --pitch 0.001 " + Example("button_ring"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto cm = nlohmann::json::parse(run.out).at("capacitance").at("cm_ff");
    EXPECT_GT(cm.at(0).get<double>(), 0.0);
    EXPECT_LT(cm.at(1).get<double>(), cm.at(0).get<double>()) << cm;
}

// Threads are a resource a process or memory limit may refuse: the run goes
// on with the ones it gets, down to none but its own, with the same figures
// to the bit, and every file runs.
TEST(Cli, UnderAThreadLimitTheFiguresAreTheSame)
{
    const std::string files = Example("slider") + " " + Example("comb") + " "
        + Example("heavy_circling_mesh") + " " + Example("button_ring");
    const std::string command = std::string("'") + QUORVANE_CALC_BINARY + "' --json " + files;
    const CliRun unlimited = RunShell(command, Scratch("unlimited"));
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    std::vector<std::string> expected;
    std::istringstream unlimitedLines(unlimited.out);
    for (std::string line; std::getline(unlimitedLines, line);)
        expected.push_back(Figures(line));
    ASSERT_EQ(expected.size(), 4u);
    // The limit holds: a shell under it cannot start a process.
    const auto shell = UnderProcessLimit("sh -c '/bin/true & wait'", 1);
    if (!shell)
        GTEST_SKIP() << "only root can run a command as a user of its own";
    EXPECT_NE(RunShell(*shell, Scratch("shell")).status, 0);
    for (const std::string& threads : { std::string(), std::string(" --threads 64") }) {
        for (const int processes : { 1, 3 }) {
            const auto limited = UnderProcessLimit(
                std::string("'") + QUORVANE_CALC_BINARY + "'" + threads + " --json " + files,
                processes);
            const CliRun run = RunShell(*limited, Scratch("limited"));
            EXPECT_EQ(run.status, 0) << processes << threads << ": " << run.err;
            EXPECT_EQ(run.err, "") << processes << threads;
            std::vector<std::string> actual;
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);)
                actual.push_back(Figures(line));
            EXPECT_EQ(actual, expected) << processes << threads;
        }
    }
}

} // namespace
