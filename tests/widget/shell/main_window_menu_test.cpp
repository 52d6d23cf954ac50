// The menus' shortcuts and their locking during a run, the status bar's
// cell under the pointer and its summary of the last run, and the room left
// for menus added later.
#include "app/shell/window_status.h"
#include "main_window_fixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace {

// Checks the main window's menus, layout and status bar on a live window, by reading the actions
// and labels it exposes. Runs are started with Button4, whose click returns when the run is over,
// so a look at the state during a run comes from a timer queued beforehand. The cell readout
// combines the pointer's position, the kind stored in PatternGrid and the pitch, while the run
// summary is built from the same figures the form's labels show. Several tests set cells directly
// in PatternGrid, which makes no undo step.
class MenuTest : public MainWindowTest { };

TEST_F(MenuTest, TheMenusCarryThePlatformsStandardShortcuts)
{
    const MainWindow::MenuActions& a = window->Actions();
    EXPECT_EQ(a.open->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
    EXPECT_EQ(a.save->shortcuts(), QKeySequence::keyBindings(QKeySequence::Save));
    // Some platforms define no standard key for Save As. The list is then empty and value() gives
    // Ctrl+Shift+S in its place.
    EXPECT_EQ(a.saveAs->shortcut(),
        QKeySequence::keyBindings(QKeySequence::SaveAs)
            .value(0, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    EXPECT_EQ(a.quit->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
    EXPECT_EQ(a.undo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    // The platform's redo keys first, then both common ones where it lacks them.
    const QList<QKeySequence> platformRedo = QKeySequence::keyBindings(QKeySequence::Redo);
    // Only the front of the list is compared, as more keys may follow the platform's own.
    EXPECT_EQ(a.redo->shortcuts().mid(0, platformRedo.size()), platformRedo);
    EXPECT_TRUE(a.redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_TRUE(a.redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_EQ(a.undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST_F(MenuTest, TheFormKeepsItsClientSizeBetweenTheBars)
{
    EXPECT_EQ(Form().size(), QSize(940, 666));
    EXPECT_EQ(Form().mapTo(window.get(), QPoint(0, 0)), QPoint(0, window->menuBar()->height()));
    EXPECT_EQ(window->width(), 940);
    // The bars take their heights from the style, so they are added to the form's fixed 666 and
    // not written as a number.
    EXPECT_EQ(window->height(), window->menuBar()->height() + 666 + window->statusBar()->height());
}

TEST_F(MenuTest, AnAddedMenuStandsBeforeHelp)
{
    const qsizetype before = window->menuBar()->actions().size();
    QMenu* added = window->AddMenu(QStringLiteral("&Added"));
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), before + 1);
    // Help stays last, so the new menu is second from the end. With three menus before, it would
    // stand at index 2 of four and Help at index 3.
    EXPECT_EQ(menus[menus.size() - 2], added->menuAction());
    EXPECT_EQ(menus.back()->text(), "&Help");
}

TEST_F(MenuTest, DuringARunFileMenuUndoRedoAndDropsAreLockedAndAfterItFreeAgain)
{
    // A run needs both a Cin and a Cdrv cell, or it is refused and nothing would be locked.
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    // Something to undo and something to redo.
    for (const int row : { 20, 21 }) {
        pointer->Press(Qt::LeftButton, CellPoint(10, row));
        pointer->Release(Qt::LeftButton, CellPoint(10, row));
    }
    // Two strokes and one undo leave a step on each side. Undo and redo are then both enabled
    // outside the run, so finding them disabled can only come from the lock.
    window->Actions().undo->trigger();
    QAction* study = window->AddMenu(QStringLiteral("Study"))->addAction(QStringLiteral("Scan"));
    // An action added from outside joins the lock only by this call; it is in the list below to
    // show that it is locked and freed with the window's own.
    window->LockDuringRun(study);

    const MainWindow::MenuActions& a = window->Actions();
    const QList<QAction*> locked
        = { a.open, a.save, a.saveAs, a.openRecent->menuAction(), a.undo, a.redo, study };
    QList<bool> enabledDuringRun;
    // Starts as true, and the list above starts empty, so the test fails if the timer never fires.
    bool dropAccepted = true;
    // Queued before the click, so that it fires when the run processes its events. Were it to fire
    // only after the run, the actions would read as enabled and the comparison below would fail.
    QTimer::singleShot(0, window.get(), [&] {
        for (QAction* action : locked)
            enabledDuringRun << action->isEnabled();
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(PathOf("x.pat")) });
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &enter);
        dropAccepted = enter.isAccepted();
    });
    Form().Button4->click();

    // Compares the length too: seven entries, each false.
    EXPECT_EQ(enabledDuringRun, QList<bool>(locked.size(), false));
    EXPECT_FALSE(dropAccepted);
    for (QAction* action : locked)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(a.exportPicture->isEnabled());
}

TEST_F(MenuTest, TheStatusBarDescribesTheCellUnderThePointer)
{
    PatternGrid.At(40, 12) = Cin;
    pointer->MoveTo(CellPoint(40, 12));
    // The position is the centre of the cell: (40 + 0.5) * 0.5 mm = 20.25 mm across and (12 + 0.5)
    // * 0.5 mm = 6.25 mm down.
    EXPECT_EQ(window->Status().CellText(), "x 20.25 mm, y 6.25 mm [column 40, row 12] · Cin");
    pointer->MoveTo(CellPoint(0, 63));
    EXPECT_EQ(window->Status().CellText(), "x 0.25 mm, y 31.75 mm [column 0, row 63] · Empty");
    pointer->MoveTo(BackgroundPoint());
    // Off the grid the text is emptied, so the last cell does not stay on show.
    EXPECT_EQ(window->Status().CellText(), "");
}

// Painting or erasing the cell under a pointer that does not move shows the
// cell's new kind at once.
TEST_F(MenuTest, TheCellReadoutFollowsPaintingWithoutAMove)
{
    pointer->MoveTo(CellPoint(30, 20));
    // At the default pitch, 0.5 mm.
    EXPECT_EQ(window->Status().CellText(), "x 15.25 mm, y 10.25 mm [column 30, row 20] · Empty");
    pointer->Press(Qt::LeftButton, CellPoint(30, 20));
    // Lets a queued update of the readout happen. The button is still held, so the new kind must
    // show before the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Status().CellText(), "x 15.25 mm, y 10.25 mm [column 30, row 20] · Cin");
    pointer->Release(Qt::LeftButton, CellPoint(30, 20));
    // The right button erases, which takes the cell back to Empty.
    pointer->Press(Qt::RightButton, CellPoint(30, 20));
    pointer->Release(Qt::RightButton, CellPoint(30, 20));
    QCoreApplication::processEvents();
    // At the default pitch, 0.5 mm.
    EXPECT_EQ(window->Status().CellText(), "x 15.25 mm, y 10.25 mm [column 30, row 20] · Empty");
}

TEST_F(MenuTest, DescribeCellNamesEveryKind)
{
    // The last two kinds have no name and must appear as their number, a negative one included.
    const struct {
        CellKind kind;
        const char* text;
    } cases[] = { { Empty, "Empty" }, { Cin, "Cin" }, { Cdrv, "Cdrv" }, { GND, "GND" },
        { Finger, "Finger" }, { 9, "value 9" }, { -3, "value -3" } };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeCell(79, 0, c.kind, 0.5),
            QStringLiteral("x 39.75 mm, y 0.25 mm [column 79, row 0] · %1").arg(c.text));
    // The position follows the pitch the studies solve at.
    EXPECT_EQ(DescribeCell(40, 32, Cin, 0.25), "x 10.125 mm, y 8.125 mm [column 40, row 32] · Cin");
    // The same cell at twice or half the pitch moves in proportion: 40.5 * 0.25 = 10.125 mm, and
    // 40.5 * 1.0 = 40.5 mm.
    EXPECT_EQ(DescribeCell(40, 32, Cin, 1.0), "x 40.5 mm, y 32.5 mm [column 40, row 32] · Cin");
}

TEST_F(MenuTest, TheStatusBarKeepsTheLastRunsFigures)
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    PatternGrid.At(42, 27) = Finger;
    Form().Button4->click();
    const QString summary = window->Status().RunText();
    // The captions are escaped because a character such as the decimal point has a meaning of its
    // own in a pattern. The time differs from run to run, so only its form is checked: digits, a
    // point and two decimals.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^Rate of change %1 · sensitivity %2 · drive coupling %3 in "
                       "\\d+\\.\\d\\d s$")
            .arg(QRegularExpression::escape(Form().Label17->Caption()),
                QRegularExpression::escape(Form().Label28->Caption()),
                QRegularExpression::escape(Form().Label29->Caption())))
                    .match(summary)
                    .hasMatch())
        << summary.toStdString();
    // Shown whole on the bar, beside the pointer's cell.
    int shown = 0;
    // Counts the labels that carry the summary, are visible and lie wholly inside the bar. One
    // that is cut off or hidden is not counted.
    for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
        shown += label->text() == summary && label->isVisible()
            && window->statusBar()->rect().contains(label->geometry());
    EXPECT_EQ(shown, 1);

    // A refused run says why; the figures of the earlier run are gone from
    // the labels but were readable until then.
    PatternGrid.At(44, 30) = Empty;
    Form().Button4->click();
    // Only Cdrv was removed, so one missing electrode is enough to refuse the run, and the reason
    // takes the place of the earlier summary.
    EXPECT_EQ(window->Status().RunText(), "Cin or Cdrv Not Found.");
}

} // namespace
