// quorvane-calc's decisions on its field-solve figures: the SNR, the
// requirements and their exit statuses, the CSV read back by Python.

#include "shell_run.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run side by side out of each other's files. Within one
// process the same name gives the same path, so each test picks names of its own.
fs::path Scratch(const std::string& name)
{
    return fs::path(::testing::TempDir())
        / ("quorvane_decision_" + std::to_string(::getpid()) + "_" + name);
}

// Each call passes the same scratch path, so runs within a process must follow one another. `args`
// goes to the shell as it stands: callers quote paths and requirements themselves, or the shell
// would take the < and > of a requirement as redirections.
ShellRun RunCli(const std::string& args)
{
    return RunShell(std::string("'") + QUORVANE_CALC_BINARY + "' " + args, Scratch("run"));
}

// Comes back already in single quotes, ready for a command line but not for opening the file. It
// has no space at either end, so callers put one in between.
std::string Example(const std::string& name)
{
    return std::string("'") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

// A quick solve of the button with a finger.
const std::string Button = "--capacitance --margin 2 " + Example("button_ring");

// `args` leaves out the pattern file, which the test appends. `message` need only be a part of
// what goes to stderr, so it may stop in mid-sentence.
struct BadLine {
    const char* name;
    const char* args;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup. The instantiation below gives no name
// generator, so the tests are numbered and this is where a case's name shows.
void PrintTo(const BadLine& c, std::ostream* out)
{
    *out << c.name;
}

class DecisionCliBadLine : public testing::TestWithParam<BadLine> { };

// Refused before any solve, with status 2 and the reason.
TEST_P(DecisionCliBadLine, IsAUsageError)
{
    const ShellRun run = RunCli(std::string(GetParam().args) + " " + Example("button_ring"));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Nothing on stdout shows that no figures were printed before the refusal.
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, DecisionCliBadLine,
    testing::Values(BadLine { "unit_missing", "--capacitance --require 'dC<=-100'",
                        "--require: \"dC<=-100\": dC takes fF or pF; each requirement is" },
        BadLine { "bad_operator", "--capacitance --require 'dC=-100fF'",
            "--require: \"dC=-100fF\": needs <, <=, > or >= after dC" },
        BadLine { "snr_without_noise", "--capacitance --require 'snr>=5'",
            "--require: snr needs the controller's noise, --noise-ff N" },
        BadLine { "noise_zero", "--capacitance --noise-ff 0",
            "--noise-ff must be a number of femtofarads above 0, not \"0\"" },
        BadLine { "rms_alone", "--capacitance --noise-rms", "--noise-rms goes with --noise-ff" },
        BadLine { "require_without_field_solve", "--require 'dC<=-1fF'",
            "--require goes with --capacitance" },
        BadLine { "csv_without_field_solve", "--csv out.csv", "--csv goes with --capacitance" },
        BadLine { "scan_require", "scan --capacitance --require 'ratio<=5fF'",
            "--require: \"ratio<=5fF\": ratio takes %" },
        BadLine { "scan_csv_without_field_solve", "scan --csv out.csv",
            "--csv goes with --capacitance" }));

// The path is put together by hand because Example() would add quotes of its own. The refusal has
// to come before the CSV is opened for writing, or the example itself would be overwritten.
TEST(DecisionCliTest, ACsvOverTheInputIsRefused)
{
    const std::string pattern = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    const ShellRun run = RunCli("--capacitance --csv '" + pattern + "' '" + pattern + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
}

// Takes the first line only, which is the first file's object in a run over several. Output
// without a newline is parsed whole, and empty output makes parse() throw, which fails the test.
nlohmann::json JsonOf(const ShellRun& run)
{
    return nlohmann::json::parse(run.out.substr(0, run.out.find('\n')));
}

// Thresholds placed around the button's ΔC and its band, so that the
// verdicts stay what they are when the figures move with the solver.
TEST(DecisionCliSlow, StatusFollowsTheWorstVerdictWithTheBandTakenIntoAccount)
{
    const ShellRun reference = RunCli("--json " + Button);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const nlohmann::json capacitance = JsonOf(reference)["capacitance"];
    const double delta = capacitance["delta_ff"];
    // The error is relative, so it is scaled to femtofarads here. With a ΔC of -50 fF and an error
    // of 0.1 the band is 5 fF and the figure lies between -55 and -45.
    const double band = std::fabs(delta) * capacitance["error"]["delta"]["relative"].get<double>();
    // Both must hold for the thresholds below: a band of 0 would make all three the same, and
    // `ratio<0%` needs a falling Cm.
    ASSERT_LT(delta, 0.0);
    ASSERT_GT(band, 0.0);
    // Seventeen significant digits bring a double back unchanged. The stream's default of six
    // would shift the thresholds, and the marginal one is meant to sit exactly on ΔC.
    const auto fF = [](double value) {
        std::ostringstream text;
        text.precision(17);
        text << value << "fF";
        return text.str();
    };
    // With -50 fF and a band of 5 the limits are -40, -50 and -60. The whole of -55 to -45 lies
    // below -40 and passes, -50 cuts through it and is marginal, and none of it reaches -60, so
    // that fails.
    const std::string pass = "dC<=" + fF(delta + 2 * band);
    const std::string marginal = "dC<=" + fF(delta);
    const std::string fail = "dC<=" + fF(delta - 2 * band);
    struct Case {
        std::string require;
        int status;
        const char* verdict;
    };
    // The worst verdict is not the highest status: a fail gives 4 and outranks a marginal's 5, so
    // the status cannot be taken as a maximum over the requirements.
    const std::vector<Case> cases { { pass, 0, "pass" }, { marginal, 5, "marginal" },
        { fail, 4, "fail" }, { pass + ", " + marginal, 5, "marginal" },
        { marginal + ", " + fail, 4, "fail" },
        // Cm0 is there with or without the finger; cp in pF.
        { "cm0>0fF, cp>0.001pF, ratio<0%", 0, "pass" } };
    for (const Case& c : cases) {
        const ShellRun run = RunCli("--json --require '" + c.require + "' " + Button);
        EXPECT_EQ(run.status, c.status) << c.require << "\n" << run.err;
        const nlohmann::json json = JsonOf(run);
        EXPECT_EQ(json["requirements"]["verdict"], c.verdict) << c.require;
        // The figures are those of the run without requirements.
        EXPECT_EQ(json["capacitance"]["delta_ff"].get<double>(), delta);
    }
    // The marginal requirement is given first, yet the text lists the failed one first. Each is
    // repeated just as it was typed, so the strings built above can be searched for.
    const ShellRun text = RunCli("--require '" + marginal + ", " + fail + "' " + Button);
    EXPECT_EQ(text.status, 4);
    EXPECT_NE(text.out.find("  requirements    fail: " + fail + "; marginal: " + marginal + "\n"),
        std::string::npos)
        << text.out;
}

TEST(DecisionCliSlow, SnrIsTheChangeOverThePeakToPeakNoise)
{
    // The two runs describe the same noise, once as a peak-to-peak figure and once as an RMS
    // figure that the crest factor turns into one.
    const ShellRun pp = RunCli("--json --noise-ff 6.6 " + Button);
    const ShellRun rms = RunCli("--json --noise-ff 1 --noise-rms " + Button);
    ASSERT_EQ(pp.status, 0) << pp.err;
    ASSERT_EQ(rms.status, 0) << rms.err;
    const nlohmann::json c = JsonOf(pp)["capacitance"];
    const nlohmann::json snr = c["snr"];
    // An exact comparison: the program must divide the very double it prints as delta_ff. A ΔC of
    // -33 fF would give 5.
    EXPECT_EQ(snr["value"].get<double>(), std::fabs(c["delta_ff"].get<double>()) / 6.6);
    // The noise is taken as exact, so the quotient keeps ΔC's relative error unchanged.
    EXPECT_EQ(snr["error"], c["error"]["delta"]["relative"]);
    EXPECT_EQ(snr["noise_pp_ff"].get<double>(), 6.6);
    // The key must be present and hold null. `snr` is const, and operator[] on a const json may
    // not be used with a missing key.
    EXPECT_TRUE(snr["noise_rms_ff"].is_null());
    // 1 fF RMS is 6.6 fF peak to peak.
    const nlohmann::json fromRms = JsonOf(rms)["capacitance"]["snr"];
    EXPECT_EQ(fromRms["value"], snr["value"]);
    EXPECT_EQ(fromRms["noise_rms_ff"].get<double>(), 1.0);
    EXPECT_EQ(fromRms["crest_factor"].get<double>(), 6.6);
    const ShellRun text = RunCli("--noise-ff 1 --noise-rms " + Button);
    EXPECT_NE(text.out.find("  SNR             "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" (|\u0394C| over 1 fF RMS, 6.6 fF peak to peak of noise)\n"),
        std::string::npos)
        << text.out;
}

// Python's csv module and float() read every number back; each cell as
// repr(float(cell)), which reads back to the same double here, by row.
std::vector<std::map<std::string, std::string>> ReadWithPython(const fs::path& csv)
{
    const fs::path script = Scratch("read_csv.py");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='') as f:\n"
                             "    for row in csv.DictReader(f):\n"
                             "        for key, cell in row.items():\n"
                             "            if key in ('file', 'verdict') or cell == '':\n"
                             "                print(key, repr(cell))\n"
                             "            else:\n"
                             "                print(key, repr(float(cell)))\n"
                             "        print('--')\n";
    const ShellRun run
        = RunShell("python3 '" + script.string() + "' '" + csv.string() + "'", Scratch("python"));
    // Not an ASSERT, which cannot be used in a function that returns a value. A cell that float()
    // refuses ends the script with an error and shows up here.
    EXPECT_EQ(run.status, 0) << run.err;
    // One empty row is open from the start and each "--" opens the next, so a last row without
    // cells is always left over and dropped at the end. A CSV with only its header gives no rows.
    std::vector<std::map<std::string, std::string>> rows(1);
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "--") {
            rows.emplace_back();
            continue;
        }
        // Split at the first space: column names have none, while a file name may.
        const auto space = line.find(' ');
        rows.back()[line.substr(0, space)] = line.substr(space + 1);
    }
    rows.pop_back();
    return rows;
}

