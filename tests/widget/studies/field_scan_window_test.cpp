// Finger studies with field solves in the window: the dialogs' "Field solve
// (fF)" runs the study library's solve at each position with the stack-up
// of "Stack-up…" (the dialog's finger mapped as quorvane-calc scan
// --capacitance maps its options), on the study's worker under the run's
// locks, one field solve at a time; "Skip Cal" stops it between positions;
// the map's colour bar, its picture, the linearity plot and View > Results
// speak in fF.

#include "app/form/interaction_state.h"
#include "app/shell/app_settings.h"
#include "app/studies/linearity_plot_window.h"
#include "app/studies/results_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/study_dialog.h"
#include "cli/scan_options.h"
#include "field_scan_fixture.h"
#include "modal_answer.h"
#include "physics/capacitance_summary.h"
#include "render/map_painting.h"
#include "render/study_pictures.h"
#include "toolkit/message_box.h"

#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// A row against the library's own solve of its layout: both solve to a
// relative residual of 1e-9; the scan's warm starts move the iterate, not
// the answer beyond this.
constexpr double Identity = 1e-6;

void ExpectIdentical(double value, double expected, const char* what)
{
    EXPECT_NEAR(value, expected, Identity * std::fabs(expected)) << what;
}

// The whole path as a user takes it: Finger Scan…, "Field solve (fF)", OK.
// Each row is the library's solve of its position's layout; the map over
// the drawing area, its colour bar and View > Results say fF.
TEST_F(FieldScanWindowTest, TheDialogsFieldSolveGivesTheLibrarysFiguresInFemtofarads)
{
    const WindowScanResult result
        = RunFromMenu(QStringLiteral("&Finger Scan…"), [](StudyDialog& d) {
              Choose(d, "fieldSolve");
              Choose(d, "roundFinger");
              SetSpin(d, "fingerSize", 2);
              SetSpin(d, "step", 3);
              d.SetCells(FingerRow);
          });
    ASSERT_TRUE(result.plan) << result.problem;
    const ScanHeader& header = result.plan->header;
    ASSERT_TRUE(header.capacitance);
    EXPECT_EQ(header.capacitance->settings, Field()) << "the saved stack-up";
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    const ChannelMap channels = FindChannels(header.layout);
    ASSERT_EQ(channels.channels.size(), 2u);
    // The library's own solves, from the base layout on.
    FingerFreeSolves fresh;
    SolveScanBase(header.layout, channels, Field(), fresh);
    for (const ScanRow& row : result.rows) {
        SCOPED_TRACE(testing::Message() << "column " << row.column);
        ASSERT_TRUE(row.capacitance);
        const ScanPosition at { row.column, row.row };
        int placed = 0;
        PositionLayout(header, at, placed);
        EXPECT_EQ(placed, 4);
        const PositionCapacitance expected
            = SolvePositionCapacitance(PositionFingerPlacement(header, at), channels, Field(),
                result.plan->meshes.at(static_cast<std::size_t>(row.index)), fresh);
        const PositionCapacitance& got = *row.capacitance;
        ExpectIdentical(got.cm0, expected.cm0, "Cm without the finger");
        ExpectIdentical(got.cm1, expected.cm1, "Cm with it");
        ExpectIdentical(got.delta, expected.delta, "ΔCm");
        ASSERT_EQ(got.channels.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            ExpectIdentical(got.channels[k].cm1, expected.channels[k].cm1, "a channel's Cm");
            ExpectIdentical(got.channels[k].delta, expected.channels[k].delta, "a channel's ΔCm");
        }
        EXPECT_LT(got.delta, 0.0) << "a grounded finger takes charge from Cin";
    }

    EXPECT_TRUE(studies->ShowsMap());
    QWidget* bar = static_cast<QDockWidget*>(studies->ColourBar())->widget();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("ΔCm (fF)"));
    EXPECT_EQ(bar->accessibleDescription(),
        QStringLiteral("max error %1")
            .arg(QString::fromStdString(ErrorText(LargestDeltaError(result.rows)))));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("untitled: 3 of 3 positions"));

    const QStringList rows = ResultRows();
    const auto shown = [&](const QRegularExpression& pattern) {
        return std::any_of(rows.begin(), rows.end(),
            [&](const QString& row) { return pattern.match(row).hasMatch(); });
    };
    EXPECT_TRUE(shown(QRegularExpression(QStringLiteral(
        R"(^ΔCm, strongest \(finger at x [0-9.]+ mm, y 11.25 mm \[column \d+, row 22\]\)\|-[0-9.]+\|fF\|± [0-9.]+ %$)"))))
        << rows.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown(QRegularExpression(QStringLiteral(R"(^Cm without the finger\|[0-9.]+\|fF\|± )"))));
    EXPECT_TRUE(rows.contains(QStringLiteral("positions done|3 of 3|positions|")));
}

