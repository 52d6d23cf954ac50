// The main window's file side: the clean state after save and load, the
// unsaved-changes question on close and before a load, recent files, and
// opening a dropped pattern file.
#include "app/shell/recent_files.h"
#include "blocked_settings.h"
#include "main_window_fixture.h"
#include "modal_answer.h"
#include "pattern/drawing.h"
#include "pattern/pattern_file.h"
#include "toolkit/application.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <ostream>
#include <string>

namespace {

// Drives a real main window through its menu actions, dialogs, buttons and drops, then compares
// the global PatternGrid, the undo stack, the window title and the files on disk. Tests write a
// pattern file, open it, and paint a cell through the pointer so that the edit goes onto the undo
// stack. Dialogs block the call that opens them, so the code that answers one is set up before the
// action that triggers it. PatternGrid is shared with the window, and a test that needs an earlier
// layout copies it first.
PatternGridData OneCell(int column, int row, CellKind kind)
{
    PatternGridData grid;
    grid.At(column, row) = kind;
    return grid;
}

// Reads the file back with the pattern loader, so tests compare layouts and not bytes. A failed
// load is recorded without stopping the test, and the grid is then returned as the loader left it.
PatternGridData FileContents(const QString& path)
{
    PatternGridData grid;
    EXPECT_TRUE(LoadPatternFile(QFile::encodeName(path).toStdString(), grid));
    return grid;
}

class FileTest : public MainWindowTest {
protected:
    // Press and release on one cell make a single undo step, which the tests rely on when they
    // count undos. With the left button the cell becomes Cin. Writing to PatternGrid directly
    // would change the layout without marking the stack as modified.
    void Paint(int column, int row)
    {
        pointer->Press(Qt::LeftButton, CellPoint(column, row));
        pointer->Release(Qt::LeftButton, CellPoint(column, row));
    }
};

TEST_F(FileTest, SaveAndLoadMarkTheStackCleanAndTheTitleShowsTheFileAndItsMark)
{
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3");
    const QString path = WritePattern("ring.pat", OneCell(3, 3, GND));
    ASSERT_TRUE(window->OpenFile(path));
    EXPECT_TRUE(window->UndoStack().isClean());
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3 — ring.pat");

    Paint(4, 4);
    EXPECT_FALSE(window->UndoStack().isClean());
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3 — ring.pat *");

    // Save goes to the current file without a dialog.
    window->Actions().save->trigger();
    EXPECT_TRUE(window->UndoStack().isClean());
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3 — ring.pat");
    // The file must hold the painted cell too, so a save that only cleared the mark would fail
    // here.
    EXPECT_EQ(FileContents(path), PatternGrid);

    // Undoing past the save is a change again; redoing back is clean.
    window->Actions().undo->trigger();
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3 — ring.pat *");
    window->Actions().redo->trigger();
    EXPECT_TRUE(window->UndoStack().isClean());
}

// A load is undone like any step: the file name and the modified mark follow
// the layout back and forth, so Save never writes one file's layout over
// another, and the lines traced for the other layout are wiped.
TEST_F(FileTest, UndoAndRedoOfALoadCarryTheFileNameWithTheLayout)
{
    const QString first = WritePattern("first.pat", OneCell(3, 3, GND));
    const PatternGridData second = OneCell(5, 5, Cin);
    const QString secondPath = WritePattern("second.pat", second);
    ASSERT_TRUE(window->OpenFile(first));
    Paint(4, 4);
    window->Actions().save->trigger();
    // A copy, because the next load overwrites PatternGrid.
    const PatternGridData firstSaved = PatternGrid;
    ASSERT_TRUE(window->OpenFile(secondPath));
    Canvas& canvas = Form().Image1->GetCanvas();
    canvas.SetPenColor(clRed);
    canvas.SetPenStyle(TPenStyle::psSolid);
    canvas.SetPenWidth(1);
    canvas.MoveTo(200, 205);
    canvas.LineTo(600, 205); // a line across empty cells of row 20
    // Proves that the line was drawn. Without this the later check that the pixel is no longer red
    // would pass even if nothing had ever been there. Cells are 10 pixels wide, so pixel (305,
    // 205) is in column 30, row 20, which is empty in both layouts.
    ASSERT_EQ(Picture().Pixel(305, 205), clRed);

    window->Actions().undo->trigger();
    EXPECT_EQ(PatternGrid, firstSaved);
    EXPECT_EQ(window->CurrentFile(), QFileInfo(first).absoluteFilePath());
    // The layout equals what first.pat holds, yet the mark is shown: the clean point moved to the
    // load of second.pat, and undo stepped away from it.
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3 — first.pat *");
    EXPECT_NE(Picture().Pixel(305, 205), clRed);
    window->Actions().save->trigger();
    EXPECT_EQ(FileContents(first), firstSaved);
    // The save after the undo must go to first.pat alone. Had the window kept second.pat as its
    // current file, that file would now hold the first layout.
    EXPECT_EQ(FileContents(secondPath), second);

    window->Actions().redo->trigger();
    EXPECT_EQ(PatternGrid, second);
    EXPECT_EQ(window->CurrentFile(), QFileInfo(secondPath).absoluteFilePath());

    // Back before the first load: the pattern of the new window has no file.
    for (int step = 0; step < 3; ++step)
        window->Actions().undo->trigger();
    // The stack holds three steps: the load of first.pat, the painted cell and the load of
    // second.pat. Three undos therefore end at the empty grid the window began with.
    EXPECT_EQ(PatternGrid, PatternGridData {});
    EXPECT_TRUE(window->CurrentFile().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Quorvane Ver2.3");
}

TEST_F(FileTest, SaveWithoutACurrentFileAsksForOneThroughTheSavePatDialog)
{
    Paint(4, 4);
    const QString path = PathOf("first.pat");
    // Set up before the save is triggered, because the trigger does not return until the dialog is
    // closed. The path is captured by value, so the handler does not depend on the local variable.
    WhenModalOpens<QFileDialog>([path](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save Pattern Data");
        TypeFileName(dialog, path);
        // QFileDialog declares accept() as protected while QDialog has it public, so the call goes
        // through the base class. It is virtual, and the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    window->Actions().save->trigger();
    EXPECT_EQ(window->CurrentFile(), path);
    EXPECT_TRUE(window->UndoStack().isClean());
    EXPECT_EQ(FileContents(path), PatternGrid);
}

TEST_F(FileTest, AWindowWithoutChangesClosesWithoutAsking)
{
    Paint(4, 4);
    window->Actions().undo->trigger();
    // One undo returns the stack to its clean point, so close() is accepted although a cell was
    // painted in between.
    EXPECT_TRUE(window->close());
}

// The two actions that would give up the current layout and so have to ask first.
enum class Replace { Close, Open };

// One row of the table: the action, the answer to the question, and the outcome expected. Save
// gives both flags, Discard only goesOn, and Cancel neither.
struct PromptCase {
    const char* name;
    Replace replace;
    QMessageBox::StandardButton answer;
    bool goesOn; // the window closes or the other file is loaded
    bool saved; // the changes reached the current file
};

// GoogleTest prints a parameter with this operator when a test fails; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const PromptCase& c)
{
    return out << c.name;
}

class PromptTest : public FileTest, public testing::WithParamInterface<PromptCase> { };

TEST_P(PromptTest, SaveSavesAndGoesOnDiscardGoesOnCancelLeavesEverything)
{
    const PromptCase& c = GetParam();
    const QString current = WritePattern("current.pat", OneCell(3, 3, GND));
    const QString other = WritePattern("other.pat", OneCell(7, 7, Cdrv));
    ASSERT_TRUE(window->OpenFile(current));
    Paint(4, 4);
    // Taken before the action, since opening the other file replaces the grid.
    const PatternGridData edited = PatternGrid;

    AnswerSaveChanges(c.answer);
    // Both calls report whether they went through: close() returns false when the window refuses,
    // and OpenFile() is expected to do the same after Cancel.
    const bool wentOn = c.replace == Replace::Close ? window->close() : window->OpenFile(other);

    EXPECT_EQ(wentOn, c.goesOn);
    // Read from disk, so Discard and Cancel must leave the file with its one GND cell, while Save
    // must have added the painted one.
    EXPECT_EQ(FileContents(current), c.saved ? edited : OneCell(3, 3, GND));
    if (c.replace == Replace::Close) {
        EXPECT_EQ(window->isVisible(), !c.goesOn);
        // Closing does not touch the layout, whatever the answer was.
        EXPECT_EQ(PatternGrid, edited);
    } else {
        EXPECT_EQ(PatternGrid, c.goesOn ? OneCell(7, 7, Cdrv) : edited);
        EXPECT_EQ(window->CurrentFile(), c.goesOn ? other : current);
    }
    // Clean once saved or replaced by the other file; discarded changes on
    // close are still changes.
    EXPECT_EQ(window->UndoStack().isClean(), c.saved || (c.replace == Replace::Open && c.goesOn));
}

// Two actions times three answers give six cases. The names become part of the test names, so they
// must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(OnCloseAndOnLoad, PromptTest,
    testing::Values(PromptCase { "CloseSave", Replace::Close, QMessageBox::Save, true, true },
        PromptCase { "CloseDiscard", Replace::Close, QMessageBox::Discard, true, false },
        PromptCase { "CloseCancel", Replace::Close, QMessageBox::Cancel, false, false },
        PromptCase { "OpenSave", Replace::Open, QMessageBox::Save, true, true },
        PromptCase { "OpenDiscard", Replace::Open, QMessageBox::Discard, true, false },
        PromptCase { "OpenCancel", Replace::Open, QMessageBox::Cancel, false, false }),
    [](const testing::TestParamInfo<PromptCase>& test) { return std::string(test.param.name); });

TEST_F(FileTest, ACloseDuringARunWaitsForItsEndAndOnlyThenAsks)
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    // Painted through the pointer to put a change on the undo stack; the two cells set directly
    // above do not, and without a change the close would have nothing to ask about.
    Paint(42, 27);
    bool asked = false;
    bool runWasOver = false;
    WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
        asked = true;
        // Sampled while the question is open: the run flag must be down and the start button
        // enabled again. Both flags begin as false, so a question that never comes fails the test
        // too.
        runWasOver = !Calculating && Form().Button4->isEnabled();
        box->button(QMessageBox::Cancel)->click();
    });
    // Queued, not called, so that the close can arrive when the run processes events. It has to be
    // queued before the click that starts the run.
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    // Clicked as a user clicks: the run is handled inside an event.
    const QPoint startCal = Form().Button4->geometry().center() + Form().pos();
    pointer->Press(Qt::LeftButton, startCal);
    pointer->Release(Qt::LeftButton, startCal);
    // Gives a close that was held back during the run time to come round again and ask.
    QTest::qWait(100);

