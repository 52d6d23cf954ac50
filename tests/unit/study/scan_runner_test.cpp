// A scan reuses the calculation without changing a bit of it: each position
// is exactly pass 1 of its layout written out as a file, whatever the number
// of threads or shards; channels split the response by where the lines
// start.

#include "calc/calculation_run.h"
#include "fake_host.h"
#include "pattern/pattern_file.h"
#include "scan_test_run.h"
#include "study/scan_json.h"
#include "study/scan_runner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Rows compared through their JSON text: doubles in shortest round-trip form,
// so equal text means equal bits.
std::vector<std::string> RowTexts(std::vector<ScanRow> rows)
{
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    std::vector<std::string> texts;
    for (const ScanRow& row : rows)
        texts.push_back(RowJson(row).dump());
    return texts;
}

PatternGridData Example(const char* name)
{
    PatternGridData grid;
    EXPECT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name, grid));
    return grid;
}

TEST(ScanRunnerTest, EachPositionIsPassOneOfItsLayoutWrittenOutAsAFile)
{
    // Around the button, the finger over the ring, the electrode and the gap.
    const ScanPlan plan = Plan(Example("button_ring.pat"),
        { "button_ring.pat", { ScanShape::Rectangle, { 36, 27, 44, 33 }, 4 }, 4, {} });
    const std::string path
        = testing::TempDir() + "scan_position_" + std::to_string(getpid()) + ".pat";
    for (const ScanRow& row : RunAll(plan, 2)) {
        SCOPED_TRACE(row.index);
        int placed = 0;
        const PatternGridData layout = PositionLayout(plan.header, { row.column, row.row }, placed);
        EXPECT_EQ(placed, row.placed);
        std::ofstream(path, std::ios::binary) << FormatPatternFile(layout);
        FakeHost host;
        ASSERT_TRUE(LoadPatternFile(path, host.grid));
        const RunReport report = RunCalculation(host);
        EXPECT_EQ(Bits(report.passResult[0]), Bits(plan.header.passResult));
        EXPECT_EQ(Bits(report.driveCoupling), Bits(plan.header.driveCoupling));
        EXPECT_EQ(Bits(report.passResult[1]), Bits(row.passResult));
        EXPECT_EQ(Bits(report.figures.rateOfChange), Bits(row.rateOfChange));
        EXPECT_EQ(Bits(report.figures.sensitivity), Bits(row.sensitivity));
    }
    std::filesystem::remove(path);
}

TEST(ScanRunnerTest, RowsDoNotDependOnThreadsOrShards)
{
    const PatternGridData layout = Example("slider.pat");
    const ScanRequest whole { "slider.pat", { ScanShape::Rectangle, { 22, 26, 42, 32 }, 5 }, 4,
        {} };
    const std::vector<std::string> oneThread = RowTexts(RunAll(Plan(layout, whole), 1));
    EXPECT_EQ(oneThread.size(), 5u * 2u);
    EXPECT_EQ(RowTexts(RunAll(Plan(layout, whole), 3)), oneThread);

    std::vector<ScanRow> merged;
    for (int k = 0; k < 3; ++k) {
        ScanRequest part = whole;
        part.shard = { k, 3 };
        const ScanPlan plan = Plan(layout, part);
        for (const ScanRow& row : RunAll(plan, 2)) {
            EXPECT_EQ(row.index % 3, k);
            merged.push_back(row);
        }
    }
    EXPECT_EQ(RowTexts(merged), oneThread);
}

TEST(ScanRunnerTest, PendingLeavesOutRowsAlreadyDone)
{
    const ScanPlan plan = Plan(Example("slider.pat"),
        { "slider.pat", { ScanShape::Rectangle, { 0, 0, 79, 63 }, 8 }, 4, { 1, 2 } });
    std::vector<ScanRow> done(2);
    done[0].index = 3;
    done[1].index = 7;
    const std::vector<int> pending = PendingIndices(plan, done);
    EXPECT_EQ(pending.size(), static_cast<std::size_t>(plan.header.positions / 2 - 2));
    EXPECT_EQ(pending.front(), 1);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), 3), 0);
    EXPECT_TRUE(std::all_of(pending.begin(), pending.end(), [](int i) { return i % 2 == 1; }));
}

// Two Cin pads side by side over one Cdrv bar, GND around: channel 0 on the
// left, channel 1 on the right.
PatternGridData TwoChannels()
{
    PatternGridData grid;
    for (int c = 14; c <= 38; ++c) {
        grid.At(c, 14) = GND;
        grid.At(c, 30) = GND;
    }
    for (int r = 14; r <= 30; ++r) {
        grid.At(14, r) = GND;
        grid.At(38, r) = GND;
    }
    for (int c = 18; c <= 34; ++c)
        grid.At(c, 26) = Cdrv;
    for (int r = 20; r <= 22; ++r)
        for (int c = 0; c < 3; ++c) {
            grid.At(20 + c, r) = Cin;
            grid.At(30 + c, r) = Cin;
        }
    return grid;
}

TEST(ScanRunnerTest, ChannelsGainAndLoseAsTheFingerMovesAcross)
{
    // The finger between each pad and the bar, first under the left pad, then
    // under the right one.
    const ScanPlan plan = Plan(
        TwoChannels(), { "two.pat", { ScanShape::Rectangle, { 21, 24, 31, 24 }, 10 }, 3, {} });
    ASSERT_EQ(plan.header.channels.size(), 2u);
    EXPECT_EQ(plan.header.channels[0], (Channel { 9, 21.0, 21.0 }));
    EXPECT_EQ(plan.header.channels[1], (Channel { 9, 31.0, 21.0 }));
    std::vector<ScanRow> rows = RunAll(plan, 2);
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    ASSERT_EQ(rows.size(), 2u);
    const ScanRow& left = rows[0];
    const ScanRow& right = rows[1];
    // The pad under the finger loses lines to it; the far pad barely changes.
    EXPECT_GT(left.channels[0].rateOfChange, 10.0 * std::fabs(left.channels[1].rateOfChange));
    EXPECT_GT(right.channels[1].rateOfChange, 10.0 * std::fabs(right.channels[0].rateOfChange));
    EXPECT_GT(left.channels[0].rateOfChange, right.channels[0].rateOfChange);
    EXPECT_LT(left.channels[1].rateOfChange, right.channels[1].rateOfChange);
    for (const ScanRow& row : rows) {
        // Pass 0's shares come from the header; the shares add up to the
        // pass, though in another order of addition than the pass's own sum.
        EXPECT_EQ(Bits(row.channels[0].passResult0), Bits(plan.header.channelPassResults[0]));
        const double sum = row.channels[0].passResult1 + row.channels[1].passResult1;
        EXPECT_NEAR(sum, row.passResult, 1e-12 * row.passResult);
    }
}

} // namespace
