/*
 * Resets the shared run and erase state, then shows a new form whose message and exception boxes
 * are appended to the fixture's lists until teardown puts the earlier handlers back.
 */
#include "form_fixture.h"

#include <QTest>

void FormTest::SetUp()
{
    Calculating = 0;
    EraseSelecting = 0;
    EraseAnchor = {};
    // Left-overs of an earlier test must not pass for the constructor's work.
    PatternGrid.cells.fill(7);
    oldMessageHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
    oldExceptionHandler_ = SetExceptionBoxHandler([this](const QString& t) { exceptions << t; });
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void FormTest::TearDown()
{
    // The form goes while the recording handlers are still set.
    form.reset();
    SetMessageBoxHandler(oldMessageHandler_);
    SetExceptionBoxHandler(oldExceptionHandler_);
}