    EXPECT_TRUE(asked);
    EXPECT_TRUE(runWasOver);
    // Cancelled: the application goes on.
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FileTest, ExportPictureWritesTheDrawingAreaAsShown)
{
    Paint(4, 4);
    const QString path = PathOf("picture");
    WhenModalOpens<QFileDialog>([path](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Export Picture");
        TypeFileName(dialog, path);
        static_cast<QDialog*>(dialog)->accept();
    });
    window->Actions().exportPicture->trigger();

    // The default extension is added; every pixel is the canvas's.
    const QImage picture(path + QStringLiteral(".png"));
    // Stops here on a wrong size or an unreadable file, which keeps the pixel reads below within
    // the image.
    ASSERT_EQ(picture.size(), QSize(SurfaceWidth, SurfaceHeight));
    // Differences are counted and checked once, so a bad picture gives one failure and not one for
    // each pixel.
    int differing = 0;
    for (int y = 0; y < SurfaceHeight; ++y)
        for (int x = 0; x < SurfaceWidth; ++x)
            differing += TColor::FromRgb32(picture.pixel(x, y)) != Picture().Pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The middle of cell (4, 4) at 10 pixels a cell: 4 * 10 + 5 = 45. It shows that the painted
    // cell is in the picture, which a match between two blank images would not.
    EXPECT_EQ(TColor::FromRgb32(picture.pixel(45, 45)), clBlue);
}

