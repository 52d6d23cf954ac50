// A scan with field solves: each row is the single --capacitance run of its
// layout written out (same mesh, same solves), the channels' shares add up
// to Cin's, a symmetric two-pad slider reports the midpoint at the
// midpoint, and self-capacitance is Cp driven channel by channel.

#include "scan_test_run.h"
#include "study/scan_runner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <variant>

namespace {

// The tolerance of a row against a single run: both take the same solves to
// a relative residual of 1e-8; a warm start may move the iterate, not the
// answer beyond this.
constexpr double Identity = 1e-6;

// Two Cin pads side by side below one Cdrv bar, mirror images about the
// grid's middle (between columns 39 and 40), so that the mesh is symmetric
// too; without the right pad when one is asked for.
PatternGridData TwoPads(bool rightPad = true)
{
    PatternGridData grid;
    for (int c = 34; c <= 45; ++c)
        grid.At(c, 20) = Cdrv;
    for (int r = 23; r <= 24; ++r)
        for (int c = 0; c < 5; ++c) {
            grid.At(34 + c, r) = Cin;
            if (rightPad)
                grid.At(45 - c, r) = Cin;
        }
    return grid;
}

FieldScanSettings Settings(bool self = false)
{
    FieldScanSettings settings;
    settings.setting.stackUp.marginMm = 4.0; // a small box keeps the test quick
    settings.self = self;
    return settings;
}

// A line between the bar and the pads with a 2 x 2 finger every 3 cells,
// always over empty cells: anchors 34, 37, 40 (the finger on columns 39-40,
// the midpoint), 43.
ScanPlan LinePlan(
    const PatternGridData& layout, bool self = false, FieldScanSettings settings = Settings())
{
    settings.self = self;
    return Plan(
        layout, { "two_pads.pat", { ScanShape::Line, { 34, 22, 45, 22 }, 3 }, 2, {}, settings });
}

// The rows in the order of their positions.
std::vector<ScanRow> RunAllInOrder(const ScanPlan& plan, int threads)
{
    std::vector<ScanRow> rows = RunAll(plan, threads);
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    return rows;
}

// The rows of the two-pad line, solved once for the checks that read them
// (RowsOfTheTwoPadLine).
const std::vector<ScanRow>& MutualRows()
{
    static const std::vector<ScanRow> rows = RunAllInOrder(LinePlan(TwoPads()), 2);
    return rows;
}

void ExpectNear(double value, double expected, double relative)
{
    EXPECT_NEAR(value, expected, relative * std::fabs(expected));
}

void EachRowIsASingleRunOfItsLayoutWrittenOut()
{
    const ScanPlan plan = LinePlan(TwoPads());
    const CapacitanceRequest request { .setting = Settings().setting };
    const auto base = SolveCapacitance(plan.header.layout, request);
    ASSERT_TRUE(base && plan.header.capacitance);
    ExpectNear(plan.header.capacitance->cm0, base->cm0, Identity);
    ExpectNear(plan.header.capacitance->cp, base->cp, Identity);
    EXPECT_NEAR(plan.header.capacitance->cm0Error, base->cm0Error.relative, Identity);

    const std::vector<ScanRow>& rows = MutualRows();
    ASSERT_EQ(rows.size(), 4u);
    int onTheirOwnMesh = 0;
    for (const ScanRow& row : rows) {
        SCOPED_TRACE(row.column);
        int placed = 0;
        const auto single = SolveCapacitance(
            PositionLayout(plan.header, { row.column, row.row }, placed), request);
        ASSERT_TRUE(single && single->cm1 && row.capacitance);
        const PositionCapacitance& c = *row.capacitance;
        ExpectNear(c.cm0, single->cm0, Identity);
        ExpectNear(c.cm1, *single->cm1, Identity);
        // A difference of two figures each within Identity of the single
        // run's: the four meshes' limit weighs the solves' last digits by up
        // to 28 in all (13 times the two meshes' 2.1 before), and ΔC is a
        // tenth of Cm, so its own relative tolerance would be ten times Cm's.
        EXPECT_NEAR(c.delta, *single->delta, 2.0 * Identity * std::fabs(single->cm0));
        EXPECT_NEAR(c.cm1Error, single->cm1Error->relative, Identity);
        EXPECT_NEAR(c.deltaError, single->deltaError->relative, Identity);
        EXPECT_EQ(c.nodes, single->nodes);
        EXPECT_LT(c.delta, 0.0) << "a grounded finger takes field from Cin";
        onTheirOwnMesh += c.cm0 != plan.header.capacitance->cm0;
    }
    // The finger's edges add node planes: the finger-free Cm of those
    // positions is not the base layout's.
    EXPECT_GT(onTheirOwnMesh, 0);
}

// Two positions on one mesh the base layout does not have (the finger's
// rows between planes the layout has, its columns new): the second takes
// the first's finger-free charges here, and solves them itself in another
// process or shard. Every solve starts from the base layout's potentials,
// so its row is the same bits either way.
TEST(FieldScanTest, ARowIsTheSameBitsWhoeverSolvedItsMeshFirst)
{
    const ScanRequest request { "two_pads.pat", { ScanShape::Rectangle, { 30, 22, 30, 24 }, 2 }, 2,
        {}, Settings() };
    const ScanPlan plan = Plan(TwoPads(), request);
    ASSERT_EQ(plan.meshes.size(), 2u);
    ASSERT_EQ(plan.meshes[0], plan.meshes[1]);
    ASSERT_NE(plan.meshes[0][0], 0) << "the base layout's mesh";
    RunPosition(plan, 0);
    EXPECT_EQ(RunPosition(plan, 1), RunPosition(Plan(TwoPads(), request), 1));

    // A finger with no empty cell under it (the second position, on the
    // left pad): no finger, so the finger-free figures, the base layout's.
    const ScanPlan onPad = Plan(TwoPads(),
        { "two_pads.pat", { ScanShape::Rectangle, { 36, 22, 36, 24 }, 2 }, 2, {}, Settings() });
    const ScanRow row = RunPosition(onPad, 1);
    ASSERT_EQ(row.placed, 0);
    EXPECT_EQ(row.capacitance->cm0, onPad.header.capacitance->cm0);
    EXPECT_EQ(row.capacitance->cm1, row.capacitance->cm0);
    EXPECT_EQ(row.capacitance->delta, 0.0);
}

// "Skip Cal" must not wait for the several solves of a position: a stop
// set while one is under way gives it up before its next solve, as no row.
void AStopGivesUpThePositionBeforeItsNextSolve()
{
    const ScanPlan plan = LinePlan(TwoPads());
    const std::atomic<bool> stop { true };
    EXPECT_THROW(RunPosition(plan, 0, &stop), ScanStopped);
    const std::atomic<bool> goOn { false };
    EXPECT_EQ(RunPosition(plan, 0, &goOn), MutualRows()[0]);
}

void ChannelsAddUpToTheWholeCin()
{
    const std::vector<ScanRow>& rows = MutualRows();
    for (const ScanRow& row : rows) {
        ASSERT_EQ(row.capacitance->channels.size(), 2u);
        const PositionCapacitance& c = *row.capacitance;
        double cm0 = 0.0, cm1 = 0.0, delta = 0.0;
        for (const ChannelCapacitance& channel : c.channels) {
            cm0 += channel.cm0;
            cm1 += channel.cm1;
            delta += channel.delta;
            EXPECT_FALSE(channel.deltaCp);
        }
        ExpectNear(cm0, c.cm0, 1e-12);
        ExpectNear(cm1, c.cm1, 1e-12);
        ExpectNear(delta, c.delta, 1e-12);
    }
}

void ASymmetricSliderReportsItsMidpointAtTheMidpoint()
{
    const std::vector<ScanRow>& rows = MutualRows();
    ASSERT_EQ(rows.size(), 4u);
    const ScanRow& middle = rows[2];
    ASSERT_EQ(middle.column, 40);
    ASSERT_TRUE(middle.line && middle.line->reported);
    EXPECT_DOUBLE_EQ(middle.line->along, 5.5);
    // To the solver's tolerance and the rounding of the mesh's coordinates.
    EXPECT_NEAR(*middle.line->reported, 5.5, 1e-4);
    const auto& channels = middle.capacitance->channels;
    ExpectNear(channels[0].delta, channels[1].delta, 1e-4);
    // Anchors 37 and 43 are mirror images: errors of opposite sign, and the
    // nearer pad responds more.
    ASSERT_TRUE(rows[1].line->error && rows[3].line->error);
    EXPECT_NEAR(*rows[1].line->error, -*rows[3].line->error, 1e-4);
    EXPECT_LT(rows[1].capacitance->channels[0].delta, rows[1].capacitance->channels[1].delta);
    // Past the pads' centroids the centroid cannot follow the finger.
    const auto summary = LinearityOfRows(rows);
    ASSERT_TRUE(summary);
    EXPECT_GT(summary->maxError, std::fabs(*rows[1].line->error));
}

void SelfCapacitanceDrivesEachChannelOnItsOwn()
{
    // One channel: its Cp is the whole Cin's, as a single run gives it.
    const ScanPlan one = LinePlan(TwoPads(false), true);
    const CapacitanceRequest request { .setting = Settings().setting };
    for (const ScanRow& row : RunAllInOrder(one, 2)) {
        SCOPED_TRACE(row.column);
        int placed = 0;
        const auto single = SolveCapacitance(
            PositionLayout(one.header, { row.column, row.row }, placed), request);
        ASSERT_TRUE(single);
        const ChannelCapacitance& channel = row.capacitance->channels.at(0);
        ExpectNear(*channel.cp0, single->cp, Identity);
        EXPECT_GT(*channel.deltaCp, 0.0) << "a grounded finger adds to Cp";
    }

    // Two channels: the finger near the left pad adds more to its Cp, and the
    // mutual figures are those of the scan without self-capacitance.
    const ScanRow row = RunPosition(LinePlan(TwoPads(), true), 1);
    const auto& near = row.capacitance->channels;
    EXPECT_GT(*near[0].deltaCp, *near[1].deltaCp);
    EXPECT_GT(*near[1].deltaCp, 0.0);
    const ScanRow& mutual = MutualRows()[1];
    ExpectNear(near[0].delta, mutual.capacitance->channels[0].delta, Identity);
    // The linearity speaks through ΔCp here.
    EXPECT_NE(*row.line->reported, *mutual.line->reported);
}

// A 16 x 16 Cin pad beside a 20 x 20 Cdrv block: 5 * 656 + 256 * 400 =
// 105680 points, past the point-charge model's limit of 100000, and a
// field solve of seconds. A 2 x 2 finger fits in the two empty columns
// between them.
PatternGridData PastThePointChargeLimit()
{
    PatternGridData grid;
    for (int r = 24; r < 40; ++r)
        for (int c = 24; c < 40; ++c)
            grid.At(c, r) = Cin;
    for (int r = 22; r < 42; ++r)
        for (int c = 42; c < 62; ++c)
            grid.At(c, r) = Cdrv;
    return grid;
}

// The point-charge model's limit is its own: a scan with field solves of
// such a layout gets every physical figure (each row the single run of its
// layout), says why the point-charge figures are missing, and carries none.
// Without field solves there is nothing to compute.
TEST(FieldScanSlow, ALayoutPastThePointChargeLimitIsStillSolved)
{
    const PatternGridData layout = PastThePointChargeLimit();
    ScanRequest request { "big.pat", { ScanShape::Rectangle, { 41, 31, 41, 31 }, 1 }, 2, {},
        std::nullopt };
    const auto refused = PlanScanBeforeSolves(layout, request);
    ASSERT_TRUE(std::holds_alternative<ScanProblem>(refused));
    EXPECT_EQ(std::get<ScanProblem>(refused).message,
        "the layout is too large to calculate (Too Much Points)");

    request.field = Settings();
    const ScanPlan plan = Plan(layout, request);
    EXPECT_EQ(plan.header.pointChargesNotComputed,
        "Too Much Points: 105680 points without the finger, 100000 at most; the point-charge "
        "figures were not computed");
    const ScanRow row = RunPosition(plan, 0);
    EXPECT_FALSE(row.pointCharges);
    EXPECT_EQ(row.placed, 4);
    EXPECT_EQ(row.passResult, 0.0);
    EXPECT_EQ(row.channels, std::vector<ChannelResponse>(plan.header.channels.size()));

    const CapacitanceRequest single { .setting = Settings().setting };
    const auto base = SolveCapacitance(plan.header.layout, single);
    int placed = 0;
    const auto touched
        = SolveCapacitance(PositionLayout(plan.header, { row.column, row.row }, placed), single);
    ASSERT_TRUE(base && touched && touched->cm1 && row.capacitance);
    ExpectNear(plan.header.capacitance->cm0, base->cm0, Identity);
    ExpectNear(row.capacitance->cm0, touched->cm0, Identity);
    ExpectNear(row.capacitance->cm1, *touched->cm1, Identity);
    EXPECT_LT(row.capacitance->delta, 0.0) << "a grounded finger takes field from Cin";
}

// A 12 x 12 Cin pad below a Cdrv bar, and a round finger 2.6 mm (5 cells)
// across: at the pad's centre it stands over Cin alone, with no empty cell
// under it.
PatternGridData WidePad()
{
    PatternGridData grid;
    for (int c = 34; c < 46; ++c)
        grid.At(c, 22) = Cdrv;
    for (int r = 26; r < 38; ++r)
        for (int c = 34; c < 46; ++c)
            grid.At(c, r) = Cin;
    return grid;
}

ScanRequest RoundFingerOver(const CellRect& cells, int step, double marginMm = 4.0)
{
    FieldScanSettings settings = Settings();
    settings.setting.stackUp.marginMm = marginMm;
    settings.setting.fingerDisc = FingerDisc { .diameterMm = 2.6, .centreMm = {} };
    return { "wide_pad.pat", { ScanShape::Rectangle, cells, step }, 2, {}, settings };
}

// A round finger stands over electrodes: a position is valid where its disc
// fits in the box, for one position as for many, and the one position's
// row is the larger scan's row of that position to the bit.
TEST(FieldScanSlow, ARoundFingerStandsOverElectrodesAtOnePositionAsAtMany)
{
    const ScanPlan alone = Plan(WidePad(), RoundFingerOver({ 40, 32, 40, 32 }, 1));
    const ScanPlan column = Plan(WidePad(), RoundFingerOver({ 40, 32, 40, 38 }, 3));
    ASSERT_EQ(column.positions.front(), alone.positions.front());
    const ScanRow row = RunPosition(alone, 0);
    EXPECT_EQ(row.placed, 0) << "no empty cell under the disc";
    ASSERT_TRUE(row.capacitance);
    EXPECT_LT(row.capacitance->delta, 0.0) << "the finger stands over the pad";
    EXPECT_EQ(row, RunPosition(column, 0));
}

TEST(FieldScanTest, ARoundFingerMustFitInTheBoxAtEveryPosition)
{
    struct Case {
        CellRect cells;
        double marginMm;
        const char* says; // empty: planned
    };
    // The disc reaches 1.3 mm from its centre; the anchor cell's centre lies
    // 0.25 mm inside the layout at column 0, 0.75 mm at column 1.
    const Case cases[] = { { { 1, 32, 1, 32 }, 1.0, "" }, { { 0, 32, 0, 32 }, 1.3, "" },
        { { 0, 32, 0, 32 }, 1.0,
            "position 0 (x 0.25 mm, y 16.25 mm [column 0, row 32]): a round finger of 2.6 mm at "
            "(0.25, 16.25) mm reaches past the box's walls" },
        { { 1, 63, 5, 63 }, 1.0, "position 0 (x 0.75 mm, y 31.75 mm [column 1, row 63])" },
        { { 40, 32, 79, 32 }, 1.0, "position 39 (x 39.75 mm, y 16.25 mm [column 79, row 32])" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto planned
            = PlanScanBeforeSolves(WidePad(), RoundFingerOver(c.cells, 1, c.marginMm));
        if (*c.says == '\0') {
            EXPECT_TRUE(std::holds_alternative<ScanPlan>(planned))
                << std::get<ScanProblem>(planned).message;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ScanProblem>(planned));
        EXPECT_EQ(std::get<ScanProblem>(planned).message.rfind(c.says, 0), 0u)
            << std::get<ScanProblem>(planned).message;
    }
}

// The checks that read the two-pad line's rows, in one test: ctest runs each
// test in a process of its own, which would solve the rows again for each.
// A failure's line tells which check it is.
TEST(FieldScanSlow, RowsOfTheTwoPadLine)
{
    EachRowIsASingleRunOfItsLayoutWrittenOut();
    AStopGivesUpThePositionBeforeItsNextSolve();
    ChannelsAddUpToTheWholeCin();
    ASymmetricSliderReportsItsMidpointAtTheMidpoint();
    SelfCapacitanceDrivesEachChannelOnItsOwn();
}

// A floating finger and one coupled through the body, and a round finger
// standing over the pads: each row is the single run with the same finger.
TEST(FieldScanSlow, FingerModelsAndRoundFingersAreThoseOfASingleRun)
{
    struct Case {
        FingerModel model;
        std::optional<double> fingerMm;
    };
    for (const Case& c : { Case { { FingerModel::Kind::Floating, 0.0 }, std::nullopt },
             Case { { FingerModel::Kind::Body, 100.0 }, std::nullopt }, Case { {}, 2.6 } }) {
        SCOPED_TRACE(FingerModelText(c.model) + (c.fingerMm ? " round" : ""));
        FieldScanSettings settings = Settings();
        settings.setting.fingerModel = c.model;
        if (c.fingerMm)
            settings.setting.fingerDisc = FingerDisc { .diameterMm = *c.fingerMm, .centreMm = {} };
        const ScanPlan plan = LinePlan(TwoPads(), false, settings);
        const ScanRow row = RunPosition(plan, 1); // anchor 37: over the left pad's edge
        CapacitanceRequest request { .setting
            = { .stackUp = settings.setting.stackUp, .fingerModel = c.model } };
        int placed = 0;
        PatternGridData layout = PositionLayout(plan.header, { row.column, row.row }, placed);
        if (c.fingerMm) {
            // A single run centres the disc on the layout's Finger cells.
            layout = plan.header.layout;
            layout.At(row.column, row.row) = Finger;
            request.setting.fingerDisc = FingerDisc { .diameterMm = *c.fingerMm, .centreMm = {} };
            EXPECT_EQ(plan.header.stamp.size(), 21u) << "the disc's cells, 5 across";
        }
        const auto single = SolveCapacitance(layout, request);
        ASSERT_TRUE(single && single->cm1);
        ExpectNear(row.capacitance->cm1, *single->cm1, Identity);
        ExpectNear(row.capacitance->delta, *single->delta, Identity);
    }
}

} // namespace