// Compares the bytes and not the values, so 0.0 and -0.0 count as different.
void ExpectSameDouble(const std::string& python, double expected, const std::string& column)
{
    const double read = std::strtod(python.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
        << column << ": Python read " << python << ", the JSON holds " << expected;
}

TEST(DecisionCliSlow, PythonReadsEveryCsvCellBackToTheJsonDouble)
{
    const fs::path csv = Scratch("run.csv");
    // Two files in one run give two JSON lines and two CSV rows in the same order, which lets
    // files[k] be held against rows[k].
    const ShellRun run = RunCli("--json --noise-ff 3 --require 'dC<0fF' --csv '" + csv.string()
        + "' " + Button + " " + Example("button_no_finger"));
    // The file without a finger has no ΔC: it fails.
    ASSERT_EQ(run.status, 4) << run.err;
    std::vector<nlohmann::json> files;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line))
        files.push_back(nlohmann::json::parse(line));
    const auto rows = ReadWithPython(csv);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(files.size(), 2u);
    const nlohmann::json& c = files[0]["capacitance"];
    const double cm0Error = c["error"]["cm"][0]["relative"];
    const double deltaError = c["error"]["delta"]["relative"];
    // The CSV's ratio error has no JSON field of its own here: it is the sum of the relative
    // errors of ΔC and Cm0, so 0.02 and 0.01 give 0.03.
    const std::pair<const char*, double> cells[]
        = { { "cm0_ff", c["cm_ff"][0] }, { "cm0_err_rel", cm0Error }, { "cm1_ff", c["cm_ff"][1] },
              { "cm1_err_rel", c["error"]["cm"][1]["relative"] }, { "delta_ff", c["delta_ff"] },
              { "delta_err_rel", deltaError }, { "ratio", c["ratio"] },
              { "ratio_err_rel", deltaError + cm0Error }, { "cp_ff", c["cp_ff"] },
              { "cp_err_rel", c["error"]["cp"]["relative"] }, { "snr", c["snr"]["value"] },
              { "snr_err_rel", c["snr"]["error"] } };
    for (const auto& [column, value] : cells) {
        ASSERT_TRUE(rows[0].contains(column)) << column;
        ExpectSameDouble(rows[0].at(column), value, column);
    }
    // Twelve numbers and the two text columns, file and verdict. A new CSV column fails here until
    // it is added to `cells`.
    EXPECT_EQ(rows[0].size(), std::size(cells) + 2);
    EXPECT_EQ(rows[0].at("verdict"), "'pass'");
    EXPECT_EQ(rows[1].at("verdict"), "'fail'");
    // A figure that does not exist is an empty cell, not a 0, while the same row still holds its
    // Cm0.
    EXPECT_EQ(rows[1].at("delta_ff"), "''");
    ExpectSameDouble(rows[1].at("cm0_ff"), files[1]["capacitance"]["cm_ff"][0], "cm0_ff");
    // No quotes, spaces or carriage returns anywhere in the file.
    EXPECT_EQ(ReadAll(csv).find_first_not_of(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_,.-+/\n"),
        std::string::npos);
}