TEST_F(FileTest, LoadPatAsksBeforeItsDialogAndCancelOpensNone)
{
    Paint(4, 4);
    bool dialogOpened = false;
    AnswerSaveChanges(QMessageBox::Cancel);
    // This handler is expected not to run. If a file dialog does open, it notes the fact and
    // rejects it, so the test fails without hanging.
    WhenModalOpens<QFileDialog>([&dialogOpened](QFileDialog* dialog) {
        dialogOpened = true;
        dialog->reject();
    });
    Form().Button3->click();
    QTest::qWait(100);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(PatternGrid.At(4, 4), Cin);
}

TEST_F(FileTest, RecentFilesListTheLastEightNewestFirst)
{
    QStringList opened;
    for (int i = 0; i < 9; ++i) {
        // Prepending keeps the list in the expected order, newest first: opened[0] is p8.pat and
        // opened[8] is p0.pat, which no longer fits in the list.
        opened.prepend(WritePattern(QStringLiteral("p%1.pat").arg(i), OneCell(i, 0, Cin)));
        ASSERT_TRUE(window->OpenFile(opened.front()));
    }
    EXPECT_EQ(RecentFiles().Paths(), opened.mid(0, RecentFiles::Capacity));
    const QList<QAction*> entries = window->Actions().openRecent->actions();
    ASSERT_EQ(entries.size(), RecentFiles::Capacity);
    EXPECT_EQ(entries.front()->text(), "&1 p8.pat");

    // Choosing one loads it and moves it to the front.
    entries[3]->trigger();
    // Entry 3 counts back from p8.pat, so it is p5.pat, whose one cell is in column 5.
    EXPECT_EQ(PatternGrid, OneCell(5, 0, Cin));
    EXPECT_EQ(RecentFiles().Paths().front(), opened[3]);
}

