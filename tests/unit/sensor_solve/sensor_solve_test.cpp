// SolveSensor's refusals, its stop, its warnings, the floating electrodes'
// elimination and a .pat layout through a sensor file.
#include "pattern/pattern_file.h"
#include "sensor_solve/sensor_solve.h"
#include "sensor_text.h"

#include <gtest/gtest.h>

namespace {

using namespace quorvane::sensor;

// Top-level keys have to come before any [[electrode]] header, since TOML gives keys after a
// header to that table. Hence this text always goes first. A case with its own cover leaves it
// out, because TOML forbids a repeated key.
constexpr const char* Stack = R"(
margin_mm = 5
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 1.0, er = 3.0 } ]
)";

// The shape is pasted in unchanged, so it must be a complete inline table with its braces.
std::string Electrode(const char* name, const char* role, const char* shape)
{
    return std::string("[[electrode]]\nname = \"") + name + "\"\nrole = \"" + role
        + "\"\nshapes = [ " + shape + " ]\n";
}

struct RefusalCase {
    const char* name;
    std::string text;
    int refinement;
    const char* says; // part of the sentence
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class SensorSolveRefusal : public testing::TestWithParam<RefusalCase> { };

TEST_P(SensorSolveRefusal, SaysWhyBeforeAnySolve)
{
    const RefusalCase& c = GetParam();
    SensorSolveRequest request;
    request.refinement = c.refinement;
    // Stays 0 unless progress reports a finished solve; a report with done at 0 would not count.
    // The callback holds it by reference, so it must outlive the call to SolveSensor.
    int solves = 0;
    request.progress = [&](const SolveProgress& p) { solves = p.done; };
    // The text itself has to parse: SensorOf records a failure otherwise, so a refusal by the
    // parser cannot pass for one by the solve.
    const quorvane::Result<SensorFigures> figures = SolveSensor(SensorOf(c.text), request);
    ASSERT_FALSE(figures);
    EXPECT_NE(figures.Error().message.find(c.says), std::string::npos) << figures.Error().message;
    EXPECT_EQ(solves, 0);
}

// Each case breaks one condition and parses cleanly otherwise. The fragment "efinement" drops its
// first letter so that it matches with or without a capital.
INSTANTIATE_TEST_SUITE_P(Sensors, SensorSolveRefusal,
    testing::Values(RefusalCase { "no_sense",
                        std::string(Stack)
                            + Electrode("TX", "drive", "{ rect = { from = [0, 0], to = [2, 2] } }"),
                        1, "no sense electrode" },
        RefusalCase { "level_five",
            std::string(Stack)
                + Electrode("A", "sense", "{ rect = { from = [0, 0], to = [2, 2] } }"),
            5, "efinement" },
        RefusalCase { "too_large",
            std::string(Stack)
                + Electrode("A", "sense", "{ disc = { centre = [0, 0], diameter = 900 } }"),
            1, "MB allowed" },
        RefusalCase { "pattern_under_two_covers",
            "cover = [ { thickness_mm = 1.0, er = 3.0 }, { thickness_mm = 1.0, er = 7.0 } ]\n"
            "layout = { pat = \"" QUORVANE_EXAMPLES_DIR "/button_ring.pat\", pitch_mm = 0.5 }\n",
            1, "one cover layer" },
        RefusalCase { "pattern_channels",
            "layout = { pat = \"" QUORVANE_EXAMPLES_DIR "/slider.pat\", pitch_mm = 0.5, "
            "channels = true }\n",
            1, "channels" },
        RefusalCase { "pattern_missing",
            "layout = { pat = \"" QUORVANE_EXAMPLES_DIR "/no_such.pat\", pitch_mm = 0.5 }\n", 1,
            "cannot be read" }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SensorSolve, AStopBeforeTheFirstSolveEndsTheStudyWithItsSentence)
{
    SensorSolveRequest request;
    // Answers true from the first time it is asked, so no solve has to finish before the stop is
    // seen.
    request.cancelled = [] { return true; };
    const quorvane::Result<SensorFigures> figures
        = SolveSensor(SensorOf(std::string(Stack)
                          + Electrode("A", "sense", "{ rect = { from = [0, 0], to = [2, 2] } }")),
            request);
    ASSERT_FALSE(figures);
    EXPECT_EQ(figures.Error().message, SensorSolveStopped);
}

// Two pads and a floating one between them, and the same with the floating
// pad a sense electrode with the matrix: the floating pad's elimination is
// the Schur complement of that matrix, and the pads' figures follow it.
TEST(SensorSolveSlow, AFloatingElectrodeIsTheSchurComplementOfTheMatrix)
{
    // The pads span 0 to 3 mm and 8 to 11 mm in x; the middle one spans 4 to 7 mm, leaving 1 mm
    // gaps on both sides.
    const std::string pads = std::string(Stack)
        + Electrode("A", "sense", "{ rect = { from = [0, 0], to = [3, 3] } }")
        + Electrode("B", "drive", "{ rect = { from = [8, 0], to = [11, 3] } }");
    const char* middle = "{ rect = { from = [4, 0], to = [7, 3] } }";
    SensorSolveRequest request;
    const auto floating = SolveSensor(SensorOf(pads + Electrode("F", "floating", middle)), request);
    request.maxwellMatrix = true;
    const auto sensed = SolveSensor(SensorOf(pads + Electrode("F", "sense", middle)), request);
    ASSERT_TRUE(floating && sensed);
    ASSERT_TRUE(sensed->maxwell);
    const auto& c = sensed->maxwell->matrix; // A, B, F
    // Pins the order that the indices below rely on: 0 is A, 1 is B, 2 is F.
    ASSERT_EQ(sensed->maxwell->conductors, (std::vector<std::string> { "A", "B", "F" }));
    // With 1 V on A and no net charge on F, F settles at -c[2][0] / c[2][2] volts. Putting that
    // into A's charge gives Cp.
    const double cp = c[0][0] - c[0][2] * c[2][0] / c[2][2];
    // The same elimination on B's charge, negated to make the mutual positive. Say c[1][0] is -1,
    // c[1][2] and c[2][0] are -4 and c[2][2] is 16: the direct mutual 1 grows by 4 * 4 / 16 to 2.
    const double cm = -(c[1][0] - c[1][2] * c[2][0] / c[2][2]);
    ASSERT_EQ(floating->pairs.size(), 1u);
    // Each figure is extrapolated on its own from each mesh's reduced one:
    // the two agree to the extrapolation's second order, far below its
    // error.
    EXPECT_NEAR(*floating->electrodes[0].cp / cp, 1.0, 1e-3);
    EXPECT_NEAR(floating->pairs[0].cm0 / cm, 1.0, 1e-3);
    // Floating between them, the pad carries the drive's field to the
    // sense pad: the mutual grows past the matrix's direct -C_AB.
    EXPECT_GT(floating->pairs[0].cm0, -c[0][1]);
    // A floating electrode is still listed, in file order, but carries no Cp.
    EXPECT_FALSE(floating->electrodes[2].cp);
}

TEST(SensorSolveSlow, GapsNarrowerThanTheMeshResolvesAreNamed)
{
    SensorSolveRequest request;
    // The disc's radius is 2 mm and the ring's inner radius 2.1 mm, which gives the 0.1 mm gap the
    // warning must quote.
    const std::string narrow = std::string(Stack)
        + Electrode("A", "sense", "{ disc = { centre = [0, 0], diameter = 4 } }")
        + Electrode("B", "drive",
            "{ ring = { centre = [0, 0], inner_diameter = 4.2, outer_diameter = 6 } }");
    const auto figures = SolveSensor(SensorOf(narrow), request);
    // A narrow gap only warns; the figures are still delivered.
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->warnings.size(), 1u);
    EXPECT_NE(figures->warnings[0].find("between A and B is 0.1 mm"), std::string::npos)
        << figures->warnings[0];
}

// A .pat layout named by a sensor file gives the .pat path's figures, bit
// for bit: it is the same solve.
struct PatternCase {
    const char* name;
    const char* finger; // the sensor file's [finger], or empty
};

void PrintTo(const PatternCase& c, std::ostream* out)
{
    *out << c.name;
}

class SensorPatternSlow : public testing::TestWithParam<PatternCase> { };

TEST_P(SensorPatternSlow, GivesThePatFiguresExactly)
{
    const PatternCase& c = GetParam();
    const std::string path = QUORVANE_EXAMPLES_DIR "/button_ring.pat";
    // Only the finger is handed to the .pat request below. The margin, stack and pitch written
    // here therefore have to equal what that path uses by itself, or the exact comparisons fail.
    // The finger text goes last because its table header would claim any keys after it.
    const Sensor sensor
        = SensorOf("margin_mm = 10\nsubstrate = { thickness_mm = 1.6, er = 4.4 }\n"
                   "cover = [ { thickness_mm = 1.0, er = 3.0 } ]\nlayout = { pat = \""
            + path + "\", pitch_mm = 0.5 }\n" + c.finger);
    SensorSolveRequest request;
    request.maxwellMatrix = true;
    const auto figures = SolveSensor(sensor, request);
    ASSERT_TRUE(figures) << figures.Error().message;

    PatternGridData layout;
    ASSERT_TRUE(LoadPatternFile(path, layout));
    CapacitanceRequest pat;
    pat.maxwellMatrix = true;
    // Without a [finger] in the sensor file the request keeps its default finger setting.
    if (sensor.finger) {
        pat.setting.fingerModel = sensor.finger->model;
        pat.setting.fingerDisc = FingerDisc { sensor.finger->diameterMm,
            PlanePointMm { sensor.finger->at.x, sensor.finger->at.y } };
    }
    const auto expected = SolveCapacitance(layout, pat);
    ASSERT_TRUE(expected);
    ASSERT_EQ(figures->pairs.size(), 1u);
    const PairFigures& pair = figures->pairs[0];
    EXPECT_EQ(pair.drive, "Cdrv");
    EXPECT_EQ(pair.sense, "Cin");
    // Compared without a tolerance on purpose: even a change in the order of floating-point
    // operations on one path alone can break these.
    EXPECT_EQ(pair.cm0, expected->cm0);
    EXPECT_EQ(pair.cm1, expected->cm1);
    EXPECT_EQ(pair.delta, expected->delta);
    EXPECT_EQ(pair.cm0Error.relative, expected->cm0Error.relative);
    EXPECT_EQ(figures->electrodes[0].name, "Cin");
    EXPECT_EQ(figures->electrodes[0].cp, expected->cp);
    ASSERT_TRUE(figures->maxwell && expected->maxwell);
    EXPECT_EQ(figures->maxwell->matrix, expected->maxwell->matrix);
    EXPECT_EQ(figures->nodes, expected->nodes);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, SensorPatternSlow,
    testing::Values(PatternCase { "its_finger_cells", "" },
        PatternCase { "round_floating_finger",
            "[finger]\ndiameter_mm = 6\nat = [20, 15]\nmodel = \"floating\"\n" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
