/*
 * Drives RunCalculation against a FakeHost that holds the grid and records messages, captions,
 * button states, pumps and the drawing. A test prepares the grid, and where needed an onPump hook,
 * runs the calculation, then checks the returned report and what the host recorded. Pass 0 leaves
 * the finger out and pass 1 includes it; the rate of change comes from the ratio of their results.
 * The hook presses Skip Cal by clearing calculating in the middle of a run. Results are compared
 * by their bits, so even a changed order of additions can show.
 */
#include "calc/calculation_run.h"
#include "calc/charge_model.h"
#include "calc/refusal_text.h"
#include "fake_host.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<std::string>;

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN equal another with the same bits.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Fills the visible rows column by column: `cin` Cin cells, then `counters`
// Cdrv cells.
PatternGridData Filled(int cin, int counters)
{
    PatternGridData grid;
    int placed = 0;
    // placed numbers every visited cell, filled or not, 64 to a column. Filled(20, 3996) puts Cin
    // in rows 0 to 19 of column 0, and its last Cdrv cell, number 4015, lands in column 62, row
    // 47.
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row, ++placed)
            if (placed < cin + counters)
                grid.At(column, row) = placed < cin ? Cin : Cdrv;
    return grid;
}

// A Cin pad in a Cdrv ring: every line ends within a few steps.
PatternGridData SmallPad()
{
    PatternGridData grid;
    for (int c = 38; c <= 42; ++c)
        for (int r = 28; r <= 32; ++r)
            grid.At(c, r) = (c == 38 || c == 42 || r == 28 || r == 32) ? Cdrv : Empty;
    grid.At(40, 30) = Cin;
    return grid;
}

// The first pump belongs to the 80 row pumps that come before the candidates, so the run stops
// before it traces a line, yet both passes still check their point counts.
void SkipCalAtFirstPump(FakeHost& host)
{
    host.onPump = [](FakeHost& h) { h.calculating = false; };
}

TEST(CalculationRun, EmptyGridReportsOnceAndShowsZeroFigures)
{
    FakeHost host;
    const RunReport report = RunCalculation(host);
    EXPECT_EQ(host.messages, Messages({ "Cin or Cdrv Not Found." }));
    EXPECT_EQ(report.messages, host.messages);
    EXPECT_EQ(host.Caption(RunControl::Label17), "0.00%");
    EXPECT_EQ(host.Caption(RunControl::Label28), "0.00");
    EXPECT_EQ(host.Caption(RunControl::Label29), "0.00");
    // Each refused pass shows its point count before the figures overwrite it.
    EXPECT_EQ(host.CaptionsOf(RunControl::Label17), Messages({ "--------%", "0", "0", "0.00%" }));
    EXPECT_FALSE(report.passes[0] || report.passes[1]);
    // A refused pass leaves its result at 1.0, so the ratio of two refused passes is 1 and the
    // rate of change is zero.
    EXPECT_EQ(Bits(report.passResult[0]), Bits(1.0));
    EXPECT_EQ(Bits(report.passResult[1]), Bits(1.0));
    EXPECT_TRUE(host.CaptionsOf(RunControl::Button5) == Messages({ "Clear EF" }));
}

TEST(CalculationRun, RestoresTheWindowInOrder)
{
    FakeHost host;
    host.grid = SmallPad();
    std::vector<bool> calculatingAtPump;
    host.onPump = [&](FakeHost& h) { calculatingAtPump.push_back(h.calculating); };
    RunCalculation(host);
    ASSERT_FALSE(calculatingAtPump.empty());
    EXPECT_TRUE(calculatingAtPump.front());
    EXPECT_FALSE(host.calculating);
    for (auto button : { RunControl::Button2, RunControl::Button3, RunControl::Button4 })
        EXPECT_TRUE(host.enabled.at(button));
    // Skip Cal is set once for each of the two passes, and Clear EF when the run is over.
    EXPECT_EQ(
        host.CaptionsOf(RunControl::Button5), Messages({ "Skip Cal", "Skip Cal", "Clear EF" }));
    EXPECT_EQ(host.captions[0], std::pair(RunControl::Label17, std::string("--------%")));
    EXPECT_EQ(host.captions[1], std::pair(RunControl::Label28, std::string("--------")));
    EXPECT_EQ(host.captions[2], std::pair(RunControl::Label29, std::string(".")));
    // 80 row pumps, then one per candidate in each pass.
    EXPECT_EQ(host.pumps, 80 + 2 * 256);
    const auto progress = host.CaptionsOf(RunControl::Label25);
    ASSERT_EQ(progress.size(), 2u * 256u);
    // The single Cin cell has 256 candidates, so two passes make 512 steps and the percentage is
    // cut, not rounded: step 1 is 0.2%, step 256 exactly 50% and step 257 50.2%.
    EXPECT_EQ(progress.front(), "0%");
    EXPECT_EQ(progress[255], "50%");
    EXPECT_EQ(progress[256], "50%");
    EXPECT_EQ(progress.back(), "100%");
}

