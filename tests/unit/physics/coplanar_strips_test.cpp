// Two long coplanar strips against their closed form: per unit length the
// isolated pair has C' = eps0 eps_eff K(k') / K(k), k = s / (s + 2w),
// k' = sqrt(1 - k^2); eps_eff = 1 in vacuum and (1 + eps_r) / 2 on a
// dielectric half-space. Two lengths cancel the ends; the walls stand far
// enough that doubling the margin from 20 to 40 mm moves C' by 0.2 %.
#include "physics/capacitance_solve.h"
#include "physics/potential_solve.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double Pitch = 0.5;

PatternGridData Strips(int widthCells, int gapCells, int lengthCells)
{
    PatternGridData pattern;
    const int first = 30;
    for (int row = 2; row < 2 + lengthCells; ++row) {
        for (int c = 0; c < widthCells; ++c) {
            pattern.At(first + c, row) = Cin;
            pattern.At(first + widthCells + gapCells + c, row) = Cdrv;
        }
    }
    return pattern;
}

// The pair's capacitance with the box floating: the coupling plus the two
// capacitances to the box in series.
double PairCapacitance(const MaxwellMatrix& m)
{
    const double c1 = m.matrix[0][0] + m.matrix[0][1];
    const double c2 = m.matrix[1][0] + m.matrix[1][1];
    return -m.matrix[0][1] + c1 * c2 / (c1 + c2);
}

struct StripCase {
    const char* name;
    int width, gap; // cells
    double substratePermittivity;
};

void PrintTo(const StripCase& c, std::ostream* out)
{
    *out << c.name;
}

class CoplanarStripsSlow : public testing::TestWithParam<StripCase> { };

TEST_P(CoplanarStripsSlow, DefaultLevelIsWithinOnePercentOfTheClosedForm)
{
    const StripCase& c = GetParam();
    CapacitanceRequest request;
    request.maxwellMatrix = true;
    request.setting.stackUp.pitchMm = Pitch;
    request.setting.stackUp.marginMm = 20.0;
    // Thick against the strips' few millimetres: a half-space below, air above.
    request.setting.stackUp.substrate = { 30.0, c.substratePermittivity };
    request.setting.stackUp.cover = { 0.5, 1.0 };
    const int lengths[2] = { 20, 40 };
    double pair[2] = {};
    for (int n = 0; n < 2; ++n) {
        const auto figures = SolveCapacitance(Strips(c.width, c.gap, lengths[n]), request);
        ASSERT_TRUE(figures && figures->maxwell);
        pair[n] = PairCapacitance(*figures->maxwell);
    }
    const double perMm = (pair[1] - pair[0]) / ((lengths[1] - lengths[0]) * Pitch);
    const double w = c.width * Pitch, s = c.gap * Pitch;
    const double k = s / (s + 2 * w);
    const double closed = VacuumPermittivityFemtofaradPerMm * (1.0 + c.substratePermittivity) / 2.0
        * std::comp_ellint_1(std::sqrt(1 - k * k)) / std::comp_ellint_1(k);
    EXPECT_NEAR(perMm / closed, 1.0, 0.01) << perMm << " fF/mm against " << closed;
}

INSTANTIATE_TEST_SUITE_P(Pairs, CoplanarStripsSlow,
    testing::Values(StripCase { "vacuum_w4_s2", 4, 2, 1.0 },
        StripCase { "vacuum_w2_s2", 2, 2, 1.0 }, StripCase { "half_space_w4_s2", 4, 2, 4.4 },
        StripCase { "half_space_w2_s2", 2, 2, 4.4 }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
