/*
 * Checks field lines traced out of Cin cells, from the start point on the cell's border to the
 * cell that captures them, with lengths compared to the bit. The first tests call the geometry
 * helpers directly with worked numbers. The RowModel tests lay cells out in one row, call Build to
 * fill the shared model, sources and setup, and then trace by Cin index and candidate number. The
 * remaining ones hold batch tracing to the single-line results and check the order and signs of
 * the source arrays.
 */
#include "calc/field_line_tracer.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Stricter than == on doubles: 0.0 and -0.0 differ here, and neighbouring positive doubles differ
// by exactly 1.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

struct StartCase {
    int n;
    double x;
    double y;
    TPoint pixel;
};

class StartPointTest : public ::testing::TestWithParam<StartCase> { };

// The Cin cell in column 40, row 30 has its charge at (5, -95).
TEST_P(StartPointTest, WalksTheBorderClockwise)
{
    const StartCase& c = GetParam();
    // A cell is 10 units wide with 64 candidates per edge, so neighbours lie 10 / 64 = 0.15625
    // apart. Candidate 80 is 16 spacings down the right edge: y = -100 + 16 * 0.15625 = -97.5,
    // which is pixel row 302 after adding 400 and truncating.
    const ModelPoint p = StartPoint(5.0, -95.0, c.n);
    EXPECT_EQ(Bits(p.x), Bits(c.x));
    EXPECT_EQ(Bits(p.y), Bits(c.y));
    const TPoint pixel = PixelOf(p.x, p.y);
    EXPECT_EQ(pixel.x, c.pixel.x);
    EXPECT_EQ(pixel.y, c.pixel.y);
}

INSTANTIATE_TEST_SUITE_P(WorkedExample, StartPointTest,
    ::testing::Values(StartCase { 8, 1.25, -100.0, { 401, 300 } },
        StartCase { 80, 10.0, -97.5, { 410, 302 } }, StartCase { 160, 5.0, -90.0, { 405, 310 } },
        StartCase { 248, 0.0, -98.75, { 400, 301 } },
        // Each edge starts at its corner and stops one spacing short of the next.
        StartCase { 0, 0.0, -100.0, { 400, 300 } }, StartCase { 63, 9.84375, -100.0, { 409, 300 } },
        StartCase { 64, 10.0, -100.0, { 410, 300 } }, StartCase { 128, 10.0, -90.0, { 410, 310 } },
        StartCase { 192, 0.0, -90.0, { 400, 310 } },
        StartCase { 255, 0.0, -99.84375, { 400, 300 } }));

TEST(PixelOf, TruncatesTowardZero)
{
    EXPECT_EQ(PixelOf(-400.5, -0.5 - 400.0).x, 0); // -0.5 truncates to 0, not -1
    EXPECT_EQ(PixelOf(-401.5, 0.0).x, -1);
    EXPECT_EQ(PixelOf(0.999, 0.0).x, 400);
}

TEST(EdgeSuppressed, EachBitSilencesItsEdge)
{
    const std::pair<std::uint8_t, int> edges[]
        = { { EdgeAbove, 0 }, { EdgeRight, 64 }, { EdgeBelow, 128 }, { EdgeLeft, 192 } };
    for (const auto& [bit, first] : edges) {
        for (int n = 0; n < CandidatesPerCin; ++n) {
            // The range is half-open: EdgeRight covers 64 to 127, and the corner at 128 already
            // belongs to EdgeBelow.
            const bool onEdge = n >= first && n < first + CandidatesPerEdge;
            EXPECT_EQ(EdgeSuppressed(bit, n), onEdge) << int(bit) << " " << n;
        }
    }
}

// A model of Cin and Cdrv cells all in row 30; lines leaving the right edge
// at mid-height run exactly along the row, one unit per step.
class RowModel : public ::testing::Test {
protected:
    // Has to run before a trace. The order matters: sources is constructed from model, and setup
    // takes the model's address and the arrays of sources.
    void Build(std::initializer_list<std::pair<int, CellKind>> cells)
    {
        PatternGridData grid;
        for (const auto& [column, kind] : cells)
            grid.At(column, 30) = kind;
        double driveCoupling = 0.0;
        model = BuildChargeModel(grid, Finger, TakeCensus(grid, Finger), driveCoupling);
        sources.emplace(model);
        setup = { &model, sources->Arrays(), FieldKernel::Reference };
    }
    ChargeModel model;
    std::optional<FieldSources> sources;
    TraceSetup setup;
};

TEST_F(RowModel, FirstStepIntoCdrvAddsOneOverOneNanometre)
{
    Build({ { 40, Cin }, { 41, Cdrv } });
    // Candidate 96 lies 32 spacings down the right edge, so the line leaves from (10, -95), level
    // with the charges of the row.
    const LineResult line = TraceLine(setup, { 0, 96, false });
    EXPECT_EQ(line.end, LineEnd::AtCdrv);
    EXPECT_EQ(line.steps, 1);
    // The length starts at 1e-9 and the capturing step adds nothing to it, so even a line caught
    // on its first step has a nonzero length to divide by.
    EXPECT_EQ(Bits(line.length), Bits(1e-9));
    // Its contribution 1 / L rounds to 999999999.9999999, one step below 1e9.
    EXPECT_EQ(Bits(1.0 / line.length), Bits(1e9) - 1);
}