TEST(CalculationRun, LayoutWithoutFingerHasNoRateOfChange)
{
    FakeHost host;
    host.grid = SmallPad();
    const RunReport report = RunCalculation(host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(RefusalText(report), "");
    // With no finger cell both passes build the same model, so their results must agree to the
    // last bit and their ratio is exactly 1.
    EXPECT_EQ(Bits(report.passResult[0]), Bits(report.passResult[1]));
    ASSERT_TRUE(report.passes[0] && report.passes[1]);
    EXPECT_EQ(*report.passes[0], *report.passes[1]);
    EXPECT_EQ(report.passes[0]->live, 256);
    EXPECT_EQ(report.passes[0]->cdrv, 256);
    EXPECT_EQ(host.Caption(RunControl::Label17), "0.00%");
    EXPECT_EQ(host.Caption(RunControl::Label28), "0.00");
    EXPECT_EQ(report.figures.label29, host.Caption(RunControl::Label29));
}

TEST(CalculationRun, FingerCellsStopLinesOnlyInPassOne)
{
    FakeHost host;
    host.grid = SmallPad();
    // The finger takes the gap between the pad at (40, 30) and the ring cell at (42, 30), so it
    // catches lines that reach Cdrv in pass 0.
    host.grid.At(41, 30) = Finger;
    const RunReport report = RunCalculation(host);
    ASSERT_TRUE(report.passes[0] && report.passes[1]);
    EXPECT_EQ(report.passes[0]->finger, 0);
    EXPECT_GT(report.passes[1]->finger, 0);
    // Each live line ends in exactly one of these four ways, so the counts must add up.
    EXPECT_EQ(report.passes[1]->live,
        report.passes[1]->cdrv + report.passes[1]->gnd + report.passes[1]->finger
            + report.passes[1]->exhausted);
    // Fewer lines reach Cdrv with the finger: a positive rate.
    EXPECT_GT(report.figures.rateOfChange, 0.0);
    // Results of 0.5 and 0.4, for example, would give (1.25 - 1) * 100 = 25.
    EXPECT_EQ(Bits(report.figures.rateOfChange),
        Bits((report.passResult[0] / report.passResult[1] - 1.0) * 100.0));
}

TEST(CalculationRun, DensityChangesTheDrawingButNotTheFlux)
{
    std::vector<RunReport> reports;
    std::vector<std::vector<std::uint32_t>> pictures;
    for (int density = 0; density < 4; ++density) {
        FakeHost host;
        host.grid = SmallPad();
        host.grid.At(41, 30) = Finger;
        host.densityIndex = density;
        reports.push_back(RunCalculation(host));
        const auto* bits = host.canvas.Bits();
        // The pixels are copied because the host and its canvas end with each turn of the loop.
        pictures.emplace_back(bits, bits + 800 * 641);
    }
    // Results are compared with those of density 0, but each picture only with that of the density
    // before it.
    for (int density = 1; density < 4; ++density) {
        const RunReport& r = reports[static_cast<std::size_t>(density)];
        EXPECT_EQ(Bits(r.passResult[0]), Bits(reports[0].passResult[0]));
        EXPECT_EQ(Bits(r.passResult[1]), Bits(reports[0].passResult[1]));
        EXPECT_EQ(r.figures.label17, reports[0].figures.label17);
        EXPECT_NE(pictures[static_cast<std::size_t>(density)],
            pictures[static_cast<std::size_t>(density - 1)]);
    }
}

// The only Cin and Cdrv cells lie in rows 64 and 79, below the 64 visible rows. The message proves
// that these rows are cleared before the conductors are counted; GND in row 63, the last visible
// one, stays.
TEST(CalculationRun, ClearsTheRowsBelowTheDrawingArea)
{
    FakeHost host;
    host.grid.At(10, 63) = GND;
    host.grid.At(10, 64) = Cin;
    host.grid.At(79, 79) = Cdrv;
    RunCalculation(host);
    EXPECT_EQ(host.grid.At(10, 63), GND);
    EXPECT_EQ(host.grid.At(10, 64), Empty);
    EXPECT_EQ(host.grid.At(79, 79), Empty);
    EXPECT_EQ(host.messages, Messages({ "Cin or Cdrv Not Found." }));
}

// pointCount is 5 * (cin + counters) + cin * counters. For 20 and 3996 that is 20080 + 79920 =
// 100000, which is still accepted. These layouts have no finger cells, so both passes get the same
// count and a refusal is reported twice.
struct LimitCase {
    const char* name;
    int cin;
    int counters;
    std::int32_t pointCount;
    Messages messages;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointLimitTest : public ::testing::TestWithParam<LimitCase> { };

TEST_P(PointLimitTest, RefusesModelsAboveTheLimit)
{
    const LimitCase& c = GetParam();
    FakeHost host;
    host.grid = Filled(c.cin, c.counters);
    SkipCalAtFirstPump(host); // nothing to trace: only the checks matter
    const RunReport report = RunCalculation(host);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(report.pointCount[0], c.pointCount);
    EXPECT_EQ(report.pointCount[1], c.pointCount);
    const bool accepted = c.messages.empty();
    EXPECT_EQ(report.passes[0].has_value(), accepted);
    EXPECT_EQ(report.passes[1].has_value(), accepted);
    if (!accepted) {
        // Entry 0 is the dashes shown at the start; entry 1 is the count of pass 0.
        EXPECT_EQ(host.CaptionsOf(RunControl::Label17)[1], std::to_string(c.pointCount));
        // What the status line and Results add: the count needed and the
        // limit, and that the point-charge figures were not computed.
        EXPECT_EQ(RefusalText(report),
            "Too Much Points: " + std::to_string(c.pointCount)
                + " points with the finger, 100000 at most; the point-charge figures were not "
                  "computed");
    }
}

// 100001 cannot be built on the 80 x 64 visible cells; 100002 is the smallest
// count above the limit that can.
INSTANTIATE_TEST_SUITE_P(Limit, PointLimitTest,
    ::testing::Values(LimitCase { "Exactly100000", 20, 3996, 100000, {} },
        LimitCase { "Just100002", 18, 4344, 100002, { "Too Much Points", "Too Much Points" } }),
    [](const auto& test) { return test.param.name; });

TEST(CalculationRun, FingerAboveTheLimitRefusesOnlyPassOne)
{
    FakeHost host;
    // 99850 points without the finger, 100025 with its seven cells.
    host.grid = Filled(20, 3990);
    // The 4010 filled cells end in column 62, so column 79 is free. Seven more counter cells
    // beside 20 Cin cells add 7 * 5 + 7 * 20 = 175 points, in pass 1 only.
    for (int row = 0; row < 7; ++row)
        host.grid.At(79, row) = Finger;
    SkipCalAtFirstPump(host);
    const RunReport report = RunCalculation(host);
    EXPECT_EQ(host.messages, Messages({ "Too Much Points" }));
    EXPECT_EQ(RefusalText(report),
        "Too Much Points: 100025 points with the finger, 100000 at most; the point-charge "
        "figures were not computed");
    EXPECT_TRUE(report.passes[0].has_value());
    EXPECT_FALSE(report.passes[1].has_value());
    EXPECT_EQ(Bits(report.passResult[1]), Bits(1.0));
    EXPECT_EQ(Bits(report.passResult[0]), Bits(0.0)); // stopped before any line
}

TEST(CalculationRun, SkipCalDuringPassZeroLeavesPassOneEmpty)
{
    FakeHost host;
    host.grid = SmallPad();
    host.grid.At(41, 30) = Finger;
    host.onPump = [](FakeHost& h) {
        if (h.pumps == 80 + 100) // the 100th candidate of pass 0
            h.calculating = false;
    };
    const RunReport report = RunCalculation(host);
    ASSERT_TRUE(report.passes[0] && report.passes[1]);
    // The pump comes before its candidate is traced, so stopping at the 100th leaves 99 lines. The
    // label already shows 100 of 512, 19.5% cut to 19%.
    EXPECT_EQ(report.passes[0]->live, 99);
    EXPECT_EQ(report.passes[1]->live, 0);
    EXPECT_EQ(Bits(report.passResult[1]), Bits(0.0));
    EXPECT_GT(report.passResult[0], 0.0);
    // Pass 1 traced nothing and its result 0.0 would be the divisor, so the figure must fall back
    // to zero.
    EXPECT_EQ(host.Caption(RunControl::Label17), "0.00%");
    // The label keeps the value of the first candidate not traced.
    EXPECT_EQ(host.Caption(RunControl::Label25), "19%");
    EXPECT_EQ(
        host.CaptionsOf(RunControl::Button5), Messages({ "Skip Cal", "Skip Cal", "Clear EF" }));
}

TEST(CalculationRun, MemoryErrorEndsTheProcessWithMinusOne)
{
    FakeHost host;
    host.grid = SmallPad();
    // While this object lives, building a charge model throws std::bad_alloc. The host turns the
    // request to end the process into an ExitCalled exception, so the test can check the status;
    // FAIL catches a run that returns instead.
    const ChargeModelAllocationFailure failing;
    try {
        RunCalculation(host);
        FAIL() << "the run returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.status, -1);
    }
    EXPECT_EQ(host.messages, Messages({ "Memory Error" }));
}

TEST(CalculationRun, UnknownDensityEndsTheProcessSilently)
{
    FakeHost host;
    host.grid = SmallPad();
    // The choices are 0 to 3, so 4 is the first one out of range.
    host.densityIndex = 4;
    try {
        RunCalculation(host);
        FAIL() << "the run returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.status, -1);
    }
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
