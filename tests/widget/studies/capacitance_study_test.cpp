// The field solve in the window: its menu entries, the solve after the
// point-charge passes under the run's locking, "Skip Cal", the status bar's
// summary, saved stack-up values that cannot be solved, and View > Field
// Cross-Section after a solve.
#include "app/form/interaction_state.h"
#include "app/shell/app_settings.h"
#include "app/shell/main_window.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/field_section_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/studies.h"
#include "app/studies/view_menu.h"
#include "blocked_settings.h"
#include "modal_answer.h"
#include "study_action.h"
#include "toolkit/message_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class CapacitanceStudyTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calculating = 0;
        oldHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
        // A small box keeps the solves quick; saved as the stack-up alone,
        // without a finger, as settings saved before the finger was part of
        // them.
        AppSettings().remove(QStringLiteral("stackUp"));
        StackUp stackUp;
        stackUp.marginMm = 2.0;
        ASSERT_EQ(SaveStackUp(stackUp), QString());
        window = std::make_unique<MainWindow>(AddStudies);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        PatternGrid.cells.fill(Empty);
        // Drive and sense side by side, the finger on the cover above both.
        for (int row = 20; row < 30; ++row) {
            PatternGrid.At(30, row) = Cdrv;
            PatternGrid.At(32, row) = Cin;
            PatternGrid.At(31, row) = Finger;
        }
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxHandler(oldHandler_);
    }

    QAction* Action(const QString& text) const { return ::StudyAction(*window, text); }

    // The study's label: the status bar's label that is neither the cell's
    // nor the run's text.
    QString StatusText() const
    {
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Cm "))
                || label->text().startsWith(QStringLiteral("Capacitance")))
                return label->text();
        return {};
    }

    // Waits for the worker without a time limit of its own (ctest has one).
    void WaitForSolve() const
    {
        while (!window->Form().Button4->isEnabled())
            QTest::qWait(20);
    }

    std::unique_ptr<MainWindow> window;
    QStringList messages;

private:
    BoxHandler oldHandler_;
};

TEST_F(CapacitanceStudyTest, MenuOffersCapacitanceOffAtStartAndStackUp)
{
    QAction* capacitance = Action(QStringLiteral("Capacitance"));
    ASSERT_NE(capacitance, nullptr);
    EXPECT_TRUE(capacitance->isCheckable());
    EXPECT_FALSE(capacitance->isChecked());
    EXPECT_NE(Action(QStringLiteral("Stack-up…")), nullptr);
    // Off: Start Cal is the point-charge run and nothing more.
    window->Form().Button4->click();
    EXPECT_TRUE(window->Form().Button4->isEnabled());
    EXPECT_EQ(StatusText(), QString());
}

TEST_F(CapacitanceStudyTest, StartCalSolvesUnderTheRunsLockingAndShowsTheChange)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    form.Button4->click();
    // The passes are over; the solve holds the run's locks.
    EXPECT_FALSE(form.Button4->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_FALSE(Action(QStringLiteral("Stack-up…"))->isEnabled());
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Skip Cal"));
    EXPECT_EQ(Calculating, 1);
    WaitForSolve();
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
    EXPECT_EQ(Calculating, 0);
    EXPECT_TRUE(Action(QStringLiteral("Stack-up…"))->isEnabled());
    const QString text = StatusText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cm "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" pF ± "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" (ΔC −"))) << text.toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CapacitanceStudyTest, SkipCalStopsTheSolve)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    form.Button4->click();
    form.Button5->click(); // "Skip Cal"
    WaitForSolve();
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: skipped"));
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
}

// While it solves, the status bar says which solve of how many runs, the
// iterations of the last one and the time since the solve started; "Skip
// Cal" between two solves stops it there.
TEST_F(CapacitanceStudyTest, StatusShowsTheSolvesAsTheyGoAndSkipCalStopsBetweenThem)
{
    const QRegularExpression progress(
        QStringLiteral("^Capacitance: solve ([1-9]) of 8(, the last took [1-9][0-9]* iterations)?, "
                       "[0-9]+ s elapsed$"));
    // Level 2: solves of tens of milliseconds, longer than the pauses a busy
    // machine gives the window's thread, so that two of them show.
    StackUp finer;
    finer.marginMm = 2.0;
    finer.refinement = 2;
    ASSERT_EQ(SaveStackUp(finer), QString());
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    QList<int> solves;
    int skippedAt = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QRegularExpressionMatch match = progress.match(StatusText());
        if (!match.hasMatch())
            return;
        const int solve = match.captured(1).toInt();
        if (solves.isEmpty() || solves.back() != solve)
            solves << solve;
        if (solve >= 3 && skippedAt == 0) {
            skippedAt = solve;
            form.Button5->click();
        }
    });
    watcher.start(1);
    form.Button4->click();
    WaitForSolve();
    watcher.stop();
    // Reports that come faster than the window takes them are merged: not
    // every solve need show, but they show in turn.
    ASSERT_GE(solves.size(), 2) << StatusText().toStdString();
    EXPECT_TRUE(std::is_sorted(solves.begin(), solves.end()));
    // The solve under way ends; the next may show before the end does.
    ASSERT_NE(skippedAt, 0);
    EXPECT_LE(solves.back(), skippedAt + 1);
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: skipped"));
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
}