// The point-charge model's limit is its own: a field scan of a layout past
// it (a 16 x 16 Cin pad beside a 20 x 20 Cdrv block, 105680 points) runs,
// and the status bar says after the count that the point-charge figures
// were not computed, with no box.
TEST_F(FieldScanWindowTest, AFieldScanGoesPastThePointChargeLimit)
{
    PatternGridData big;
    for (int r = 24; r < 40; ++r)
        for (int c = 24; c < 40; ++c)
            big.At(c, r) = Cin;
    for (int r = 22; r < 42; ++r)
        for (int c = 42; c < 62; ++c)
            big.At(c, r) = Cdrv;
    PatternGrid = big;
    const WindowScanResult result
        = studies->Run(FieldRequest(ScanShape::Rectangle, { 41, 31, 41, 31 }, 1), false);
    EXPECT_EQ(result.problem, "");
    ASSERT_EQ(result.rows.size(), 1u);
    ASSERT_TRUE(result.rows[0].capacitance);
    EXPECT_LT(result.rows[0].capacitance->delta, 0.0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(),
        QStringLiteral("untitled: 1 of 1 positions; Too Much Points: 105680 points without the "
                       "finger, 100000 at most; the point-charge figures were not computed"));
}

// "Skip Cal" between two positions: the position under way ends, the next
// does not start, and the map shows the positions done. While the scan runs
// it holds the run's locks - no "Start Cal", no other study, so no second
// field solve - and the status bar counts its positions.
TEST_F(FieldScanWindowTest, SkipCalStopsAFieldScanBetweenPositions)
{
    TForm1& form = window->Form();
    bool locked = false, refused = false;
    QString progress;
    QTimer skipper;
    QObject::connect(&skipper, &QTimer::timeout, [&] {
        if (!Calculating || form.Label25->Caption() == QStringLiteral("0%"))
            return;
        locked = !form.Button4->isEnabled() && !Action(QStringLiteral("&Finger Scan…"))->isEnabled()
            && !Action(QStringLiteral("Stack-up…"))->isEnabled();
        refused = !studies->Start(FieldRequest(ScanShape::Rectangle, FingerRow, 1), false);
        progress = window->statusBar()->currentMessage();
        form.Button5->click(); // "Skip Cal"
        skipper.stop();
    });
    skipper.start(1);
    const WindowScanResult result
        = studies->Run(FieldRequest(ScanShape::Rectangle, { 30, 22, 49, 22 }, 1), false);

    EXPECT_TRUE(locked);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral(R"(^Field scan: [1-9]\d* of 20 positions, \d+ s elapsed)"))
                    .match(progress)
                    .hasMatch())
        << progress.toStdString();
    ASSERT_TRUE(result.plan);
    EXPECT_TRUE(result.stopped);
    EXPECT_GE(result.rows.size(), 1u);
    EXPECT_LT(result.rows.size(), 20u);
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
    EXPECT_TRUE(form.Button4->isEnabled());
    EXPECT_TRUE(studies->ShowsMap());
    EXPECT_TRUE(window->statusBar()->currentMessage().endsWith(QStringLiteral(" (stopped)")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A field scan that fails (its grid beyond any memory) says why in a box,
// and the status bar's "Field scan: ..." is gone before the box shows: the
// scan it spoke of has ended.
TEST_F(FieldScanWindowTest, AFailedFieldScanLeavesNoProgressInTheStatusBar)
{
    QStringList said;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged,
        [&](const QString& text) { said << text; });
    QString statusAtTheBox = QStringLiteral("no box");
    const BoxHandler fixture = SetMessageBoxHandler([&](const QString& text) {
        messages << text;
        statusAtTheBox = window->statusBar()->currentMessage();
    });
    ScanRequest request = FieldRequest(ScanShape::Rectangle, FingerRow, 4);
    request.field->setting.stackUp.pitchMm = 0.001;
    request.field->setting.stackUp.marginMm = 1000;
    request.field->setting.stackUp.refinement = 4;
    const WindowScanResult result = studies->Run(request, false);
    SetMessageBoxHandler(fixture);

    EXPECT_TRUE(result.rows.empty());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The grid would need")))
        << messages.front().toStdString();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
        [](const QString& text) { return text.startsWith(QStringLiteral("Field scan: ")); }))
        << "the scan's progress was shown: " << said.join(u'|').toStdString();
    EXPECT_EQ(statusAtTheBox, QString());
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
    EXPECT_TRUE(window->Form().Button4->isEnabled());
}

