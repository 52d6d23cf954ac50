// Undo and redo in the main window: each kind of change to the pattern is
// one step that undo takes back and redo makes again, in the grid and in
// the picture.
#include "app/shell/edit_step_command.h"
#include "main_window_fixture.h"
#include "pattern/drawing.h"

#include <QTest>
#include <QUndoStack>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the main window with a simulated pointer, buttons and key presses and checks what its
// undo stack does to the global PatternGrid and the drawn picture. The parameterized test opens a
// start layout, makes one change through the shared Make(), and compares snapshots of grid and
// pixels across undo and redo. The plain tests reuse the same fixture for what a step stores, what
// makes no step, when redo is lost and how little undo repaints. Step counts are read after the
// layout is opened, because a load is a step too.
enum class Change { PaintStroke, PaintOverOtherKinds, EraseRectangle, EraseCancelled, Load, Run };

struct UndoCase {
    const char* name;
    Change change;
    // Compared with the stack's undoText(), which is the text of its topmost step, so it also
    // shows which command was pushed last.
    const char* undoText;
};

// GoogleTest finds this operator when it prints a parameter, so a failing case shows its name
// rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const UndoCase& c)
{
    return out << c.name;
}

// Cin in row 5, GND and a finger below it, conductors in the hidden rows
// 64-79, and no Cdrv: a run refuses this layout at once, after removing
// the hidden conductors.
PatternGridData StartPattern()
{
    // The cells are placed for the changes below: the strokes and rectangles start on the Cin
    // cells, and (15, 15) lies inside the erased rectangle while (20, 8) lies outside it.
    PatternGridData grid;
    for (int column = 10; column <= 12; ++column)
        grid.At(column, 5) = Cin;
    grid.At(15, 15) = GND;
    grid.At(20, 8) = Finger;
    grid.At(30, 70) = GND;
    grid.At(31, 79) = Finger;
    grid.At(79, 64) = Cin;
    return grid;
}

PatternGridData OtherPattern()
{
    PatternGridData grid;
    for (int row = 0; row < GridRows; ++row)
        grid.At(40, row) = Cdrv;
    grid.At(10, 5) = Cin;
    return grid;
}

// Copies the pixels, so a snapshot stays as it was while the window goes on drawing on the same
// canvas.
std::vector<std::uint32_t> Pixels(const Canvas& canvas)
{
    return { canvas.Bits(), canvas.Bits() + canvas.Width() * canvas.Height() };
}

// TEST_P and TEST_F share this fixture. GetParam() is valid only in the TEST_P tests, which is why
// Make() takes its change as an argument.
class UndoTest : public MainWindowTest, public testing::WithParamInterface<UndoCase> {
protected:
    // A failed ASSERT in here leaves only Make(), not the calling test, so callers must check the
    // outcome themselves.
    void Make(Change change)
    {
        switch (change) {
        case Change::PaintStroke:
            // From a Cin cell onto empty ones: the first cell does not change.
            pointer->Press(Qt::LeftButton, CellPoint(11, 5));
            pointer->MoveTo(CellPoint(13, 5));
            pointer->MoveTo(CellPoint(14, 6));
            pointer->Release(Qt::LeftButton, CellPoint(14, 6));
            break;
        case Change::PaintOverOtherKinds:
            // Selects another kind to paint with, so the stroke replaces cells already filled and
            // undo has to bring back their old kinds, not just empty them.
            Form().RadioGroup1->SetItemIndex(1);
            pointer->Press(Qt::LeftButton, CellPoint(10, 5));
            pointer->MoveTo(CellPoint(12, 5));
            pointer->MoveTo(CellPoint(15, 15));
            pointer->Release(Qt::LeftButton, CellPoint(15, 15));
            break;
        case Change::EraseRectangle:
            // The press empties (12, 5); the release the rest of columns
            // 12-16, rows 5-16.
            pointer->Press(Qt::RightButton, CellPoint(12, 5));
            pointer->MoveTo(CellPoint(16, 16));
            pointer->Release(Qt::RightButton, CellPoint(16, 16));
            break;
        // The press empties (10, 5) at once; letting go off the grid drops the rectangle but not
        // that cell, which still makes one step.
        case Change::EraseCancelled:
            pointer->Press(Qt::RightButton, CellPoint(10, 5));
            pointer->MoveTo(BackgroundPoint());
            pointer->Release(Qt::RightButton, BackgroundPoint());
            break;
        case Change::Load:
            ASSERT_TRUE(window->OpenFile(WritePattern("other.pat", OtherPattern())));
            break;
        // The run is refused with a message, yet clearing (30, 70), (31, 79) and (79, 64)
        // beforehand is a change of its own. The comparison needs messages to be empty before the
        // click.
        case Change::Run:
            Form().Button4->click();
            EXPECT_EQ(messages, QStringList { "Cin or Cdrv Not Found." });
            break;
        }
    }
};