// "Skip Cal" pressed while the lines are traced skips the whole run: no
// solve starts after the passes.
TEST_F(CapacitanceStudyTest, SkipCalDuringTheTracingSolvesNothing)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    bool skippedWhileTracing = false;
    QTimer::singleShot(0, &form, [&] {
        skippedWhileTracing = Calculating != 0;
        form.Button5->click(); // "Skip Cal"
    });
    form.Button4->click();
    ASSERT_TRUE(skippedWhileTracing);
    EXPECT_TRUE(form.Button4->isEnabled());
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: skipped"));
    // The next run solves again.
    form.Button4->click();
    WaitForSolve();
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("Cm "))) << StatusText().toStdString();
}

// The keyboard focus is never on "Skip Cal" while the solve runs (a Space
// would stop it) nor on "Clear EF" after it (a Space would wipe the lines).
TEST_F(CapacitanceStudyTest, FocusStaysOffSkipCalDuringAndAfterTheSolve)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    form.Button4->setFocus();
    QTest::keyClick(form.Button4, Qt::Key_Return);
    ASSERT_FALSE(form.Button4->isEnabled()) << "the solve runs";
    EXPECT_NE(form.focusWidget(), nullptr);
    EXPECT_NE(form.focusWidget(), form.Button5);
    WaitForSolve();
    EXPECT_NE(form.focusWidget(), nullptr);
    EXPECT_NE(form.focusWidget(), form.Button5);
}

// Closing the window during the solve stops the solve and asks about the
// unsaved changes once, after it has stopped.
TEST_F(CapacitanceStudyTest, CloseDuringTheSolveStopsItAndAsksOnce)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    OpenStep paint("Paint");
    form.Edits.Set(paint, 1, 1, GND);
    form.Edits.Finish(paint);
    ASSERT_FALSE(window->UndoStack().isClean());
    const EveryQuestionAnswered answers(QMessageBox::Discard);
    form.Button4->click();
    ASSERT_FALSE(form.Button4->isEnabled()) << "the solve runs";
    window->close();
    EXPECT_EQ(answers.Asked(), 0) << "asked while the solve still ran";
    WaitForSolve();
    for (int wait = 0; wait < 100 && window->isVisible(); ++wait)
        QTest::qWait(20);
    EXPECT_EQ(answers.Asked(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: skipped"));
}

// The open Field Cross-Section window, if any.
FieldSectionWindow* ShownSection()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* shown = dynamic_cast<FieldSectionWindow*>(widget); shown && shown->isVisible())
            return shown;
    return nullptr;
}

