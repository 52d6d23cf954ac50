/*
 * Builds and takes down the window each test works in, and supplies points, pattern files and
 * dialog answers. Set-up resets state that outlives a window, redirects message boxes, then makes
 * the window and its pointer; tear-down goes the other way.
 */
#include "main_window_fixture.h"

#include "app/form/pattern_save.h"
#include "app/shell/recent_files.h"
#include "app/studies/studies.h"
#include "modal_answer.h"

#include <QMessageBox>
#include <QTest>

void MainWindowTest::SetUp()
{
    Calculating = 0;
    EraseSelecting = 0;
    EraseAnchor = {};
    // Remove gives an empty string on success; any other text ends the set-up here.
    for (const QString& path : RecentFiles().Paths())
        ASSERT_EQ(RecentFiles().Remove(path), QString());
    oldMessageHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
    window = std::make_unique<MainWindow>(AddStudies);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pointer = std::make_unique<UserPointer>(window.get());
}

void MainWindowTest::TearDown()
{
    // The pointer was built on the window, so it goes first; the recording handler stays until the
    // window is gone.
    pointer.reset();
    window.reset();
    SetMessageBoxHandler(oldMessageHandler_);
}

QPoint MainWindowTest::CellPoint(int column, int row)
{
    // Cells are 10 pixels wide: cell (3, 4) has its centre at (35, 45) in the image.
    return Form().Image1->mapTo(window.get(), QPoint(10 * column + 5, 10 * row + 5));
}

QPoint MainWindowTest::BackgroundPoint()
{
    // Between the left-hand controls (they end at x = 105) and the drawing
    // area (from x = 112).
    return Form().mapTo(window.get(), QPoint(108, 500));
}

QString MainWindowTest::WritePattern(const QString& name, const PatternGridData& grid)
{
    const QString path = PathOf(name);
    EXPECT_FALSE(SavePatternFile(path, grid).has_value());
    return path;
}

void AnswerSaveChanges(int button)
{
    // Only arms a poll, so call this before the action that asks; it gives up after 500 tries 10
    // ms apart.
    WhenModalOpens<QMessageBox>([button](QMessageBox* box) {
        EXPECT_EQ(box->text(), QStringLiteral("Save changes to the pattern?"));
        box->button(static_cast<QMessageBox::StandardButton>(button))->click();
    });
}
