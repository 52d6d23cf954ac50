// The finger models: how they are typed, and the superposition that gives
// them from the grounded solves against a direct solve with the finger's
// charge constrained.
#include "pads_with_finger.h"
#include "physics/capacitance_solve.h"
#include "physics/finger_model.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

struct ModelText {
    const char* text;
    FingerModel model;
};

TEST(FingerModelText, ModelsReadAndWriteTheSameText)
{
    using Kind = FingerModel::Kind;
    const ModelText cases[]
        = { { "grounded", { Kind::Grounded, 0.0 } }, { "floating", { Kind::Floating, 0.0 } },
              { "body:100", { Kind::Body, 100.0 } }, { "body:0", { Kind::Body, 0.0 } },
              { "body:0.25", { Kind::Body, 0.25 } }, { "body:1e+09", { Kind::Body, 1e9 } } };
    for (const ModelText& c : cases) {
        const ParsedFingerModel parsed = ParseFingerModel(c.text);
        EXPECT_EQ(parsed.problem, "") << c.text;
        EXPECT_EQ(parsed.model, c.model) << c.text;
        EXPECT_EQ(FingerModelText(c.model), c.text);
    }
}

TEST(FingerModelText, OtherTextIsRefusedWithItsReason)
{
    const std::pair<const char*, const char*> cases[] = { { "body:-1", "0 pF or more" },
        { "body:inf", "0 pF or more" }, { "body:nan", "0 pF or more" }, { "body:", "as a number" },
        { "body:100pF", "as a number" }, { "body: 100", "as a number" },
        { "Floating", "grounded, floating or body:PF" }, { "", "grounded, floating or body:PF" },
        { "body", "grounded, floating or body:PF" },
        { "grounded ", "grounded, floating or body:PF" } };
    for (const auto& [text, reason] : cases) {
        const std::string problem = ParseFingerModel(text).problem;
        EXPECT_NE(problem.find(reason), std::string::npos) << text << ": " << problem;
        EXPECT_NE(problem.find(std::string("\"") + text + "\""), std::string::npos) << problem;
    }
    EXPECT_NE(FingerModelProblem({ FingerModel::Kind::Body, -1.0 }), "");
    EXPECT_EQ(FingerModelProblem({ FingerModel::Kind::Floating, -1.0 }), "")
        << "only the body model has a capacitance";
}

CapacitanceRequest QuickRequest(FingerModel model)
{
    CapacitanceRequest request;
    request.setting.stackUp.marginMm = 2.0;
    request.setting.fingerModel = model;
    return request;
}

// The charges with Cdrv at 1 V, the finger at `fingerVolts` and everything
// else at 0 V, solved directly.
std::vector<double> DirectCharges(const FieldGrid& grid, double fingerVolts)
{
    std::array<double, LayoutConductorCount> volts {};
    volts[CdrvConductor] = 1.0;
    volts[FingerConductor] = fingerVolts;
    return ConductorCharges(grid, SolvePotential(grid, volts).potential, LayoutConductorCount);
}

// The superposition and the direct solve differ by the solver's tolerance
// (relative residual 1e-8) carried through a few charge sums: measured
// within 6e-9 of Cm1.
constexpr double AgreementTolerance = 3e-8;

class FingerModelAgainstDirectSolveSlow : public testing::TestWithParam<double> { };

// A finger tied to the box through Cb carries Q_f = -Cb V_f (Cb = 0: the
// floating finger, Q_f = 0). The direct answer finds V_f from two solves at
// arbitrary finger voltages (Q_f is linear in V_f), then solves once more at
// that voltage; Cm1 is then minus Cin's charge. Every mesh level of the
// superposed figures must agree with it.
TEST_P(FingerModelAgainstDirectSolveSlow, CmWithTheFingerMatchesAConstrainedSolve)
{
    const double bodyFemtofarads = GetParam();
    const FingerModel model = bodyFemtofarads == 0.0
        ? FingerModel { FingerModel::Kind::Floating, 0.0 }
        : FingerModel { FingerModel::Kind::Body, bodyFemtofarads / 1000.0 };
    const PatternGridData pattern = PadsWithFingerBetween();
    const CapacitanceRequest request = QuickRequest(model);
    const auto figures = SolveCapacitance(pattern, request);
    ASSERT_TRUE(figures && figures->cm1);
    EXPECT_EQ(figures->setting.fingerModel, model);
    EXPECT_EQ(figures->iterations.size(), 3u) << "one extra solve: the finger at 1 V";
    for (const MeshLevelFigures& level : figures->levels) {
        const FieldGrid grid
            = BuildLayoutGrid(pattern, request.setting.stackUp, true, level.density);
        const double va = -0.3, vb = 0.7;
        const double qa = DirectCharges(grid, va)[FingerConductor];
        const double qb = DirectCharges(grid, vb)[FingerConductor];
        // qa + (v - va) * slope = -Cb * v
        const double slope = (qb - qa) / (vb - va);
        const double v = (slope * va - qa) / (slope + bodyFemtofarads);
        const std::vector<double> q = DirectCharges(grid, v);
        EXPECT_NEAR(q[FingerConductor], -bodyFemtofarads * v, AgreementTolerance * std::abs(qa))
            << "the constraint holds at the voltage found";
        EXPECT_GT(v, 0.0) << "the finger follows the drive part of the way";
        EXPECT_LT(v, 1.0);
        ASSERT_TRUE(level.cm1);
        EXPECT_NEAR(*level.cm1, -q[CinConductor], AgreementTolerance * *level.cm1)
            << "density " << level.density;
    }
}

// 0 fF is the floating finger; 50 and 500 fF lie below and near the
// finger's own capacitance on this box (about 560 fF), where the model
// matters most.
INSTANTIATE_TEST_SUITE_P(
    BodyFemtofarads, FingerModelAgainstDirectSolveSlow, testing::Values(0.0, 50.0, 500.0));

// body:0 is the floating finger; a huge body capacitance ties the finger to
// the box. The more the finger follows the drive, the less of the field it
// takes from Cin.
TEST(FingerModelLimitsSlow, BodyModelSpansFloatingToGrounded)
{
    using Kind = FingerModel::Kind;
    const PatternGridData pattern = PadsWithFingerBetween();
    const auto cm1 = [&](FingerModel model) {
        const auto figures = SolveCapacitance(pattern, QuickRequest(model));
        return *figures->cm1;
    };
    const double grounded = cm1({ Kind::Grounded, 0.0 });
    const double floating = cm1({ Kind::Floating, 0.0 });
    const double body = cm1({ Kind::Body, 0.2 });
    EXPECT_EQ(cm1({ Kind::Body, 0.0 }), floating);
    EXPECT_NEAR(cm1({ Kind::Body, 1e9 }), grounded, 1e-9 * grounded);
    EXPECT_LT(grounded, body);
    EXPECT_LT(body, floating);
}

} // namespace
