// A sensor's field solve against closed forms: an isolated thin disc, two
// coplanar strips drawn as rectangles, and the Maxwell matrix of a slider's
// four segments against reciprocity and an independent solve of their sum.
#include "physics/potential_solve.h"
#include "physics_validation/convergence.h"
#include "sensor_solve/sensor_solve.h"
#include "sensor_text.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace quorvane::sensor;

// Cp of a sensor file's first sense electrode, with its estimated error.
struct Capacitance {
    double ff = 0.0;
    double relativeError = 0.0;
};

Capacitance SenseCapacitance(const std::string& text)
{
    const auto figures = SolveSensor(SensorOf(text), {});
    if (!figures) {
        ADD_FAILURE() << figures.Error().message;
        return {};
    }
    for (const ElectrodeFigures& e : figures->electrodes)
        if (e.cp)
            return { *e.cp, e.cpError->relative };
    ADD_FAILURE() << "no sense electrode";
    return {};
}

// An isolated thin disc of radius a in vacuum has C = 8 eps0 a (354.17 fF
// for a = 5 mm). The box's image charge adds a term in 1 / d to 1 / C (d
// the walls' distance from the centre), removed from two margins as the
// strips' ends are: within 1 % at the default level, the estimate covering
// the distance.
TEST(SensorDiscSlow, IsWithinOnePercentOfEightEpsilonZeroATheEstimateCovering)
{
    constexpr double a = 5.0;
    const auto disc = [&](double margin) {
        return SenseCapacitance("margin_mm = " + std::to_string(margin)
            + "\nsubstrate = { thickness_mm = 0.5, er = 1.0 }\n"
              "cover = [ { thickness_mm = 0.5, er = 1.0 } ]\n"
              "[[electrode]]\nname = \"D\"\nrole = \"sense\"\n"
              "shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]\n");
    };
    const Capacitance near = disc(20.0), far = disc(40.0);
    const double limit = BoxLimit(near.ff, a + 20.0, far.ff, a + 40.0);
    const double closed = 8.0 * VacuumPermittivityFemtofaradPerMm * a;
    const double off = std::abs(limit / closed - 1.0);
    std::printf("disc: %.3f fF against %.3f fF, off by %.3f %%, estimates %.2f %% and %.2f %%\n",
        limit, closed, 100 * off, 100 * near.relativeError, 100 * far.relativeError);
    EXPECT_LT(off, 0.01) << limit << " fF against " << closed;
    EXPECT_LE(off, std::max(near.relativeError, far.relativeError))
        << limit << " fF against " << closed << ", estimates " << near.relativeError << ", "
        << far.relativeError;
}

// Two long coplanar strips: per unit length the isolated pair has
// C' = eps0 eps_eff K(k') / K(k), k = s / (s + 2w), k' = sqrt(1 - k^2);
// eps_eff = 1 in vacuum and (1 + eps_r) / 2 on a dielectric half-space. Two
// lengths cancel the ends; the pair's capacitance is taken with the box
// floating: the coupling plus the two capacitances to the box in series.
struct StripCase {
    const char* name;
    double width, gap; // mm
    double substratePermittivity;
};

void PrintTo(const StripCase& c, std::ostream* out)
{
    *out << c.name;
}

class SensorStripsSlow : public testing::TestWithParam<StripCase> { };

TEST_P(SensorStripsSlow, DefaultLevelIsWithinOnePercentOfTheClosedForm)
{
    const StripCase& c = GetParam();
    const double lengths[2] = { 10.0, 20.0 };
    double pair[2] = {};
    for (int n = 0; n < 2; ++n) {
        const auto rect = [&](double x0) {
            return "{ rect = { from = [" + std::to_string(x0) + ", 0], to = ["
                + std::to_string(x0 + c.width) + ", " + std::to_string(lengths[n]) + "] } }";
        };
        const Sensor sensor = SensorOf("margin_mm = 20\nsubstrate = { thickness_mm = 30, er = "
            + std::to_string(c.substratePermittivity)
            + " }\ncover = [ { thickness_mm = 0.5, er = 1.0 } ]\n"
              "[[electrode]]\nname = \"S\"\nrole = \"sense\"\nshapes = [ "
            + rect(0.0) + " ]\n[[electrode]]\nname = \"D\"\nrole = \"drive\"\nshapes = [ "
            + rect(c.width + c.gap) + " ]\n");
        SensorSolveRequest request;
        request.maxwellMatrix = true;
        const auto figures = SolveSensor(sensor, request);
        ASSERT_TRUE(figures && figures->maxwell) << (figures ? "" : figures.Error().message);
        const auto& m = figures->maxwell->matrix;
        const double c1 = m[0][0] + m[0][1], c2 = m[1][0] + m[1][1];
        pair[n] = -m[0][1] + c1 * c2 / (c1 + c2);
    }
    const double perMm = (pair[1] - pair[0]) / (lengths[1] - lengths[0]);
    const double k = c.gap / (c.gap + 2 * c.width);
    const double closed = VacuumPermittivityFemtofaradPerMm * (1.0 + c.substratePermittivity) / 2.0
        * std::comp_ellint_1(std::sqrt(1 - k * k)) / std::comp_ellint_1(k);
    EXPECT_NEAR(perMm / closed, 1.0, 0.01) << perMm << " fF/mm against " << closed;
}

