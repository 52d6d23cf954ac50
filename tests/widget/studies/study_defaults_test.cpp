// What the study dialogs propose before anything is edited: a field solve
// whenever the saved stack-up can be solved, a rectangle over the sensing
// electrodes as far as the finger reaches, a line along the slider's axis
// when the finger stands over electrodes, the number of positions before
// OK; and Results' weakest response over the sensing electrode itself.

#include "app/shell/app_settings.h"
#include "app/studies/results_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/study_dialog.h"
#include "pattern/pattern_file.h"
#include "render/map_painting.h"
#include "scan_window_fixture.h"
#include "study/channels.h"
#include "study/finger_fit.h"
#include "study/finger_stamp.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

StackUp SmallBox()
{
    StackUp stackUp;
    stackUp.marginMm = 2.0;
    return stackUp;
}

// The stack-up saved for the dialogs, with the layout's finger or a round
// one of diameterMm.
void SaveFinger(std::optional<double> diameterMm)
{
    FieldSolveSetting setting { .stackUp = SmallBox() };
    if (diameterMm)
        setting.fingerDisc = FingerDisc { .diameterMm = *diameterMm, .centreMm = {} };
    ASSERT_EQ(SaveStackUp(setting), QString());
}

// Nothing measured yet on this layout, the field scans on 4 workers
// whatever the machine: what the positions line says then.
const MeasuredTimes NothingMeasured {
    .fieldSolve = {}, .startCalProcessorSeconds = {}, .jobs = 4, .threads = 4
};
const QString NoFieldTime = QStringLiteral(", a field solve each, with 4 workers; the time shows "
                                           "after a field solve of this layout (Start Cal with "
                                           "Study > Capacitance on)");
const QString NoStartCalTime = QStringLiteral("; the time shows after a Start Cal of this layout");

void Fill(PatternGridData& grid, const CellRect& cells, CellKind kind)
{
    for (int c = cells.c0; c <= cells.c1; ++c)
        for (int r = cells.r0; r <= cells.r1; ++r)
            grid.At(c, r) = kind;
}

class StudyDefaultsTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        AppSettings().remove(QStringLiteral("stackUp"));
        SaveFinger(std::nullopt);
        ScanWindowTest::SetUp();
    }

    static void Choose(StudyDialog& dialog, const char* button)
    {
        dialog.findChild<QRadioButton*>(QLatin1String(button))->click();
    }
    static QSpinBox* Spin(const StudyDialog& dialog, const char* name)
    {
        return dialog.findChild<QSpinBox*>(QLatin1String(name));
    }
    static QString Positions(const StudyDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("positions"))->text();
    }
    static bool FieldSolve(const StudyDialog& dialog)
    {
        bool useLayoutFinger = false;
        return dialog.Request(useLayoutFinger).field.has_value();
    }
};

TEST_F(StudyDefaultsTest, TheDialogsOpenOnTheFieldSolveWhenTheStackUpSolves)
{
    PatternGrid.At(10, 10) = Cin;
    for (const ScanShape shape : { ScanShape::Rectangle, ScanShape::Line }) {
        const StudyDialog dialog(window.get(), shape, PatternGrid);
        EXPECT_TRUE(FieldSolve(dialog));
    }
    AppSettings().setValue(QStringLiteral("stackUp/substrateMm"), QStringLiteral("-1"));
    const StudyDialog refused(window.get(), ScanShape::Rectangle, PatternGrid);
    EXPECT_FALSE(FieldSolve(refused)) << "a stack-up that cannot be solved offers point charges";
}

struct RectangleCase {
    const char* name;
    CellRect cin; // one Cin pad
    std::optional<double> fingerMm; // the stack-up's round finger
    std::optional<CellRect> fingerCells; // the layout's own finger
    CellRect area;
};

void PrintTo(const RectangleCase& c, std::ostream* out)
{
    *out << c.name;
}

class DefaultRectangleTest : public StudyDefaultsTest,
                             public testing::WithParamInterface<RectangleCase> { };