TEST(DecisionCliSlow, ACsvThatCannotBeWrittenIsStatusOne)
{
    // /dev/full opens but refuses the data, the other path fails on opening. A writer must
    // therefore check after flushing too, not just that the file opened.
    for (const char* target : { "/dev/full", "/nonexistent-folder/run.csv" }) {
        const ShellRun run = RunCli(std::string("--csv ") + target + " " + Button);
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
    }
}

// Each position judged; the rows file is what it is without decisions, and
// the CSV's cells are the rows' doubles.
TEST(DecisionCliSlow, AScanWritesOneCsvRowPerPositionAndJudgesEach)
{
    const fs::path rows = Scratch("scan.jsonl");
    const fs::path plain = Scratch("plain.jsonl");
    const fs::path csv = Scratch("scan.csv");
    const std::string scan = "scan --step 8 --rect 30,20,46,28 --jobs 2 --capacitance --margin 2 ";
    const ShellRun judged = RunCli(scan + "--noise-ff 0.5 --require 'dC<=0fF' --csv '"
        + csv.string() + "' --out '" + rows.string() + "' " + Example("button_ring"));
    ASSERT_EQ(judged.status, 0) << judged.err;
    const ShellRun bare = RunCli(scan + "--out '" + plain.string() + "' " + Example("button_ring"));
    ASSERT_EQ(bare.status, 0) << bare.err;
    // Byte for byte: the noise, the requirement and the CSV leave no trace in the rows, and two
    // workers do not change their order or figures.
    EXPECT_EQ(ReadAll(rows), ReadAll(plain));
    EXPECT_NE(judged.err.find("requirements: "), std::string::npos) << judged.err;

    std::vector<nlohmann::json> lines;
    std::istringstream text(ReadAll(rows));
    std::string line;
    while (std::getline(text, line))
        lines.push_back(nlohmann::json::parse(line));
    // The first line describes the whole scan and the positions follow. With it removed, lines[k]
    // and table[k] are the same position.
    const nlohmann::json header = lines.front();
    lines.erase(lines.begin());
    const auto table = ReadWithPython(csv);
    ASSERT_EQ(table.size(), lines.size());
    ASSERT_FALSE(table.empty());
    for (std::size_t k = 0; k < table.size(); ++k) {
        const nlohmann::json& row = lines[k];
        const nlohmann::json& c = row["capacitance"];
        ExpectSameDouble(table[k].at("index"), row["index"].get<double>(), "index");
        ExpectSameDouble(table[k].at("cm0_ff"), c["cm_ff"][0], "cm0_ff");
        ExpectSameDouble(table[k].at("cm1_ff"), c["cm_ff"][1], "cm1_ff");
        ExpectSameDouble(table[k].at("delta_ff"), c["delta_ff"], "delta_ff");
        // In a scan's rows the error is the relative number itself, without the "relative" member
        // a single run has.
        ExpectSameDouble(table[k].at("delta_err_rel"), c["error"]["delta"], "delta_err_rel");
        // Cp stands once in the header, and the CSV repeats it in each row.
        ExpectSameDouble(table[k].at("cp_ff"), header["capacitance"]["cp_ff"], "cp_ff");
        ExpectSameDouble(table[k].at("snr"), std::fabs(c["delta_ff"].get<double>()) / 0.5, "snr");
        EXPECT_EQ(table[k].at("verdict"), "'pass'") << k;
    }
    // The limit is -1000 fF, far beyond what the finger changes, so the scan as a whole ends with
    // a fail's status 4.
    const ShellRun failing = RunCli(scan + "--require 'dC<=-1pF' " + Example("button_ring"));
    EXPECT_EQ(failing.status, 4) << failing.err;
    EXPECT_NE(failing.err.find(" fail; weakest |\u0394C| at position "), std::string::npos)
        << failing.err;
}

} // namespace