// Closing the window stops a field scan as it stops every study: the
// position under way ends, then the window closes.
TEST_F(FieldScanWindowTest, ClosingTheWindowStopsAFieldScan)
{
    std::optional<WindowScanResult> result;
    QObject::connect(studies, &FingerScanStudies::scanFinished,
        [&](const WindowScanResult& scan) { result = scan; });
    ASSERT_TRUE(studies->Start(FieldRequest(ScanShape::Rectangle, { 30, 22, 49, 22 }, 1), false));
    window->close();
    while (!result || window->isVisible())
        QTest::qWait(20);
    EXPECT_TRUE(result->stopped);
    EXPECT_LT(result->rows.size(), 20u);
}

// While the capacitance study solves after "Start Cal", no field scan
// starts: the window never runs two field solves at once.
TEST_F(FieldScanWindowTest, NoFieldScanStartsWhileTheCapacitanceStudySolves)
{
    for (int c = 36; c < 40; ++c)
        PatternGrid.At(c, 22) = Finger;
    TForm1& form = window->Form();
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    form.Button4->click();
    ASSERT_FALSE(form.Button4->isEnabled()) << "the solve runs";
    EXPECT_FALSE(Action(QStringLiteral("&Finger Scan…"))->isEnabled());
    EXPECT_FALSE(Action(QStringLiteral("Slider &Linearity…"))->isEnabled());
    EXPECT_FALSE(studies->Start(FieldRequest(ScanShape::Rectangle, FingerRow, 4), true));
    while (!form.Button4->isEnabled())
        QTest::qWait(20);
    EXPECT_TRUE(Action(QStringLiteral("&Finger Scan…"))->isEnabled());
}

// The dialog's finger in a field solve, as the command line takes it: the
// layout's Finger cells, a round stamp of N cells (--finger-size), or the
// Stack-up's round finger standing at each position (--finger-mm) in place
// of the dialog's, whose choice is then disabled.
struct FingerCase {
    const char* name;
    std::optional<double> stackUpRoundMm;
    const char* dialogFinger; // the radio button chosen
    bool useLayoutFinger;
    std::vector<std::string> commandLine; // beside --capacitance and the stack-up's options
};

