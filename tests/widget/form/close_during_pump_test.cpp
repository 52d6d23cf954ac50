// Closing the window while a handler pumps messages: the handler runs to its
// end, then the application ends. In a binary of its own because the
// application stays marked as ending afterwards.
#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "toolkit/application.h"

#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(CloseDuringPump, TakesEffectOnlyWhenTheRepaintHasEnded)
{
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    PatternGrid.At(5, 63) = Cin; // drawn by the last visible row of the repaint

    bool visibleWhenHandlerEnded = false;
    TColor lastRowColour;
    QTimer::singleShot(0, &form, [&] {
        // The close request arrives while "Clear EF" repaints.
        QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        form.Button5->click();
        visibleWhenHandlerEnded = form.isVisible();
        lastRowColour = form.Image1->GetCanvas().Pixel(55, 635);
    });
    const int code = QApplication::exec();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(visibleWhenHandlerEnded);
    EXPECT_EQ(lastRowColour, clBlue);
}

TEST(CloseOutsideAPump, ClosesAtOnce)
{
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}