// View > Field Cross-Section, after Edit, offers the run's field once it is
// solved: the sections the command line draws from the same solve, the
// field along the finger's axis without and with it, in a window of its
// own; another layout makes it the previous layout's and takes the entry
// away.
TEST_F(CapacitanceStudyTest, FieldCrossSectionShowsTheRunsFieldUntilAnotherLayout)
{
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions())
        menus << menu->text();
    ASSERT_GE(menus.size(), 4);
    EXPECT_EQ(menus.mid(0, 4),
        (QStringList { QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
            QStringLiteral("&Study") }));
    QAction* section = nullptr;
    for (QAction* action : ViewMenu(*window)->actions())
        if (action->text() == QStringLiteral("Field Cross-Section"))
            section = action;
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->isEnabled());

    Action(QStringLiteral("Capacitance"))->setChecked(true);
    const PatternGridData pattern = window->Form().Pattern();
    window->Form().Button4->click();
    EXPECT_FALSE(section->isEnabled());
    WaitForSolve();
    ASSERT_TRUE(section->isEnabled());
    section->trigger();
    FieldSectionWindow* shown = ShownSection();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->windowTitle().startsWith(QStringLiteral("Field Cross-Section")));

    // The same solve as the command line's, on the same stack-up.
    CapacitanceRequest request = FieldSolveRequest(LoadStackUp(), {});
    request.keepField = true;
    const auto figures = SolveCapacitance(pattern, request);
    ASSERT_TRUE(figures && figures->field);
    const FieldSections expected = MakeFieldSections(
        *figures->field, DefaultSectionLine(pattern, request.setting), request.setting, "");
    const FieldSections& sections = shown->Sections();
    EXPECT_EQ(sections.untouched.line, expected.untouched.line);
    EXPECT_EQ(sections.untouched.potential, expected.untouched.potential);
    ASSERT_TRUE(sections.touched && expected.touched);
    EXPECT_EQ(sections.touched->potential, expected.touched->potential);
    EXPECT_EQ(sections.touched->fieldLines.size(), expected.touched->fieldLines.size());

    ASSERT_TRUE(
        window->Form().LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat")));
    EXPECT_FALSE(section->isEnabled());
    EXPECT_TRUE(shown->MarkedAsPreviousLayout());
    EXPECT_TRUE(shown->windowTitle().endsWith(QStringLiteral("(previous layout)")));
}

TEST_F(CapacitanceStudyTest, LayoutWithoutSenseOrDriveIsNotSolved)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    PatternGrid.cells.fill(Empty);
    window->Form().Button4->click();
    EXPECT_TRUE(window->Form().Button4->isEnabled());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Cin or Cdrv Not Found.") });
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: needs Cin and Cdrv"));
}

struct SavedValue {
    const char* key;
    const char* text;
};

struct BadSavedStackUp {
    const char* name;
    std::vector<SavedValue> saved; // written over the fixture's stack-up
    const char* problem;
};

void PrintTo(const BadSavedStackUp& c, std::ostream* out)
{
    *out << c.name;
}

class BadSavedStackUpTest : public CapacitanceStudyTest,
                            public testing::WithParamInterface<BadSavedStackUp> {
protected:
    void SetUp() override
    {
        CapacitanceStudyTest::SetUp();
        // As a hand edit of the settings file leaves them: text.
        QSettings settings = AppSettings();
        for (const SavedValue& value : GetParam().saved)
            settings.setValue(QLatin1String(value.key), QLatin1String(value.text));
    }
};

