// The progress a field study reports: the total before the first solve, then
// one report after each solve, counting up to it, with the iterations of the
// solve just done; a cancelled study reports no solve after the one it
// stopped at.
#include "physics/capacitance_solve.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// Drive and sense side by side with the finger above the gap, in a small
// box: quick solves.
PatternGridData SmallLayout()
{
    PatternGridData pattern;
    pattern.cells.fill(Empty);
    for (int row = 20; row < 24; ++row) {
        pattern.At(30, row) = Cdrv;
        pattern.At(32, row) = Cin;
        pattern.At(31, row) = Finger;
    }
    return pattern;
}

CapacitanceRequest SmallRequest(bool matrix, FingerModel::Kind finger = FingerModel::Kind::Grounded)
{
    CapacitanceRequest request;
    request.setting.stackUp.marginMm = 2.0;
    request.maxwellMatrix = matrix;
    request.setting.fingerModel.kind = finger;
    return request;
}

constexpr int Meshes = static_cast<int>(ErrorEstimateDensities.size());

struct ProgressCase {
    const char* name;
    bool matrix;
    FingerModel::Kind finger;
    int total; // the level's meshes, each (geometry, driven conductor) solved once
};

void PrintTo(const ProgressCase& c, std::ostream* out)
{
    *out << c.name;
}

class SolveProgressTest : public testing::TestWithParam<ProgressCase> { };

TEST_P(SolveProgressTest, CountsEverySolveToTheTotalWithItsIterations)
{
    CapacitanceRequest request = SmallRequest(GetParam().matrix, GetParam().finger);
    std::vector<SolveProgress> reports;
    request.progress = [&](const SolveProgress& p) { reports.push_back(p); };
    const auto figures = SolveCapacitance(SmallLayout(), request);
    ASSERT_TRUE(figures.has_value());

    ASSERT_EQ(static_cast<int>(reports.size()), GetParam().total + 1);
    // The coarsest mesh is solved first, each mesh's answers starting the
    // next finer one's.
    std::vector<int> iterations { 0 };
    for (auto level = figures->levels.rbegin(); level != figures->levels.rend(); ++level)
        iterations.insert(iterations.end(), level->iterations.begin(), level->iterations.end());
    ASSERT_EQ(iterations.size(), reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].done, static_cast<int>(i));
        EXPECT_EQ(reports[i].total, GetParam().total);
        EXPECT_EQ(reports[i].iterations, iterations[i]) << i;
        EXPECT_EQ(reports[i].iterations > 0, i > 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, SolveProgressTest,
    testing::Values(
        // The sense electrode driven without and with the finger (Cp and
        // Cm from one solve).
        ProgressCase { "Figures", false, FingerModel::Kind::Grounded, Meshes * 2 },
        // A floating finger adds the finger driven, with the finger.
        ProgressCase { "FloatingFinger", false, FingerModel::Kind::Floating, Meshes * 3 },
        // The matrix adds the drive and the finger driven with the finger.
        ProgressCase { "MaxwellMatrix", true, FingerModel::Kind::Grounded, Meshes * 4 }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SolveProgress, StopsWhereTheStudyIsCancelled)
{
    CapacitanceRequest request = SmallRequest(false);
    std::vector<SolveProgress> reports;
    request.progress = [&](const SolveProgress& p) { reports.push_back(p); };
    request.cancelled = [&] { return reports.size() == 3; }; // the total and two solves
    EXPECT_FALSE(SolveCapacitance(SmallLayout(), request).has_value());
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back().done, 2);
    EXPECT_EQ(reports.back().total, Meshes * 2);
}

} // namespace