// The Cin pad grown by the finger's reach, not every electrode with a fixed
// margin: the Cdrv ring and a GND pour far off stay outside.
TEST_P(DefaultRectangleTest, BoxesTheSensingElectrodesAsFarAsTheFingerReaches)
{
    const RectangleCase& c = GetParam();
    SaveFinger(c.fingerMm);
    PatternGridData layout;
    Fill(layout, { 0, 40, 79, 63 }, GND);
    Fill(layout, c.cin, Cin);
    layout.At(c.cin.c1 + 1, c.cin.r0) = Cdrv;
    if (c.fingerCells)
        Fill(layout, *c.fingerCells, Finger);
    const StudyDialog dialog(window.get(), ScanShape::Rectangle, layout);
    EXPECT_EQ(dialog.Cells(), c.area);
}

INSTANTIATE_TEST_SUITE_P(Fingers, DefaultRectangleTest,
    testing::Values(
        // The dialog's round finger of 4 cells reaches 2 cells from its anchor.
        RectangleCase { "RoundFingerOfFourCells", { 30, 20, 39, 29 }, std::nullopt, std::nullopt,
            { 28, 18, 41, 31 } },
        RectangleCase {
            "ClippedToTheGrid", { 0, 0, 3, 3 }, std::nullopt, std::nullopt, { 0, 0, 5, 5 } },
        // 9 mm across at 0.5 mm a cell: 9 cells from the centre.
        RectangleCase {
            "StackUpsRoundFinger", { 30, 20, 39, 29 }, 9.0, std::nullopt, { 21, 11, 48, 38 } },
        // A 3 x 3 Finger block reaches one cell; the block itself is no electrode.
        RectangleCase { "LayoutsFinger", { 30, 20, 39, 29 }, std::nullopt,
            CellRect { 60, 5, 62, 7 }, { 29, 19, 40, 30 } }),
    [](const auto& test) { return std::string(test.param.name); });

// The rectangle follows another finger until it is edited; the count of
// positions follows every change and says when each is a field solve.
TEST_F(StudyDefaultsTest, TheAreaFollowsTheFingerUntilEditedAndThePositionsAreCounted)
{
    PatternGridData layout;
    Fill(layout, { 30, 20, 39, 29 }, Cin);
    layout.At(45, 20) = Cdrv;
    StudyDialog dialog(window.get(), ScanShape::Rectangle, layout, NothingMeasured);
    ASSERT_EQ(dialog.Cells(), (CellRect { 28, 18, 41, 31 }));
    // Columns 28, 30 ... 40 and rows 18, 20 ... 30 at step 2.
    EXPECT_EQ(dialog.PositionCount(), 49);
    EXPECT_EQ(Positions(dialog), QStringLiteral("49 positions") + NoFieldTime);
    Choose(dialog, "pointCharges");
    EXPECT_EQ(Positions(dialog), QStringLiteral("49 positions") + NoStartCalTime);

    Spin(dialog, "fingerSize")->setValue(8); // reaches 4 cells
    EXPECT_EQ(dialog.Cells(), (CellRect { 26, 16, 43, 33 }));
    EXPECT_EQ(Positions(dialog), QStringLiteral("81 positions") + NoStartCalTime);
    Spin(dialog, "step")->setValue(3); // 26, 29 ... 41 each way
    EXPECT_EQ(Positions(dialog), QStringLiteral("36 positions") + NoStartCalTime);

    CellRect edited = dialog.Cells();
    edited.c0 = 40;
    dialog.SetCells(edited); // columns 40 and 43
    Spin(dialog, "fingerSize")->setValue(2);
    EXPECT_EQ(dialog.Cells(), edited) << "an edited area stays";
    EXPECT_EQ(Positions(dialog), QStringLiteral("12 positions") + NoStartCalTime);
    edited.c0 = 50; // past the other corner: no study
    dialog.SetCells(edited);
    EXPECT_EQ(dialog.PositionCount(), 0);
    EXPECT_EQ(Positions(dialog), QStringLiteral("0 positions"));
}

struct MillimetreCase {
    const char* name;
    double pitchMm;
    QStringList texts; // the two ends', then the step's
};