TEST_F(RowModel, StepEndingOnACellBorderDoesNotCapture)
{
    // From x = 10 the line reaches x = 20, the left border of the Cdrv cell
    // at column 42 (centre 25), after ten steps; only the eleventh enters it.
    Build({ { 40, Cin }, { 42, Cdrv } });
    const LineResult line = TraceLine(setup, { 0, 96, false });
    EXPECT_EQ(line.end, LineEnd::AtCdrv);
    EXPECT_EQ(line.steps, 11);
    double length = 1e-9;
    // Repeats the ten additions one at a time, because adding 10.0 at once could round differently
    // in the last bit.
    for (int t = 1; t < 11; ++t)
        length = length + 1.0;
    EXPECT_EQ(Bits(line.length), Bits(length));
}

TEST_F(RowModel, CapturingCellDecidesHowTheLineEnds)
{
    Build({ { 40, Cin }, { 41, GND }, { 39, Cdrv } });
    EXPECT_EQ(TraceLine(setup, { 0, 96, false }).end, LineEnd::AtGnd);
    // Candidate 224 is the middle of the left edge, (0, -95), so its first step goes into column
    // 39.
    EXPECT_EQ(TraceLine(setup, { 0, 224, false }).end, LineEnd::AtCdrv);
}

TEST_F(RowModel, DrawnLineKeepsEachVisitedPixelOnce)
{
    Build({ { 40, Cin }, { 42, Cdrv } });
    const LineResult drawn = TraceLine(setup, { 0, 96, true });
    // Segments are drawn at x = 10 .. 20 (pixels 410 .. 420); the capturing
    // step from 20 to 21 is not.
    ASSERT_EQ(drawn.path.size(), 11u);
    for (int t = 0; t < 11; ++t) {
        EXPECT_EQ(drawn.path[static_cast<std::size_t>(t)].x, 410 + t);
        EXPECT_EQ(drawn.path[static_cast<std::size_t>(t)].y, 305);
    }
    EXPECT_TRUE(TraceLine(setup, { 0, 96, false }).path.empty());
}

TEST_F(RowModel, SharedCinEdgeIsNotTraced)
{
    Build({ { 40, Cin }, { 41, Cin }, { 43, Cdrv } });
    // The right edge of column 40 touches the Cin cell in column 41, so the line ends before its
    // first step and has no path even though one is requested.
    const LineResult line = TraceLine(setup, { 0, 96, true });
    EXPECT_EQ(line.end, LineEnd::Suppressed);
    EXPECT_EQ(line.steps, 0);
    EXPECT_TRUE(line.path.empty());
}

TEST_F(RowModel, BatchGivesTheSameLinesAsOneByOne)
{
    Build({ { 40, Cin }, { 41, Cin }, { 45, Cdrv }, { 30, GND } });
    // Mixes drawn lines (n = 0, 10, 20) with undrawn ones (n = 5, 15, 25), and includes candidates
    // on the edge the two Cin cells share.
    std::vector<LineRequest> requests;
    for (int cin = 0; cin < 2; ++cin)
        for (int n = 0; n < CandidatesPerCin; n += 5)
            requests.push_back({ cin, n, n % 10 == 0 });
    std::vector<LineResult> batch(requests.size());
    TraceLines(setup, requests, batch);
    for (std::size_t k = 0; k < requests.size(); ++k) {
        const LineResult one = TraceLine(setup, requests[k]);
        EXPECT_EQ(batch[k].end, one.end) << k;
        EXPECT_EQ(batch[k].steps, one.steps) << k;
        EXPECT_EQ(Bits(batch[k].length), Bits(one.length)) << k;
        EXPECT_EQ(batch[k].path.size(), one.path.size()) << k;
    }
}

TEST(FieldAtPoints, TraceSourcesSignTheCounterCharges)
{
    PatternGridData grid;
    grid.At(10, 10) = Cin;
    grid.At(12, 10) = GND;
    grid.At(11, 11) = Cdrv;
    grid.At(13, 13) = Finger;
    double driveCoupling = 0.0;
    const ChargeModel model
        = BuildChargeModel(grid, Finger, TakeCensus(grid, Finger), driveCoupling);
    const FieldSources sources(model);
    // With one cell of each kind, the sources run Cin, Cdrv, GND, Finger. CounterWeight leaves out
    // the Cin cell, so source k carries weight k - 1, negated.
    ASSERT_EQ(sources.q.size(), 4u);
    EXPECT_EQ(sources.q[0], model.CinWeight[0]);
    EXPECT_EQ(sources.x[1], model.CdrvX[0]);
    EXPECT_EQ(sources.q[1], -model.CounterWeight[0]);
    EXPECT_EQ(sources.x[2], model.GndX[0]);
    EXPECT_EQ(sources.q[2], -model.CounterWeight[1]);
    EXPECT_EQ(sources.x[3], model.FingerX[0]);
    EXPECT_EQ(sources.q[3], -model.CounterWeight[2]);
}

} // namespace