void PrintTo(const FingerCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogFingerTest : public FieldScanWindowTest,
                         public testing::WithParamInterface<FingerCase> { };

TEST_P(DialogFingerTest, MapsAsTheCommandLineDoes)
{
    const FingerCase& c = GetParam();
    FieldSolveSetting setting { .stackUp = SmallBox(),
        .fingerModel = { FingerModel::Kind::Floating, 0.0 } };
    setting.stackUp.pitchMm = 0.8;
    if (c.stackUpRoundMm)
        setting.fingerDisc = FingerDisc { .diameterMm = *c.stackUpRoundMm, .centreMm = {} };
    ASSERT_EQ(SaveStackUp(setting), QString());
    for (int c0 = 36; c0 < 38; ++c0)
        PatternGrid.At(c0, 22) = Finger;

    StudyDialog dialog(window.get(), ScanShape::Rectangle, PatternGrid);
    Choose(dialog, c.dialogFinger);
    SetSpin(dialog, "fingerSize", 3);
    Choose(dialog, "fieldSolve");
    const bool disabled = c.stackUpRoundMm.has_value();
    EXPECT_EQ(
        !dialog.findChild<QRadioButton*>(QStringLiteral("roundFinger"))->isEnabled(), disabled);
    EXPECT_EQ(!dialog.findChild<QSpinBox*>(QStringLiteral("fingerSize"))->isEnabled(), disabled);
    bool useLayoutFinger = false;
    const ScanRequest request = dialog.Request(useLayoutFinger);
    EXPECT_EQ(useLayoutFinger, c.useLayoutFinger);

    std::vector<std::string> args { "--capacitance", "--pitch", "0.8", "--margin", "2",
        "--finger-model", "floating" };
    args.insert(args.end(), c.commandLine.begin(), c.commandLine.end());
    args.push_back("file.pat");
    const auto parsed = ParseScanCommand(args);
    ASSERT_TRUE(std::holds_alternative<ScanCommand>(parsed));
    const ScanRequest& command = std::get<ScanCommand>(parsed).request;
    ASSERT_TRUE(request.field);
    EXPECT_EQ(*request.field, *command.field);
    if (!c.useLayoutFinger && !disabled) {
        EXPECT_EQ(request.fingerSize, command.fingerSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Fingers, DialogFingerTest,
    testing::Values(FingerCase { "layouts_finger", std::nullopt, "layoutFinger", true, {} },
        FingerCase { "round_stamp", std::nullopt, "roundFinger", false, { "--finger-size", "3" } },
        FingerCase { "stack_up_round_finger", 9.0, "layoutFinger", true, { "--finger-mm", "9" } }),
    [](const auto& test) { return std::string(test.param.name); });

// The dialog's line says which stack-up a field solve takes, follows an
// edit through its own "Stack-up…" button, and a saved stack-up that cannot
// be solved leaves the point charges only, saying why.
TEST_F(FieldScanWindowTest, TheDialogsSummaryFollowsTheStackUp)
{
    FieldSolveSetting setting { .stackUp = SmallBox(),
        .fingerModel = { FingerModel::Kind::Floating, 0.0 },
        .fingerDisc = FingerDisc { .diameterMm = 9.0, .centreMm = {} } };
    setting.stackUp.cover = { 2.0, 4.0 };
    ASSERT_EQ(SaveStackUp(setting), QString());
    StudyDialog dialog(window.get(), ScanShape::Line, PatternGrid);
    EXPECT_EQ(Summary(dialog).toStdString(),
        "0.5 mm cells; cover 2 mm εr 4, substrate 1.6 mm εr 4.4, floating round 9 mm finger, "
        "mesh level 1");
    bool useLayoutFinger = false;
    EXPECT_TRUE(dialog.Request(useLayoutFinger).field) << "a field solve by default";
    Choose(dialog, "pointCharges");
    EXPECT_FALSE(dialog.Request(useLayoutFinger).field);

    WhenModalOpens<QDialog>([](QDialog* stackUp) {
        stackUp->findChildren<QDoubleSpinBox*>().front()->setValue(1.25); // the pitch
        stackUp->accept();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("editStackUp"))->click();
    EXPECT_TRUE(Summary(dialog).startsWith(QStringLiteral("1.25 mm cells; cover 2 mm εr 4")))
        << Summary(dialog).toStdString();
    Choose(dialog, "fieldSolve");
    const ScanRequest request = dialog.Request(useLayoutFinger);
    ASSERT_TRUE(request.field);
    EXPECT_EQ(request.field->setting.stackUp.pitchMm, 1.25);
    EXPECT_EQ(LoadStackUp().stackUp.pitchMm, 1.25) << "saved as by Study > Stack-up…";

    AppSettings().setValue(QStringLiteral("stackUp/coverMm"), QStringLiteral("thick"));
    const StudyDialog refused(window.get(), ScanShape::Rectangle, PatternGrid);
    EXPECT_TRUE(Summary(refused).startsWith(QStringLiteral("The saved stack-up is refused: ")))
        << Summary(refused).toStdString();
    EXPECT_FALSE(refused.findChild<QRadioButton*>(QStringLiteral("fieldSolve"))->isEnabled());
    EXPECT_FALSE(refused.Request(useLayoutFinger).field);
}

// The choice of figures is kept for the next dialog, of this session or
// the next; a saved stack-up that cannot be solved still offers point
// charges only.
TEST_F(FieldScanWindowTest, TheDialogRemembersTheChoiceOfFigures)
{
    bool useLayoutFinger = false;
    {
        StudyDialog first(window.get(), ScanShape::Rectangle, PatternGrid);
        EXPECT_TRUE(first.Request(useLayoutFinger).field) << "a field solve at first";
        Choose(first, "pointCharges");
        ASSERT_EQ(first.RememberChoices(), QString());
    }
    {
        StudyDialog second(window.get(), ScanShape::Line, PatternGrid);
        EXPECT_FALSE(second.Request(useLayoutFinger).field);
        Choose(second, "fieldSolve");
        ASSERT_EQ(second.RememberChoices(), QString());
    }
    {
        const StudyDialog third(window.get(), ScanShape::Rectangle, PatternGrid);
        EXPECT_TRUE(third.Request(useLayoutFinger).field);
    }
    StudyDialog chosen(window.get(), ScanShape::Rectangle, PatternGrid);
    Choose(chosen, "fieldSolve");
    ASSERT_EQ(chosen.RememberChoices(), QString());
    AppSettings().setValue(QStringLiteral("stackUp/coverMm"), QStringLiteral("thick"));
    const StudyDialog refused(window.get(), ScanShape::Rectangle, PatternGrid);
    EXPECT_FALSE(refused.Request(useLayoutFinger).field);
}

// Save Map Picture of a field map writes what quorvane-calc scan
// --capacitance --png draws of the same rows, pixel for pixel.
TEST_F(FieldScanWindowTest, SaveMapPictureOfAFieldMapIsTheCommandLinesPicture)
{
    const WindowScanResult result
        = studies->Run(FieldRequest(ScanShape::Rectangle, FingerRow, 4), false);
    ASSERT_TRUE(result.plan && !result.rows.empty());
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("window.png"));
    SaveMapPicture(exported);
    const std::string drawn = dir.filePath(QStringLiteral("command_line.png")).toStdString();
    std::string error;
    ASSERT_TRUE(WriteStudyPicture(result.plan->header, result.rows, {}, drawn, error)) << error;
    const QImage picture(exported);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture == QImage(QString::fromStdString(drawn)));
}

// A linearity study with field solves: its plot window draws the command
// line's plot (the channels' ΔCm in fF below, errors at the stack-up's
// pitch), and View > Results gives its errors with the field solve's
// figures.
TEST_F(FieldScanWindowTest, AFieldLinearityStudyPlotsAndListsItsFigures)
{
    const WindowScanResult result
        = studies->Run(FieldRequest(ScanShape::Line, FingerRow, 3), false);
    ASSERT_TRUE(result.plan);
    ASSERT_EQ(result.rows.size(), 3u);
    auto* plot = static_cast<LinearityPlotWindow*>(studies->PlotWindow());
    ASSERT_NE(plot, nullptr);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("window.png"));
    std::string error;
    ASSERT_TRUE(plot->SavePicture(saved, error)) << error;
    const std::string drawn = dir.filePath(QStringLiteral("command_line.png")).toStdString();
    ASSERT_TRUE(WriteStudyPicture(result.plan->header, result.rows, {}, drawn, error)) << error;
    EXPECT_TRUE(QImage(saved) == QImage(QString::fromStdString(drawn)));

    const QStringList rows = ResultRows();
    EXPECT_TRUE(rows.contains(QStringLiteral(
        "   reported positions: the channels' centroid weighted by their |ΔCm| (fF)|||")))
        << rows.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& row) {
        return row.startsWith(QStringLiteral("max error|"))
            && row.endsWith(u"|mm (0.5 mm a cell)|");
    }));
}

} // namespace

namespace {

// The status bar's words on a field scan: the time to go at the pace of this
// run, the rows a resumed scan kept left out of it.
TEST(FieldScanProgressTextTest, SaysTheTimeToGoAtThisRunsPace)
{
    struct Case {
        StudyProgress progress;
        const char* text;
    };
    const QString base = QStringLiteral("the layout without the finger");
    for (const Case& c : {
             Case {
                 { 0, 0, base, 3.0, 0 }, "Field scan: the layout without the finger, 3 s elapsed" },
             Case { { 3, 12, {}, 25.0, 0 },
                 "Field scan: 3 of 12 positions, 25 s elapsed, about 1 min 15 s to go" },
             Case { { 8, 12, {}, 25.0, 3 },
                 "Field scan: 8 of 12 positions, 25 s elapsed, about 20 s to go" },
             Case { { 3, 12, {}, 1.0, 3 }, "Field scan: 3 of 12 positions, 1 s elapsed" },
             Case { { 12, 12, {}, 60.0, 0 }, "Field scan: 12 of 12 positions, 1 min 00 s elapsed" },
         })
        EXPECT_EQ(FieldScanProgressText(c.progress).toStdString(), c.text);
}

} // namespace