void PrintTo(const MillimetreCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogMillimetreTest : public StudyDefaultsTest,
                             public testing::WithParamInterface<MillimetreCase> { };

// Beside the cells it edits, the dialog reads the ends' centres and the step
// in mm at the stack-up's pitch, as the pictures' scales measure them.
TEST_P(DialogMillimetreTest, TheEndsAndTheStepReadInMillimetres)
{
    StackUp stackUp = SmallBox();
    stackUp.pitchMm = GetParam().pitchMm;
    ASSERT_EQ(SaveStackUp(stackUp), QString());
    PatternGrid.At(10, 10) = Cin;
    StudyDialog dialog(window.get(), ScanShape::Line, PatternGrid);
    dialog.SetCells({ 40, 32, 79, 0 });
    Spin(dialog, "step")->setValue(3);
    QStringList texts;
    for (const char* name : { "firstEndMm", "secondEndMm", "stepMm" })
        texts << dialog.findChild<QLabel*>(QLatin1String(name))->text();
    EXPECT_EQ(texts, GetParam().texts);
    // Another stack-up through the dialog's own button: another pitch.
    WhenModalOpens<QDialog>([](QDialog* edit) {
        edit->findChildren<QDoubleSpinBox*>().front()->setValue(2.0); // the pitch
        edit->accept();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("editStackUp"))->click();
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("stepMm"))->text(), QStringLiteral("6 mm"));
}

INSTANTIATE_TEST_SUITE_P(Pitches, DialogMillimetreTest,
    testing::Values(
        MillimetreCase { "QuarterMillimetre", 0.25,
            { QStringLiteral("x 10.125 mm, y 8.125 mm"), QStringLiteral("x 19.875 mm, y 0.125 mm"),
                QStringLiteral("0.75 mm") } },
        MillimetreCase { "OneMillimetre", 1.0,
            { QStringLiteral("x 40.5 mm, y 32.5 mm"), QStringLiteral("x 79.5 mm, y 0.5 mm"),
                QStringLiteral("3 mm") } }),
    [](const auto& test) { return std::string(test.param.name); });

// Four Cin segments in a row with Cdrv above and below, the slider's pads
// taller than the finger, as a designer draws them.
PatternGridData FourSegmentSlider()
{
    PatternGridData layout;
    for (int k = 0; k < 4; ++k)
        Fill(layout, { 12 + 14 * k, 26, 23 + 14 * k, 34 }, Cin);
    Fill(layout, { 12, 20, 65, 20 }, Cdrv);
    Fill(layout, { 12, 40, 65, 40 }, Cdrv);
    return layout;
}

// With the stack-up's round finger standing over electrodes, the line runs
// over the slider itself: through every segment's centroid, from its first
// Cin cell to its last. The point charges keep the line where their
// painted finger lands whole, and the line follows the choice until edited.
TEST_F(StudyDefaultsTest, TheLineRunsAlongTheSlidersAxisWhenTheFingerStandsOverIt)
{
    SaveFinger(9.0);
    const PatternGridData layout = FourSegmentSlider();
    StudyDialog dialog(window.get(), ScanShape::Line, layout, NothingMeasured);
    ASSERT_TRUE(FieldSolve(dialog));
    const CellRect line = dialog.Cells();
    EXPECT_EQ(line, (CellRect { 12, 30, 65, 30 }));
    for (const Channel& channel : FindChannels(layout).channels)
        EXPECT_NEAR(channel.row, line.r0, 0.5) << "column " << channel.column;
    EXPECT_EQ(dialog.PlacedWarning(), QString());
    // Every cell from column 12 to 65 at step 1.
    EXPECT_EQ(Positions(dialog), QStringLiteral("54 positions") + NoFieldTime);

    Choose(dialog, "pointCharges");
    const std::optional<CellRect> landing = FingerLine(BaseLayout(layout), RoundStamp(4));
    ASSERT_TRUE(landing);
    EXPECT_EQ(dialog.Cells(), *landing);
    EXPECT_EQ(dialog.PlacedWarning(), QString());
    EXPECT_NE(landing->r0, line.r0) << "the painted finger cannot land on the pads";
    Choose(dialog, "fieldSolve");
    EXPECT_EQ(dialog.Cells(), line);

    dialog.SetCells({ 12, 31, 65, 31 });
    Choose(dialog, "pointCharges");
    EXPECT_EQ(dialog.Cells(), (CellRect { 12, 31, 65, 31 })) << "an edited line stays";
}

