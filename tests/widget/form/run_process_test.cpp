// How a calculation ends the process: a close request during a run takes
// effect only when the run is over, and a failed allocation of the charge
// model shows "Memory Error" and ends with status -1. In a binary of its own
// because the application stays marked as ending afterwards.
#include "app/form/interaction_state.h"
#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "calc/charge_model.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

void SmallLayout()
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
}

TEST(RunProcess, MemoryErrorShowsItsMessageThenEndsWithStatusMinusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetMessageBoxHandler(
                [](const QString& text) { std::fprintf(stderr, "box: %s\n", qPrintable(text)); });
            TForm1 form;
            SmallLayout();
            const ChargeModelAllocationFailure failing;
            form.Button4->click();
        },
        testing::ExitedWithCode(255), "box: Memory Error");
}

TEST(RunProcess, CloseDuringARunTakesEffectWhenTheRunHasEnded)
{
    SetMessageBoxHandler([](const QString&) {});
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    SmallLayout();

    bool closeSent = false;
    bool visibleWhenRunEnded = false;
    QString rateOfChange;
    auto* watcher = new QTimer(&form);
    watcher->setInterval(0);
    QObject::connect(watcher, &QTimer::timeout, &form, [&] {
        if (Calculating && form.Button5->text() == "Skip Cal" && !closeSent) {
            closeSent = true;
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        }
    });
    QTimer::singleShot(0, &form, [&] {
        watcher->start();
        form.Button4->click();
        watcher->stop();
        visibleWhenRunEnded = form.isVisible();
        rateOfChange = form.Label17->Caption();
    });
    const int code = QApplication::exec();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(closeSent);
    EXPECT_TRUE(visibleWhenRunEnded);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(rateOfChange, "0.00%"); // the run went on to its figures
    EXPECT_EQ(Calculating, 0);
}

} // namespace