// The saved values are refused with the reason, the defaults offered in
// their place, and Start Cal solves nothing.
TEST_P(BadSavedStackUpTest, IsNamedAndNothingIsSolved)
{
    // The whole sentence: memory is judged with a layout, when a solve starts.
    const QString problem = QString::fromUtf8(GetParam().problem);
    const SavedStackUp saved = LoadStackUp();
    EXPECT_TRUE(saved.problem.startsWith(problem)) << saved.problem.toStdString();
    EXPECT_EQ(saved.stackUp.pitchMm, StackUp {}.pitchMm);
    EXPECT_EQ(saved.stackUp.marginMm, StackUp {}.marginMm);
    EXPECT_EQ(saved.stackUp.refinement, StackUp {}.refinement);

    Action(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    form.Button4->click();
    EXPECT_TRUE(form.Button4->isEnabled());
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
    EXPECT_EQ(StatusText(),
        QStringLiteral("Capacitance: not solved: ") + saved.problem
            + QStringLiteral(" (Study > Stack-up…)"));
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, BadSavedStackUpTest,
    testing::Values(BadSavedStackUp { "negative_pitch", { { "stackUp/pitchMm", "-1" } },
                        "The pitch must be a positive number of millimetres, not -1." },
        BadSavedStackUp { "zero_cover", { { "stackUp/coverMm", "0" } },
            "The cover thickness must be a positive number of millimetres, not 0." },
        BadSavedStackUp { "nan_margin", { { "stackUp/marginMm", "nan" } },
            "The margin must be a number of millimetres, not nan." },
        BadSavedStackUp { "infinite_permittivity", { { "stackUp/coverEr", "inf" } },
            "The cover relative permittivity must be at most 1e6, not inf." },
        BadSavedStackUp { "words", { { "stackUp/substrateMm", "thin" } },
            "The saved substrate thickness is not a number: \"thin\"." },
        BadSavedStackUp { "fractional_refinement", { { "stackUp/refinement", "2.5" } },
            "The refinement must be 1, 2, 3 or 4, not 2.5." },
        BadSavedStackUp { "huge_refinement", { { "stackUp/refinement", "1e300" } },
            "The refinement must be 1, 2, 3 or 4, not 1e+300." },
        BadSavedStackUp { "nan_refinement", { { "stackUp/refinement", "nan" } },
            "The refinement must be 1, 2, 3 or 4, not nan." },
        BadSavedStackUp { "unknown_finger_model", { { "stackUp/fingerModel", "wet" } },
            "The saved finger model is refused: the finger model must be grounded, floating or "
            "body:PF, not \"wet\"." },
        BadSavedStackUp { "negative_body", { { "stackUp/fingerModel", "body:-1" } },
            "The saved finger model is refused: the body's capacitance must be 0 pF or more, not "
            "\"body:-1\"." },
        BadSavedStackUp { "negative_round_finger", { { "stackUp/fingerMm", "-2" } },
            "The saved finger is refused: the round finger's diameter must be above 0 mm, not "
            "-2." },
        BadSavedStackUp { "words_for_round_finger", { { "stackUp/fingerMm", "wide" } },
            "The saved round finger's diameter is not a number: \"wide\"." }),
    [](const auto& test) { return std::string(test.param.name); });

// Settings saved before the finger was part of them solve with the layout's
// grounded Finger cells; the dialog sets a finger model and a round finger,
// which are kept and which the next solve uses and names.
TEST_F(CapacitanceStudyTest, StackUpDialogSetsTheFingerTheSolveUses)
{
    const SavedStackUp before = LoadStackUp();
    EXPECT_TRUE(before.problem.isEmpty()) << before.problem.toStdString();
    EXPECT_EQ(before.fingerModel, FingerModel {});
    EXPECT_FALSE(before.fingerDisc);

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* model = dialog->findChild<QComboBox*>();
        ASSERT_NE(model, nullptr);
        const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
        QDoubleSpinBox *body = nullptr, *round = nullptr;
        for (QDoubleSpinBox* box : boxes) {
            if (box->suffix() == QStringLiteral(" pF"))
                body = box;
            if (box->specialValueText() == QStringLiteral("the layout's Finger cells"))
                round = box;
        }
        ASSERT_TRUE(body && round);
        EXPECT_FALSE(body->isEnabled()) << "a grounded finger has no body";
        EXPECT_EQ(round->text(), QStringLiteral("the layout's Finger cells"));
        model->setCurrentIndex(2);
        EXPECT_TRUE(body->isEnabled());
        body->setValue(150.0);
        round->setValue(3.0);
        dialog->accept();
    });
    Action(QStringLiteral("Stack-up…"))->trigger();
    const SavedStackUp saved = LoadStackUp();
    EXPECT_TRUE(saved.problem.isEmpty()) << saved.problem.toStdString();
    EXPECT_EQ(saved.fingerModel, (FingerModel { FingerModel::Kind::Body, 150.0 }));
    EXPECT_EQ(saved.fingerDisc, (FingerDisc { 3.0, std::nullopt }));
    EXPECT_EQ(saved.stackUp.marginMm, 2.0) << "the stack-up kept";

    Action(QStringLiteral("Capacitance"))->setChecked(true);
    window->Form().Button4->click();
    WaitForSolve();
    const QString text = StatusText();
    EXPECT_TRUE(text.contains(QStringLiteral("; finger on a body of 150 pF, round 3 mm)")))
        << text.toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

