// The field solve across two MPI ranks under mpirun: each rank solves its own
// planes of the grid and the first prints once; every figure equals the one
// process's within the solver's tolerance. mpirun is started by the test on
// this machine; when it cannot start, the test fails with what it said.

#include "mpi_launch.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path Capture(const std::string& name)
{
    return ScratchDir("mpi") / name;
}

// The Maxwell matrix makes every conductor's solve and charge count, the
// finger's too, whose column reaches through the upper rank's planes; a
// small margin keeps the grid small.
const std::string Solve
    = Calc() + " --capacitance --matrix --margin 3 --json" + Example("button_ring");

// The solves stop at a residual of 1e-8 of the right-hand side and the
// ranks' multigrid coarsens differently from one process's, so the figures
// agree to about 1e-8. A rank's planes lost or misplaced moves them by
// percents.
constexpr double Tolerance = 1e-5;
// The error estimates are differences between fits through the meshes, a
// percent or less of the figure: their last digits move with the figures',
// by about 3e-7 of the figure, so they are compared as the fraction of the
// figure they are, to 1e-6 (a ten-thousandth of a percent).
constexpr double EstimateTolerance = 1e-6;

// Every number of two solves' reports alike, but their times and iteration
// counts (the ranks' coarser levels differ, and with them the iterations by
// one or two); of those only the number of solves must agree.
void ExpectClose(const nlohmann::json& one, const nlohmann::json& two, const std::string& where)
{
    if (one.is_object()) {
        ASSERT_EQ(one.size(), two.size()) << where;
        for (auto it = one.begin(); it != one.end(); ++it) {
            const nlohmann::json& other = two.at(it.key());
            if (it.key() == "seconds")
                continue;
            if (it.key() == "iterations")
                EXPECT_EQ(it->size(), other.size()) << where;
            else
                ExpectClose(*it, other, where + "/" + it.key());
        }
    } else if (one.is_array()) {
        ASSERT_EQ(one.size(), two.size()) << where;
        for (std::size_t k = 0; k < one.size(); ++k)
            ExpectClose(one[k], two[k], where + "/" + std::to_string(k));
    } else if (one.is_number_float()) {
        const double a = one.get<double>(), b = two.get<double>();
        const bool estimate = where.find("/error/") != std::string::npos;
        EXPECT_NEAR(
            a, b, estimate ? EstimateTolerance : Tolerance * std::max(std::abs(a), std::abs(b)))
            << where;
    } else {
        EXPECT_EQ(one, two) << where;
    }
}