TEST_P(UndoTest, UndoRestoresGridAndPictureAndRedoMakesTheChangeAgain)
{
    ASSERT_TRUE(window->OpenFile(WritePattern("start.pat", StartPattern())));
    QUndoStack& stack = window->UndoStack();
    const int steps = stack.count();
    const PatternGridData gridBefore = PatternGrid;
    const std::vector<std::uint32_t> pictureBefore = Pixels(Picture());

    Make(GetParam().change);
    // Without a real change the undo checks below would pass trivially; this also stops the test
    // when Make() failed part-way.
    ASSERT_NE(PatternGrid, gridBefore);
    const PatternGridData gridAfter = PatternGrid;
    const std::vector<std::uint32_t> pictureAfter = Pixels(Picture());
    // Exactly one more: a stroke over several cells must not be split into a step for each cell.
    EXPECT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(stack.undoText(), QString::fromUtf8(GetParam().undoText));
    EXPECT_TRUE(window->Actions().undo->isEnabled());

    window->Actions().undo->trigger();
    EXPECT_EQ(PatternGrid, gridBefore);
    EXPECT_TRUE(Pixels(Picture()) == pictureBefore);
    EXPECT_TRUE(window->Actions().redo->isEnabled());

    window->Actions().redo->trigger();
    EXPECT_EQ(PatternGrid, gridAfter);
    EXPECT_TRUE(Pixels(Picture()) == pictureAfter);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachKindOfChange, UndoTest,
    testing::Values(UndoCase { "PaintStroke", Change::PaintStroke, "Paint" },
        UndoCase { "PaintOverOtherKinds", Change::PaintOverOtherKinds, "Paint" },
        UndoCase { "EraseRectangle", Change::EraseRectangle, "Erase" },
        UndoCase { "EraseCancelledKeepsTheCellOfThePress", Change::EraseCancelled, "Erase" },
        UndoCase { "Load", Change::Load, "Load" },
        UndoCase { "RunRemovesHiddenConductors", Change::Run, "Remove Hidden Conductors" }),
    [](const testing::TestParamInfo<UndoCase>& test) { return std::string(test.param.name); });

TEST_F(UndoTest, AStepStoresOnlyTheCellsItChanged)
{
    ASSERT_TRUE(window->OpenFile(WritePattern("start.pat", StartPattern())));
    const int steps = window->UndoStack().count();
    Make(Change::PaintStroke);
    // Commands are indexed from 0, so the count before the stroke is the index of the step it
    // pushed. command() gives null when no step was pushed; the static_cast does not check the
    // command's type.
    const auto* step = static_cast<const EditStepCommand*>(window->UndoStack().command(steps));
    ASSERT_NE(step, nullptr);
    // (11, 5) was Cin already.
    EXPECT_EQ(step->Step().changes,
        (std::vector<CellChange> { { 13, 5, Empty, Cin }, { 14, 6, Empty, Cin } }));
}

TEST_F(UndoTest, ARunThatRemovesNothingAndAStrokeThatChangesNothingAreNoSteps)
{
    PatternGridData visibleOnly = StartPattern();
    // With these three cells empty the run has nothing hidden to remove, though it is still
    // refused for want of Cdrv.
    visibleOnly.At(30, 70) = visibleOnly.At(31, 79) = visibleOnly.At(79, 64) = Empty;
    ASSERT_TRUE(window->OpenFile(WritePattern("visible.pat", visibleOnly)));
    const int steps = window->UndoStack().count();
    Make(Change::Run);
    pointer->Press(Qt::LeftButton, CellPoint(10, 5));
    pointer->Release(Qt::LeftButton, CellPoint(10, 5));
    EXPECT_EQ(window->UndoStack().count(), steps);
    // The stack is clean after opening the file, so the refused run and the idle stroke must not
    // mark the pattern as changed either.
    EXPECT_TRUE(window->UndoStack().isClean());
}

