// The field solve across two MPI ranks under mpirun: each rank solves its own
// planes of the grid and the first prints once; every figure equals the one
// process's within the solver's tolerance. mpirun is started by the test on
// this machine; when it cannot start, the test fails with what it said.

#include "scratch_dir.h"
#include "shell_run.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Capture(const std::string& name)
{
    return ScratchDir("mpi") / name;
}

// The Maxwell matrix makes every conductor's solve and charge count, the
// finger's too, whose column reaches through the upper rank's planes; a
// small margin keeps the grid small.
const std::string Solve = std::string("'") + QUORVANE_CALC_BINARY
    + "' --capacitance --matrix --margin 3 --json '" + QUORVANE_EXAMPLES_DIR + "/button_ring.pat'";

// Open MPI refuses root unless told; shared memory without the kernel's
// single-copy mechanism, which containers often forbid.
const std::string TwoRanks = "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "
                             "mpirun -np 2 --oversubscribe --mca btl self,vader "
                             "--mca btl_vader_single_copy_mechanism none ";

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

} // namespace
