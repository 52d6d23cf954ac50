// The study dialogs' estimate of a scan's time before OK: for a field scan
// the last field solve's seconds (scaled to the chosen stack-up's grid) for
// the base layout and each round of positions on the workers quorvane-calc
// will run, for a point-charge scan the last Start Cal's processor time for
// each round on the threads; nothing estimated, and the line says what
// would give it, while nothing has been measured.

#include "app/studies/stack_up_settings.h"
#include "app/studies/study_dialog.h"
#include "scan_window_fixture.h"
#include "study/finger_stamp.h"
#include "study/scan_workers.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

StackUp SmallBox()
{
    StackUp stackUp;
    stackUp.marginMm = 2.0;
    return stackUp;
}

// A 10 × 10 button and a drive cell: the default rectangle, cells 28 to 41
// at step 2, holds 49 positions.
PatternGridData Button()
{
    PatternGridData layout;
    for (int c = 30; c <= 39; ++c)
        for (int r = 20; r <= 29; ++r)
            layout.At(c, r) = Cin;
    layout.At(45, 20) = Cdrv;
    return layout;
}

// What a position of the button's field scan takes on the saved stack-up.
double ButtonBytes()
{
    return ScanSolveBytes(LoadStackUp().stackUp, BaseLayout(Button()));
}

class StudyTimeTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        AppSettings().remove(QStringLiteral("stackUp"));
        ASSERT_EQ(SaveStackUp(SmallBox()), QString());
        ScanWindowTest::SetUp();
    }
    static QString Positions(const QDialog& dialog)
    {
        return dialog.findChild<QLabel*>(QStringLiteral("positions"))->text();
    }
    static void Choose(QDialog& dialog, const char* button)
    {
        dialog.findChild<QRadioButton*>(QLatin1String(button))->click();
    }
};