// Two recent files of the same name are told apart by their folders; every
// entry shows its whole path as a tooltip.
TEST_F(FileTest, RecentFilesOfTheSameNameShowTheirFolders)
{
    ASSERT_TRUE(QDir(PathOf(QString())).mkdir(QStringLiteral("other")));
    const QString first = WritePattern(QStringLiteral("same.pat"), OneCell(1, 0, Cin));
    const QString second = WritePattern(QStringLiteral("other/same.pat"), OneCell(2, 0, Cin));
    const QString single = WritePattern(QStringLiteral("single.pat"), OneCell(3, 0, Cin));
    // Opened in this order, the menu lists them the other way round: single, second, first.
    for (const QString& path : { first, second, single })
        ASSERT_TRUE(window->OpenFile(path));
    QMenu* menu = window->Actions().openRecent;
    // QMenu does not show the tooltips of its actions unless told to.
    EXPECT_TRUE(menu->toolTipsVisible());
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "&1 single.pat");
    EXPECT_EQ(entries[1]->text(),
        "&2 same.pat — " + QDir::toNativeSeparators(QFileInfo(second).absolutePath()));
    EXPECT_EQ(entries[2]->text(),
        "&3 same.pat — " + QDir::toNativeSeparators(QFileInfo(first).absolutePath()));
    EXPECT_EQ(entries[1]->toolTip(), QFileInfo(second).absoluteFilePath());
}