INSTANTIATE_TEST_SUITE_P(Pairs, SensorStripsSlow,
    testing::Values(StripCase { "vacuum_w2_s1", 2.0, 1.0, 1.0 },
        StripCase { "vacuum_w1_s1", 1.0, 1.0, 1.0 },
        StripCase { "half_space_w2_s1", 2.0, 1.0, 4.4 }),
    [](const auto& test) { return std::string(test.param.name); });

// Four 7 x 7 mm segments 1 mm apart under a cover, over a hatched ground:
// the Maxwell matrix is symmetric (reciprocity) to the solver's tolerance,
// its off-diagonal entries negative, and the sum of all its entries, the
// four segments' capacitance to the box together, is what one solve of the
// four joined into one electrode gives.
TEST(SensorSliderSlow, MatrixIsSymmetricAndItsRowSumsAreTheCapacitanceToTheBox)
{
    const std::string stack
        = "margin_mm = 8\nsubstrate = { thickness_mm = 1.6, er = 4.4 }\n"
          "cover = [ { thickness_mm = 2.0, er = 7.0 } ]\n"
          "[[electrode]]\nname = \"GND\"\nrole = \"ground\"\nlayer = \"bottom\"\n"
          "shapes = [ { rect = { from = [-2, -2], to = [33, 9] } } ]\n";
    const std::string segment = "{ rect = { from = [0, 0], to = [7, 7] } }";
    const Sensor slider
        = SensorOf(stack + "[[electrode]]\nname = \"S\"\nrole = \"sense\"\nshapes = [ " + segment
            + " ]\nrepeat = { count = 4, step = [8, 0] }\n");
    SensorSolveRequest request;
    request.maxwellMatrix = true;
    const auto figures = SolveSensor(slider, request);
    ASSERT_TRUE(figures && figures->maxwell) << (figures ? "" : figures.Error().message);
    const MaxwellMatrix& maxwell = *figures->maxwell;
    ASSERT_EQ(maxwell.conductors, (std::vector<std::string> { "GND", "S1", "S2", "S3", "S4" }));
    const auto& m = maxwell.matrix;
    double segmentsToBox = 0.0;
    for (std::size_t i = 1; i < m.size(); ++i) {
        for (std::size_t j = 1; j < m.size(); ++j) {
            // The solves stop at a relative residual of 1e-8: their charges
            // agree to a few parts in 1e7.
            EXPECT_NEAR(m[i][j], m[j][i], 1e-6 * m[i][i]) << i << ", " << j;
            if (i != j) {
                EXPECT_LT(m[i][j], 0.0);
            }
            segmentsToBox += m[i][j];
        }
        // The row sum is the segment's capacitance to the box (and the
        // ground, which is the box's potential): above 0, below its Cp.
        double row = 0.0;
        for (std::size_t j = 1; j < m.size(); ++j)
            row += m[i][j];
        EXPECT_GT(row, 0.0);
        EXPECT_LT(row, m[i][i]);
        EXPECT_EQ(*figures->electrodes[i].cp, m[i][i]);
    }
    std::string joined = stack + "[[electrode]]\nname = \"ALL\"\nrole = \"sense\"\nshapes = [ ";
    for (int s = 0; s < 4; ++s)
        joined += std::string(s ? ", " : "") + "{ rect = { from = [" + std::to_string(8 * s)
            + ", 0], to = [" + std::to_string(8 * s + 7) + ", 7] } }";
    const Capacitance all = SenseCapacitance(joined + " ]\n");
    EXPECT_NEAR(all.ff / segmentsToBox, 1.0, 1e-6) << all.ff << " against " << segmentsToBox;
}

} // namespace