struct TimeCase {
    const char* name;
    bool pointCharges;
    std::optional<double> solveSeconds; // measured on gridShare of the button's grid
    double gridShare;
    std::optional<double> startCalSeconds; // its processor time
    int jobs;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogTimeTest : public StudyTimeTest, public testing::WithParamInterface<TimeCase> { };

TEST_P(DialogTimeTest, IsEachPositionsMeasuredTimeOverTheWorkers)
{
    const TimeCase& c = GetParam();
    MeasuredTimes times { .fieldSolve = {},
        .startCalProcessorSeconds = c.startCalSeconds,
        .jobs = c.jobs,
        .threads = c.jobs };
    if (c.solveSeconds)
        times.fieldSolve = MeasuredSolve { *c.solveSeconds, c.gridShare * ButtonBytes() };
    StudyDialog dialog(window.get(), ScanShape::Rectangle, Button(), times);
    if (c.pointCharges)
        Choose(dialog, "pointCharges");
    ASSERT_EQ(dialog.PositionCount(), 49);
    EXPECT_EQ(Positions(dialog), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Measurements, DialogTimeTest,
    testing::Values(
        // The base layout, then 49 positions of 4 s in 13 rounds of 4.
        TimeCase { "FieldSolve", false, 4.0, 1.0, 1.0, 4,
            "49 positions, a field solve each, about 56 s with 4 workers" },
        // 2 s on a grid of half the nodes is 4 s on this one.
        TimeCase { "FieldSolveOnASmallerGrid", false, 2.0, 0.5, std::nullopt, 4,
            "49 positions, a field solve each, about 56 s with 4 workers" },
        TimeCase { "OneWorker", false, 4.0, 1.0, std::nullopt, 1,
            "49 positions, a field solve each, about 3 min 20 s with 1 worker" },
        // No more workers than positions, as quorvane-calc starts them.
        TimeCase { "MoreJobsThanPositions", false, 4.0, 1.0, std::nullopt, 100,
            "49 positions, a field solve each, about 8 s with 49 workers" },
        // A Start Cal's time says nothing of a field solve's.
        TimeCase { "NoFieldSolveMeasured", false, std::nullopt, 1.0, 1.0, 4,
            "49 positions, a field solve each, with 4 workers; the time shows after a field "
            "solve of this layout (Start Cal with Study > Capacitance on)" },
        TimeCase { "PointCharges", true, 4.0, 1.0, 2.0, 4,
            "49 positions, about 28 s on 4 threads (a Start Cal's processor time each)" },
        TimeCase { "PointChargesOnOneThread", true, std::nullopt, 1.0, 2.0, 1,
            "49 positions, about 1 min 40 s on 1 thread (a Start Cal's processor time each)" },
        TimeCase { "ShortStartCal", true, std::nullopt, 1.0, 0.004, 4,
            "49 positions, under 1 s on 4 threads (a Start Cal's processor time each)" },
        TimeCase { "NoStartCalMeasured", true, 4.0, 1.0, std::nullopt, 4,
            "49 positions; the time shows after a Start Cal of this layout" }),
    [](const auto& test) { return std::string(test.param.name); });

// The estimate follows the count as the step, the finger and the figures
// change it, and the grid of another stack-up.
TEST_F(StudyTimeTest, TheEstimateFollowsTheSettings)
{
    const MeasuredTimes times { .fieldSolve = MeasuredSolve { 4.0, ButtonBytes() },
        .startCalProcessorSeconds = 1.0,
        .jobs = 4,
        .threads = 4 };
    StudyDialog dialog(window.get(), ScanShape::Rectangle, Button(), times);
    EXPECT_EQ(Positions(dialog),
        QStringLiteral("49 positions, a field solve each, about 56 s with 4 workers"));
    dialog.findChild<QSpinBox*>(QStringLiteral("step"))->setValue(3); // 28, 31 ... 40
    EXPECT_EQ(Positions(dialog),
        QStringLiteral("25 positions, a field solve each, about 32 s with 4 workers"));
    dialog.findChild<QSpinBox*>(QStringLiteral("fingerSize"))->setValue(8); // 26, 29 ... 41
    EXPECT_EQ(Positions(dialog),
        QStringLiteral("36 positions, a field solve each, about 40 s with 4 workers"));
    Choose(dialog, "pointCharges");
    EXPECT_EQ(Positions(dialog),
        QStringLiteral(
            "36 positions, about 10 s on 4 threads (a Start Cal's processor time each)"));
    Choose(dialog, "fieldSolve");

    // A pitch of 2 mm instead of 1 mm: the same cells on a larger grid of
    // other nodes, the measured rate per node kept.
    WhenModalOpens<QDialog>([](QDialog* edit) {
        edit->findChildren<QDoubleSpinBox*>().front()->setValue(2.0); // the pitch
        edit->accept();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("editStackUp"))->click();
    const double bytes = ScanSolveBytes(LoadStackUp().stackUp, BaseLayout(Button()));
    ASSERT_NE(bytes, times.fieldSolve->bytes) << "another grid";
    // The base layout and 9 rounds of 4.
    const double seconds = 4.0 * bytes / times.fieldSolve->bytes * (1 + 9);
    EXPECT_EQ(Positions(dialog),
        QStringLiteral("36 positions, a field solve each, %1 with 4 workers")
            .arg(QString::fromStdString(AboutDurationText(seconds))));
}

// The window's own measurements reach the dialogs: the last Start Cal's
// time for point charges, the field solve's after a Start Cal with
// Capacitance on; neither once another layout is loaded.
TEST_F(StudyTimeTest, TheDialogsTakeTheWindowsLastStartCalAndFieldSolve)
{
    PatternGrid = Button();
    const auto positionsLine = [this](bool pointCharges) {
        QString text;
        WhenModalOpens<QDialog>([&text, pointCharges](QDialog* dialog) {
            if (pointCharges)
                Choose(*dialog, "pointCharges");
            text = Positions(*dialog);
            dialog->reject();
        });
        Action(QStringLiteral("&Finger Scan…"))->trigger();
        return text;
    };
    const auto matches = [](const QString& text, const char* pattern) {
        return QRegularExpression(QLatin1String(pattern)).match(text).hasMatch();
    };
    const char* noFieldTime = "^\\d+ positions, a field solve each, with \\d+ workers?; the time "
                              "shows after a field solve of this layout";
    const char* noStartCalTime
        = "^\\d+ positions; the time shows after a Start Cal of this layout$";
    const char* fieldTime
        = "^\\d+ positions, a field solve each, (about [0-9a-z ]+|under 1 s) with \\d+ workers?$";
    const char* startCalTime
        = "^\\d+ positions, (about [0-9a-z ]+|under 1 s) on \\d+ threads? \\(a Start Cal's "
          "processor time each\\)$";
    EXPECT_TRUE(matches(positionsLine(false), noFieldTime)) << positionsLine(false).toStdString();
    EXPECT_TRUE(matches(positionsLine(true), noStartCalTime)) << positionsLine(true).toStdString();

    TForm1& form = window->Form();
    form.Button4->click(); // Start Cal: the point charges alone
    EXPECT_TRUE(matches(positionsLine(true), startCalTime)) << positionsLine(true).toStdString();
    EXPECT_TRUE(matches(positionsLine(false), noFieldTime)) << positionsLine(false).toStdString();

    Action(QStringLiteral("Capacitance"))->setChecked(true);
    form.Button4->click();
    while (!form.Button4->isEnabled()) // the field solve, in its worker
        QTest::qWait(20);
    EXPECT_TRUE(matches(positionsLine(false), fieldTime)) << positionsLine(false).toStdString();

    ASSERT_TRUE(form.LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
    EXPECT_TRUE(matches(positionsLine(false), noFieldTime)) << positionsLine(false).toStdString();
    EXPECT_TRUE(matches(positionsLine(true), noStartCalTime)) << positionsLine(true).toStdString();
}

} // namespace