// The file opens whatever happens to the list of recent files; a list that
// cannot be written for the next session is said, not lost in silence.
TEST_F(FileTest, ARecentFilesListThatCannotBeWrittenIsSaidInTheStatusBar)
{
    const QString path = WritePattern(QStringLiteral("opened.pat"), OneCell(3, 3, Cin));
    {
        // Blocks the settings for this scope only; the second open below has to come after its
        // end, when writing works again.
        const BlockedSettings blocked;
        // If the settings could still be written here, the message below would be missing for the
        // wrong reason.
        ASSERT_TRUE(blocked.Blocks());
        ASSERT_TRUE(window->OpenFile(path));
        EXPECT_EQ(PatternGrid, OneCell(3, 3, Cin));
        EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("The settings could not be written to %1.")
                .arg(QDir::toNativeSeparators(blocked.Path())));
    }
    // Cleared so that the empty message checked next belongs to the second open and is not left
    // over from the first.
    window->statusBar()->clearMessage();
    ASSERT_TRUE(window->OpenFile(path));
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
    EXPECT_EQ(RecentFiles().Paths(), QStringList { QFileInfo(path).absoluteFilePath() });
}

TEST_F(FileTest, AMissingRecentFileSaysFileNotFoundAndLeavesTheList)
{
    const QString kept = WritePattern("kept.pat", OneCell(1, 1, Cin));
    const QString gone = WritePattern("gone.pat", OneCell(2, 2, Cin));
    ASSERT_TRUE(window->OpenFile(gone));
    ASSERT_TRUE(window->OpenFile(kept));
    ASSERT_TRUE(QFile::remove(gone));

    // gone.pat was opened first, so it is the second entry, at index 1.
    window->Actions().openRecent->actions()[1]->trigger();
    EXPECT_EQ(messages, QStringList { "File Not Found." });
    EXPECT_EQ(RecentFiles().Paths(), QStringList { kept });
    EXPECT_EQ(window->Actions().openRecent->actions().size(), 1);
    // The failed load leaves the layout of kept.pat in place.
    EXPECT_EQ(PatternGrid, OneCell(1, 1, Cin));
}

// Sends a drag onto the window and, when it is accepted, the drop; returns
// whether the window accepted the drag.
bool DragAndDrop(MainWindow& window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(400, 300);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A window that refuses the drag gets no drop, as in a real drag. Once the drag is accepted,
    // the result is whether the drop was accepted as well.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QTest::qWait(50);
    return drop.isAccepted();
}

TEST_F(FileTest, ADroppedPatternFileOpensAfterTheQuestion)
{
    const QString path = WritePattern("dropped.pat", OneCell(9, 9, GND));
    Paint(4, 4);
    // Set up before the drop, because the painted cell makes the window ask.
    AnswerSaveChanges(QMessageBox::Discard);
    EXPECT_TRUE(DragAndDrop(*window, { QUrl::fromLocalFile(path) }));
    // An accepted drop does not mean the file is already open; the question and the load get time
    // to happen after the event.
    QTest::qWait(200);
    EXPECT_EQ(PatternGrid, OneCell(9, 9, GND));
    EXPECT_EQ(window->CurrentFile(), path);
}

TEST_F(FileTest, OtherDropsAreRefused)
{
    const QString text = PathOf("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString pattern = WritePattern("a.pat", OneCell(9, 9, GND));
    // In turn: a local file that is no pattern, a pattern name that is not a local file, two
    // patterns at once, and no file at all. The size printed on failure is 1, 1, 2 or 0.
    for (const QList<QUrl>& urls : QList<QList<QUrl>> { { QUrl::fromLocalFile(text) },
             { QUrl(QStringLiteral("https://example.org/a.pat")) },
             { QUrl::fromLocalFile(pattern), QUrl::fromLocalFile(pattern) }, {} }) {
        EXPECT_FALSE(DragAndDrop(*window, urls)) << urls.size();
    }
    // A load that came late would show in the checks that follow.
    QTest::qWait(50);
    EXPECT_EQ(PatternGrid, PatternGridData {});
    EXPECT_TRUE(window->CurrentFile().isEmpty());
}

} // namespace
