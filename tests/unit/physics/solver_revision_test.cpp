// The figures of a small solve, kept for each revision of the field solve
// (physics/solver_revision.h): a change that moves them under an unchanged
// revision fails here, so that rows files of the old and the new figures
// are never mixed.
//
// When this test fails after a deliberate change to the mesh, the solve,
// the estimate or the extrapolation: change SolverRevision and add its row
// to the table with the figures the failure prints. Never edit a row.
#include "pads_with_finger.h"
#include "physics/capacitance_solve.h"
#include "physics/solver_revision.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

struct RevisionFigures {
    const char* revision;
    std::size_t nodes; // of the level's mesh
    double cm0, cm1, cp; // fF, extrapolated
    double cm0Error; // relative
};

// One row per revision, oldest first.
constexpr std::array<RevisionFigures, 2> KeptFigures { {
    { "2027-01-04", 40425, 125.29035956489862, 88.233237400566196, 600.38225226105328,
        0.073860589712962249 },
    // Four meshes rounded at a quarter and the cubic in the step.
    { "2027-01-04.2", 62127, 126.23304981083884, 89.08489593676515, 605.0356016263022,
        0.0035000000000000001 },
} };

// The solver stops at a relative residual of 1e-9: the figures of one
// revision agree far closer than this between machines, and any change of
// the mesh or the estimate moves them by far more.
constexpr double Tolerance = 1e-7;

std::string Printed(const CapacitanceFigures& figures)
{
    char row[200];
    std::snprintf(row, sizeof row, "{ \"%s\", %zu, %.17g, %.17g, %.17g, %.17g },",
        std::string(SolverRevision).c_str(), figures.nodes, figures.cm0, *figures.cm1, figures.cp,
        figures.cm0Error.relative);
    return row;
}

TEST(SolverRevision, FiguresMoveOnlyWithTheRevision)
{
    // Every setting spelled out: a change of a default is not a change of
    // the figures a rows file records with its settings.
    CapacitanceRequest request;
    request.setting.stackUp = StackUp { 0.5, { 1.6, 4.4 }, { 1.0, 3.0 }, 2.0, 1 };
    request.setting.fingerModel = FingerModel { FingerModel::Kind::Grounded, 0.0 };
    const auto figures = SolveCapacitance(PadsWithFingerBetween(), request);
    ASSERT_TRUE(figures && figures->cm1);

    const RevisionFigures* kept = nullptr;
    for (const RevisionFigures& row : KeptFigures)
        if (row.revision == SolverRevision)
            kept = &row;
    ASSERT_NE(kept, nullptr) << "no figures kept for the solver revision \"" << SolverRevision
                             << "\": add the row\n    " << Printed(*figures);
    const std::string advice = "the figures moved under the solver revision \""
        + std::string(SolverRevision)
        + "\": change SolverRevision (physics/solver_revision.h) and add the row\n    "
        + Printed(*figures);
    EXPECT_EQ(figures->nodes, kept->nodes) << advice;
    const std::array<std::pair<double, double>, 4> pairs { { { figures->cm0, kept->cm0 },
        { *figures->cm1, kept->cm1 }, { figures->cp, kept->cp },
        { figures->cm0Error.relative, kept->cm0Error } } };
    for (const auto& [now, then] : pairs)
        EXPECT_LE(std::abs(now - then), Tolerance * std::abs(then)) << advice;
}

} // namespace