// "weakest" is the weakest position over the sensing electrode's own
// cells, not the scan rectangle's corner far off the button; "strongest"
// stays the strongest anywhere.
TEST_F(StudyDefaultsTest, ResultsWeakestIsOverTheSensingElectrode)
{
    ASSERT_TRUE(
        window->Form().LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
    ScanRequest request;
    request.area = { ScanShape::Rectangle, { 20, 12, 60, 52 }, 4 };
    const WindowScanResult result = studies->Run(request, false);
    ASSERT_TRUE(result.plan);
    ASSERT_FALSE(result.rows.empty());
    const PatternGridData& layout = result.plan->header.layout;
    const ScanRow* weakestAnywhere = nullptr;
    const ScanRow* weakestOnCin = nullptr;
    const auto weaker = [](const ScanRow* a, const ScanRow& b) {
        return !a || std::fabs(MapValue(b)) < std::fabs(MapValue(*a));
    };
    for (const ScanRow& row : result.rows) {
        if (row.placed == 0)
            continue;
        if (weaker(weakestAnywhere, row))
            weakestAnywhere = &row;
        // The finger's footprint there covers a Cin cell.
        bool overCin = false;
        for (const CellOffset& cell : result.plan->header.stamp) {
            const int c = row.column + cell.dc, r = row.row + cell.dr;
            overCin = overCin
                || (c >= 0 && c < GridColumns && r >= 0 && r < VisibleRows
                    && layout.At(c, r) == Cin);
        }
        if (overCin && weaker(weakestOnCin, row))
            weakestOnCin = &row;
    }
    ASSERT_NE(weakestOnCin, nullptr);
    ASSERT_NE(weakestAnywhere, weakestOnCin) << "the case must tell the two apart";

    const auto* results = window->findChild<ResultsWindow*>();
    ASSERT_NE(results, nullptr);
    std::vector<ResultLine> lines;
    for (const ResultSection& section : results->Sections())
        if (section.title.startsWith(QStringLiteral("Finger scan")))
            lines = section.lines;
    const auto named = [&](const QString& start) -> const ResultLine* {
        for (const ResultLine& line : lines)
            if (line.name.startsWith(start))
                return &line;
        return nullptr;
    };
    const ResultLine* weakest = named(QStringLiteral("rate of change, weakest over Cin"));
    ASSERT_NE(weakest, nullptr);
    // At the saved stack-up's 0.5 mm a cell.
    EXPECT_EQ(weakest->name,
        QStringLiteral("rate of change, weakest over Cin (finger at x %1 mm, y %2 mm [column %3, "
                       "row %4])")
            .arg(0.5 * (weakestOnCin->column + 0.5))
            .arg(0.5 * (weakestOnCin->row + 0.5))
            .arg(weakestOnCin->column)
            .arg(weakestOnCin->row));
    EXPECT_EQ(weakest->value, QString::number(MapValue(*weakestOnCin), 'f', 3));
    EXPECT_NE(named(QStringLiteral("rate of change, strongest")), nullptr);

    // The dialog's default for the button and its 5-cell finger: the one
    // anchor on Cin paints no finger, the others' footprints reach over the
    // pad's edge - those are over the sensing electrode.
    ASSERT_TRUE(
        studies->Run({ "", { ScanShape::Rectangle, { 37, 29, 41, 33 }, 2 }, 4, {} }, true).plan);
    lines = results->Sections().back().lines;
    const ResultLine* overEdge = named(QStringLiteral("rate of change, weakest over Cin"));
    ASSERT_NE(overEdge, nullptr);
    EXPECT_FALSE(overEdge->name.contains(QStringLiteral("[column 39, row 31]")))
        << overEdge->name.toStdString();

    // A rectangle off the button has no weakest over it, and says so.
    request.area = { ScanShape::Rectangle, { 0, 0, 8, 8 }, 4 };
    ASSERT_TRUE(studies->Run(request, false).plan);
    lines = results->Sections().back().lines;
    EXPECT_EQ(named(QStringLiteral("rate of change, weakest")), nullptr);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const ResultLine& line) {
                      return line.value
                          == QStringLiteral(
                              "rate of change, weakest over Cin: no position over Cin");
                  }),
        1);
    EXPECT_NE(named(QStringLiteral("rate of change, strongest")), nullptr);
}

} // namespace