TEST(MpiSolveTest, TwoRanksPrintOnceTheFiguresOfOneProcess)
{
    const ShellRun alone = RunShell(Solve, Capture("one"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const ShellRun ranks = RunShell(TwoRanks + Solve, Capture("two"));
    ASSERT_EQ(ranks.status, 0) << "mpirun failed:\n" << ranks.err << ranks.out;

    ASSERT_EQ(std::count(ranks.out.begin(), ranks.out.end(), '\n'), 1) << ranks.out;
    ExpectClose(nlohmann::json::parse(alone.out).at("capacitance"),
        nlohmann::json::parse(ranks.out).at("capacitance"), "capacitance");
}

// A sensor file's solve is shared by the ranks the same way: every figure
// per electrode and pair, and the matrix, as one process's.
TEST(MpiSolveTest, TwoRanksSolveASensorFileAsOneProcess)
{
    const fs::path sensor = ScratchDir("mpi") / "button.toml";
    std::ofstream(sensor) << R"(margin_mm = 3
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 0.1, er = 3.0 }, { thickness_mm = 2.0, er = 7.0 } ]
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
    const std::string line = Calc() + " --capacitance --matrix --json '" + sensor.string() + "'";
    const ShellRun alone = RunShell(line, Capture("sensor_one"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const ShellRun ranks = RunShell(TwoRanks + line, Capture("sensor_two"));
    ASSERT_EQ(ranks.status, 0) << "mpirun failed:\n" << ranks.err << ranks.out;

    ASSERT_EQ(std::count(ranks.out.begin(), ranks.out.end(), '\n'), 1) << ranks.out;
    nlohmann::json one = nlohmann::json::parse(alone.out).at("capacitance");
    nlohmann::json two = nlohmann::json::parse(ranks.out).at("capacitance");
    // A matrix entry is one conductor's charge in a solve whose residual is
    // relative to the whole right-hand side: its error is of the order of
    // the column's largest charge, the diagonal, not of the entry itself (the
    // finger's small coupling to the ground moves by 4e-5 of itself, 2e-6 of
    // the diagonal).
    const auto& a = one["matrix"]["maxwell_ff"];
    const auto& b = two["matrix"]["maxwell_ff"];
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_NEAR(a[i][j].get<double>(), b[i][j].get<double>(),
                Tolerance * std::abs(a[j][j].get<double>()))
                << "M(" << i << ", " << j << ")";
    one.erase("matrix");
    two.erase("matrix");
    ExpectClose(one, two, "capacitance");
}

// A run that starts itself again under mpirun (solve_ranks.h) is seen
// through an mpirun on PATH that notes its arguments and hands on to the
// real one.
class SolveRanksTest : public testing::Test {
protected:
    void SetUp() override
    {
        const ShellRun found = RunShell("command -v mpirun", Capture("which"));
        ASSERT_EQ(found.status, 0) << "no mpirun on PATH";
        const std::string real = found.out.substr(0, found.out.find('\n'));
        shims_ = ScratchDir("mpi") / "shims";
        fs::create_directories(shims_);
        std::ofstream shim(shims_ / "mpirun");
        shim << "#!/bin/sh\necho \"$@\" >>'" << Log().string() << "'\nexec '" << real
             << "' \"$@\"\n";
        shim.close();
        fs::permissions(shims_ / "mpirun", fs::perms::owner_all);
        fs::remove(Log());
    }
    fs::path Log() const { return shims_ / "mpirun.log"; }
    // `line` with the noting mpirun first on PATH.
    std::string Shimmed(const std::string& line) const
    {
        return "PATH='" + shims_.string() + "':\"$PATH\" " + line;
    }

    fs::path shims_;
};

// Every number of the point-charge run is the same bits however the field
// solve ran; the capacitance object is compared apart.
nlohmann::json WithoutSolveAndTime(nlohmann::json report)
{
    report.erase("capacitance");
    report.erase("seconds");
    return report;
}

TEST_F(SolveRanksTest, AskedRanksGiveTheFiguresOfOneProcess)
{
    const ShellRun alone = RunShell(Shimmed("QUORVANE_SOLVE_RANKS=1 " + Solve), Capture("alone"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_FALSE(fs::exists(Log())) << "one rank was asked for, yet mpirun ran";
    const ShellRun ranks = RunShell(Shimmed("QUORVANE_SOLVE_RANKS=2 " + Solve), Capture("ranks"));
    ASSERT_EQ(ranks.status, 0) << ranks.err;
    EXPECT_NE(ReadAll(Log()).find("-np 2 "), std::string::npos) << ReadAll(Log());

    ASSERT_EQ(std::count(ranks.out.begin(), ranks.out.end(), '\n'), 1) << ranks.out;
    const nlohmann::json one = nlohmann::json::parse(alone.out),
                         two = nlohmann::json::parse(ranks.out);
    EXPECT_EQ(WithoutSolveAndTime(one), WithoutSolveAndTime(two));
    ExpectClose(one.at("capacitance"), two.at("capacitance"), "capacitance");
}

// More ranks than the coarsest mesh has horizontal planes (the quarter mesh
// of button_ring with the small margin has fewer than twelve): the ranks
// without a plane take their part with no rows, and the figures are one
// process's.
TEST_F(SolveRanksTest, RanksBeyondTheCoarsestMeshsPlanesGiveTheFiguresOfOneProcess)
{
    const ShellRun alone = RunShell(Shimmed("QUORVANE_SOLVE_RANKS=1 " + Solve), Capture("alone"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const ShellRun ranks = RunShell(Shimmed("QUORVANE_SOLVE_RANKS=12 " + Solve), Capture("twelve"));
    ASSERT_EQ(ranks.status, 0) << ranks.err;
    EXPECT_NE(ReadAll(Log()).find("-np 12 "), std::string::npos) << ReadAll(Log());
    ExpectClose(nlohmann::json::parse(alone.out).at("capacitance"),
        nlohmann::json::parse(ranks.out).at("capacitance"), "capacitance");
}

// By itself a run goes to several ranks only for a mesh large enough, and
// only with inputs every rank can read again.
TEST_F(SolveRanksTest, OnlyLargeMeshesOfFilesEveryRankCanReadGoToRanks)
{
    // button_no_finger's default mesh (329k nodes) stays alone; at
    // button_ring's (382k) four ranks pay for their start (solve_ranks.h).
    const std::string ring = Example("button_ring");
    const ShellRun small = RunShell(
        Shimmed(Calc() + " --capacitance" + Example("button_no_finger")), Capture("small"));
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_FALSE(fs::exists(Log())) << "the default mesh went to ranks: " << ReadAll(Log());
    const ShellRun piped = RunShell(
        Shimmed(Calc() + " --capacitance --refine 2 /dev/stdin <" + ring), Capture("piped"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_FALSE(fs::exists(Log())) << "standard input went to ranks: " << ReadAll(Log());
    EXPECT_EQ(Occurrences(piped.out, "rate of change"), 1);

    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: a large mesh stays in one process too";
    const ShellRun large
        = RunShell(Shimmed(Calc() + " --capacitance --refine 2" + ring), Capture("large"));
    ASSERT_EQ(large.status, 0) << large.err;
    EXPECT_NE(ReadAll(Log()).find("-np "), std::string::npos) << "the large mesh stayed alone";
    EXPECT_EQ(Occurrences(large.out, "rate of change"), 1) << large.out;
}

} // namespace
