// The field solve in the window: its menu entries, the solve after the
// point-charge passes under the run's locking, "Skip Cal", and the status
// bar's summary.
#include "app/capacitance_study.h"
#include "app/interaction_state.h"
#include "app/main_window.h"
#include "app/stack_up_settings.h"
#include "app/study_menu.h"
#include "toolkit/message_box.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CapacitanceStudyTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calculating = 0;
        oldHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
        // A small box keeps the solves quick.
        StackUp stackUp;
        stackUp.marginMm = 2.0;
        SaveStackUp(stackUp);
        window = std::make_unique<MainWindow>();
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

    QAction* Action(const QString& text) const
    {
        for (QAction* action : StudyMenu(*window)->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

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
    EXPECT_TRUE(text.contains(QStringLiteral(" pF (ΔC −"))) << text.toStdString();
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

TEST_F(CapacitanceStudyTest, LayoutWithoutSenseOrDriveIsNotSolved)
{
    Action(QStringLiteral("Capacitance"))->setChecked(true);
    PatternGrid.cells.fill(Empty);
    window->Form().Button4->click();
    EXPECT_TRUE(window->Form().Button4->isEnabled());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Cin or Cdrv Not Found.") });
    EXPECT_EQ(StatusText(), QStringLiteral("Capacitance: needs Cin and Cdrv"));
}

} // namespace