// Values whose file could not be written are said so; they hold for the
// session (QSettings keeps them), which the next solve shows.
TEST_F(CapacitanceStudyTest, StackUpDialogSaysWhenTheValuesCouldNotBeWritten)
{
    const SavedStackUp before = LoadStackUp();
    auto blocked = std::make_unique<BlockedSettings>();
    ASSERT_TRUE(blocked->Blocks());
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChildren<QDoubleSpinBox*>().front()->setValue(0.75);
        dialog->accept();
    });
    Action(QStringLiteral("Stack-up…"))->trigger();
    EXPECT_EQ(messages,
        QStringList { QStringLiteral("The settings could not be written to %1. The values are "
                                     "used until Quorvane closes.")
                          .arg(QDir::toNativeSeparators(blocked->Path())) });
    EXPECT_EQ(LoadStackUp().stackUp.pitchMm, 0.75);
    // Once the file can be written again, so can the values.
    blocked.reset();
    EXPECT_EQ(SaveStackUp(before), QString());
}

TEST_F(CapacitanceStudyTest, StackUpDialogSaysWhyTheSavedValuesWereNotUsed)
{
    AppSettings().setValue(QStringLiteral("stackUp/pitchMm"), QStringLiteral("-1"));
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shown << label->text();
        dialog->reject();
    });
    Action(QStringLiteral("Stack-up…"))->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("The saved values were not used: The pitch must be "
                                              "a positive number of millimetres, not -1.")))
        << shown.join(QLatin1Char('|')).toStdString();
}

// What the dialog's boxes cannot show as saved is said as it opens: a value
// with more decimals than a box keeps is named, saved and shown, and OK
// pressed untouched saves what was shown; a value beyond the bounds is not
// used, with the bound. Nothing is rewritten without a word.
TEST_F(CapacitanceStudyTest, StackUpDialogSaysWhatItCannotShowAsSaved)
{
    struct Case {
        SavedValue saved;
        const char* said; // below the boxes as the dialog opens
        const char* savedAfterOk; // the key's value after OK, as text
    };
    const Case cases[] = {
        { { "stackUp/pitchMm", "0.0015" },
            "Shown otherwise than saved: pitch 0.0015 mm as 0.002 mm. OK saves the values as "
            "shown.",
            "0.002" },
        { { "stackUp/coverEr", "3.14159" },
            "Shown otherwise than saved: cover εr 3.14159 as 3.142. OK saves the values as shown.",
            "3.142" },
        { { "stackUp/fingerModel", "body:0.0001" },
            "Shown otherwise than saved: finger body:0.0001 as body:0. OK saves the values as "
            "shown.",
            "body:0" },
        { { "stackUp/pitchMm", "0.0004" },
            "The saved values were not used: The pitch must be at least 0.001 mm (1 µm), not "
            "4e-04.",
            "0.5" },
        { { "stackUp/fingerMm", "0.0004" },
            "The saved values were not used: The saved finger is refused: the round finger's "
            "diameter must be at least 0.001 mm (1 µm), not 4e-04.",
            "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.key);
        AppSettings().remove(QStringLiteral("stackUp"));
        AppSettings().setValue(QLatin1String(c.saved.key), QLatin1String(c.saved.text));
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->wordWrap())
                    shown << label->text();
            dialog->accept();
        });
        Action(QStringLiteral("Stack-up…"))->trigger();
        EXPECT_EQ(shown, QStringList { QString::fromUtf8(c.said) });
        EXPECT_EQ(AppSettings().value(QLatin1String(c.saved.key)).toString(),
            QString::fromUtf8(c.savedAfterOk));
        EXPECT_TRUE(LoadStackUp().problem.isEmpty()) << LoadStackUp().problem.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A dialog on values it shows as saved says nothing below them.
TEST_F(CapacitanceStudyTest, StackUpDialogOnItsOwnValuesSaysNothing)
{
    FieldSolveSetting setting;
    setting.stackUp.pitchMm = 0.25;
    setting.fingerModel = { FingerModel::Kind::Body, 150.0 };
    setting.fingerDisc = FingerDisc { 8.5, std::nullopt };
    ASSERT_EQ(SaveStackUp(setting), QString());
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->wordWrap())
                shown << label->text();
        dialog->accept();
    });
    Action(QStringLiteral("Stack-up…"))->trigger();
    EXPECT_EQ(shown, QStringList {});
    const SavedStackUp saved = LoadStackUp();
    EXPECT_EQ(saved.stackUp.pitchMm, 0.25);
    EXPECT_EQ(saved.fingerModel, setting.fingerModel);
    EXPECT_EQ(saved.fingerDisc, setting.fingerDisc);
}

} // namespace