TEST_F(UndoTest, ANewChangeClearsRedo)
{
    pointer->Press(Qt::LeftButton, CellPoint(1, 1));
    pointer->Release(Qt::LeftButton, CellPoint(1, 1));
    window->Actions().undo->trigger();
    ASSERT_TRUE(window->Actions().redo->isEnabled());

    pointer->Press(Qt::LeftButton, CellPoint(2, 2));
    pointer->Release(Qt::LeftButton, CellPoint(2, 2));
    EXPECT_FALSE(window->Actions().redo->isEnabled());
    // Triggering a disabled action does nothing, so (1, 1) must stay empty and the new cell must
    // stay painted.
    window->Actions().redo->trigger();
    EXPECT_EQ(PatternGrid.At(1, 1), Empty);
    EXPECT_EQ(PatternGrid.At(2, 2), Cin);
}

struct RedoKeyCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
};

// A fixture has a single parameter type, so the key cases need a class of their own beside
// UndoTest.
class RedoKeyTest : public MainWindowTest, public testing::WithParamInterface<RedoKeyCase> { };

// Ctrl+Z takes the step back; either redo key makes it again, as the menu
// and the README say.
TEST_P(RedoKeyTest, MakesTheStepAgain)
{
    // Qt matches window shortcuts only in the active window; without this the key presses could go
    // by without reaching the actions.
    QApplication::setActiveWindow(window.get());
    pointer->Press(Qt::LeftButton, CellPoint(1, 1));
    pointer->Release(Qt::LeftButton, CellPoint(1, 1));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    // If undo had not worked, the cell would still be Cin and the redo check below would pass for
    // the wrong reason.
    ASSERT_EQ(PatternGrid.At(1, 1), Empty);
    QTest::keyClick(window.get(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(PatternGrid.At(1, 1), Cin);
}

INSTANTIATE_TEST_SUITE_P(Keys, RedoKeyTest,
    testing::Values(RedoKeyCase { "CtrlY", Qt::ControlModifier, Qt::Key_Y },
        RedoKeyCase { "CtrlShiftZ", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z }),
    [](const auto& test) { return std::string(test.param.name); });

// Cin and Cdrv lie four columns apart in row 30 with the finger above them, so the run is accepted
// and draws lines across the cell between, (42, 30).
TEST_F(UndoTest, UndoRepaintsOnlyTheChangedCellsAndLeavesFieldLinesElsewhere)
{
    PatternGridData button;
    button.At(40, 30) = Cin;
    button.At(44, 30) = Cdrv;
    button.At(42, 27) = Finger;
    ASSERT_TRUE(window->OpenFile(WritePattern("button.pat", button)));
    Form().Button4->click();
    ASSERT_TRUE(messages.isEmpty());
    const std::vector<std::uint32_t> withLines = Pixels(Picture());

    // A cell the lines cross, painted and taken back.
    pointer->Press(Qt::LeftButton, CellPoint(42, 30));
    pointer->Release(Qt::LeftButton, CellPoint(42, 30));
    // The reference for everything outside the cell: undo may change nothing there except pixels
    // on grid lines.
    const std::vector<std::uint32_t> painted = Pixels(Picture());
    window->Actions().undo->trigger();

    // Only the cell itself and the grid lines (redrawn as after any paint)
    // change; the field lines elsewhere stay.
    Canvas gridOnly(SurfaceWidth, SurfaceHeight);
    // Any pixel that is not white here belongs to a grid line, which lets the loop tell grid lines
    // from field lines.
    DrawGridLines(gridOnly);
    const Canvas& now = Picture();
    int linesKept = 0;
    for (int y = 0; y < SurfaceHeight; ++y) {
        for (int x = 0; x < SurfaceWidth; ++x) {
            const auto i = static_cast<std::size_t>(y * SurfaceWidth + x);
            // Cells are 10 pixels wide and high, so (42, 30) covers x 420 to 429 and y 300 to 309.
            const bool inCell = x / 10 == 42 && y / 10 == 30;
            const bool onGridLine = gridOnly.Pixel(x, y) != clWhite;
            if (inCell) {
                // The undone cell is blank again apart from its grid lines; the field lines that
                // crossed it do not come back. ASSERT stops at the first wrong pixel instead of
                // reporting hundreds.
                ASSERT_EQ(now.Pixel(x, y), onGridLine ? gridOnly.Pixel(x, y) : clWhite)
                    << x << ", " << y;
            } else if (!onGridLine) {
                ASSERT_EQ(now.Bits()[i], painted[i]) << x << ", " << y;
            }
            // Counts blue pixels off the cell and the grid lines that are the same as before the
            // paint. Above zero, it proves that there were field lines to keep, so the comparison
            // was not made on an empty picture.
            linesKept += !inCell && !onGridLine && now.Pixel(x, y) == clBlue
                && now.Bits()[i] == withLines[i];
        }
    }
    EXPECT_GT(linesKept, 0);
}

} // namespace
