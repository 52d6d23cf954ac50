// Painting and erasing with the mouse, through the pointer routing.
#include "form_fixture.h"
#include "pattern/drawing.h"
#include "user_pointer.h"

#include <QRadioButton>
#include <functional>

namespace {

// Positions are given in window coordinates, so the routing decides which control gets each event:
// the drawing area, the overlay, the background or a button.
class MouseEditingTest : public FormTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, as the pointer is built on the form it creates.
        FormTest::SetUp();
        pointer = std::make_unique<UserPointer>(form.get());
    }

    // Window point of pixel (x, y) of the drawing area.
    QPoint Pixel(int x, int y) const { return form->Image1->pos() + QPoint(x, y); }
    // Window point of the centre of cell (column, row).
    QPoint Cell(int column, int row) const { return Pixel(10 * column + 5, 10 * row + 5); }

    // Fills columns 0-19, rows 0-19 with conductors and one odd value.
    void FillCorner()
    {
        // Cin is 1 and Empty is 0, so these values run from 1 to 4 and an erased cell always
        // differs from its old value. Cell (10, 5) gets 1 + 15 % 4 = 4.
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r)
                PatternGrid.At(c, r) = Cin + (c + r) % 4;
        // Both cells lie inside the rectangle of the right-drag test: one holds a value that is no
        // kind, the other is already empty.
        PatternGrid.At(6, 8) = 7;
        PatternGrid.At(7, 8) = Empty;
    }

    // Every cell is as before except those for which changed() holds, which
    // hold expected.
    void ExpectOnlyChanged(const PatternGridData& before,
        const std::function<bool(int, int)>& changed, CellKind expected)
    {
        // Checks the whole grid, hidden rows included, so a stray change anywhere is found. The
        // ASSERT leaves only this helper at the first wrong cell; the test itself goes on.
        for (int c = 0; c < GridColumns; ++c)
            for (int r = 0; r < GridRows; ++r)
                ASSERT_EQ(PatternGrid.At(c, r), changed(c, r) ? expected : before.At(c, r))
                    << "cell " << c << ", " << r;
    }

    void ExpectOverlayHidden()
    {
        EXPECT_FALSE(form->Image2->isVisible());
        // A hidden overlay must also be back to size zero, as it is when the window opens.
        EXPECT_EQ(form->Image2->size(), QSize(0, 0));
    }

    std::unique_ptr<UserPointer> pointer;
};

} // namespace

TEST_F(MouseEditingTest, LeftDragPaintsOnlyTheCellsUnderReportedPositions)
{
    form->RadioGroup1->SetItemIndex(1); // Cdrv
    pointer->Press(Qt::LeftButton, Cell(2, 3));
    // The pointer jumps from column 2 to column 7 with no position reported between them, so
    // columns 3 to 6 stay empty. A drag is not joined up into a line.
    pointer->MoveTo(Cell(7, 3));
    pointer->MoveTo(Cell(7, 9));
    pointer->Release(Qt::LeftButton, Cell(7, 9));

    // Value-initialised, so every cell is Empty, as in the grid each test starts from.
    const PatternGridData empty {};
    ExpectOnlyChanged(
        empty,
        [](int c, int r) { return (c == 2 && r == 3) || (c == 7 && r == 3) || (c == 7 && r == 9); },
        Cdrv);
    EXPECT_EQ(CellColour(7, 3), clRed);
    EXPECT_EQ(CellColour(4, 3), clWhite);
    EXPECT_EQ(DrawnAt(70, 34), clSilver); // the grid is drawn over the cell
}

TEST_F(MouseEditingTest, EveryPaletteItemPaintsItsKind)
{
    const struct {
        int item;
        CellKind kind;
        TColor colour;
    } cases[]
        = { { 0, Cin, clBlue }, { 1, Cdrv, clRed }, { 2, GND, clGreen }, { 3, Finger, clGray } };
    for (const auto& c : cases) {
        form->RadioGroup1->SetItemIndex(c.item);
        // Each item paints a column of its own, so a kind left by an earlier round cannot satisfy
        // the check.
        pointer->Press(Qt::LeftButton, Cell(10 + c.item, 10));
        pointer->Release(Qt::LeftButton, Cell(10 + c.item, 10));
        EXPECT_EQ(PatternGrid.At(10 + c.item, 10), c.kind);
        EXPECT_EQ(CellColour(10 + c.item, 10), c.colour);
    }
}

TEST_F(MouseEditingTest, LeftDragPastTheEdgesPaintsTheNearestEdgeCells)
{
    pointer->Press(Qt::LeftButton, Cell(78, 10));
    pointer->MoveTo(Pixel(850, 105)); // right of the drawing area, outside the window
    pointer->MoveTo(Pixel(-5, 125)); // left of it by less than a cell
    pointer->MoveTo(Pixel(-70, 135)); // over the left-hand panel
    pointer->MoveTo(Pixel(305, 700)); // below the surface
    pointer->MoveTo(Pixel(315, 2000)); // far below the grid
    pointer->Release(Qt::LeftButton, Pixel(315, 2000));

    const PatternGridData empty {};
    // Positions are divided by 10 and held within 0 to 79: x = 850 gives 85 and becomes 79, x =
    // -70 becomes 0, y = 2000 gives 200 and becomes 79. y = 700 gives row 70, which is in the grid
    // although it is below the visible rows, and is painted there.
    ExpectOnlyChanged(
        empty,
        [](int c, int r) {
            return (c == 78 && r == 10) || (c == 79 && r == 10) || (c == 0 && r == 12)
                || (c == 0 && r == 13) || (c == 30 && r == 70) || (c == 31 && r == 79);
        },
        Cin);
    EXPECT_EQ(DrawnAt(305, 640), clSilver); // nothing visible of row 70
}

TEST_F(MouseEditingTest, RightClickOnOneCellEmptiesOnlyThatCell)
{
    FillCorner();
    PatternGrid.At(12, 15) = Cdrv;
    const PatternGridData before = PatternGrid;
    pointer->Press(Qt::RightButton, Cell(12, 15));
    // The release is 3 pixels off the centre, at (128, 158), which is still cell (12, 15): the
    // rectangle is made of cells, not pixels.
    pointer->Release(Qt::RightButton, Cell(12, 15) + QPoint(3, 3));

    ExpectOnlyChanged(
        before, [](int c, int r) { return c == 12 && r == 15; }, Empty);
    EXPECT_EQ(CellColour(12, 15), clWhite);
    EXPECT_EQ(EraseSelecting, 0);
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, RightDragEmptiesEveryConductorOfTheRectangleOfCells)
{
    FillCorner();
    const PatternGridData before = PatternGrid;
    // A mark drawn over an empty cell of the rectangle, as a field line is.
    Canvas& canvas = form->Image1->GetCanvas();
    SetGridPen(canvas, clRed, TPenStyle::psSolid, 1);
    canvas.MoveTo(73, 85);
    canvas.LineTo(77, 85);

    pointer->Press(Qt::RightButton, Cell(10, 5));
    EXPECT_EQ(EraseSelecting, 1);
    // The anchor is kept in pixels of the drawing area, not of the window: the centre of cell (10,
    // 5) is (105, 55).
    EXPECT_EQ(EraseAnchor.x, 105);
    EXPECT_EQ(EraseAnchor.y, 55);
    pointer->MoveTo(Cell(3, 12));
    // Left of and below the anchor: the overlay spans the pointer's offset
    // from the anchor, and the pointer stays just outside it.
    EXPECT_TRUE(form->Image2->isVisible());
    // In drawing-area pixels the pointer is at (35, 125) and the anchor at (105, 55), 70 apart
    // both ways. Going left, the overlay starts at 36, one past the pointer; going down, it covers
    // 55 to 124 and ends one before it.
    EXPECT_EQ(form->Image2->geometry(), QRect(Cell(3, 12).x() + 1, Cell(10, 5).y(), 70, 70));
    EXPECT_FALSE(form->Image2->geometry().contains(Cell(3, 12)));
    pointer->Release(Qt::RightButton, Cell(3, 12));

    // Both corner cells belong to the rectangle, and the drag may run in any direction: from
    // column 10 back to 3 it still covers 3 to 10.
    ExpectOnlyChanged(
        before, [](int c, int r) { return c >= 3 && c <= 10 && r >= 5 && r <= 12; }, Empty);
    // This cell held 7, so values that are no kind are emptied and redrawn too.
    EXPECT_EQ(CellColour(6, 8), clWhite);
    EXPECT_EQ(DrawnAt(75, 85), clRed); // the empty cell was not redrawn
    EXPECT_EQ(EraseSelecting, 0);
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, OverlayFollowsThePointerInEveryDirectionAndOverItself)
{
    pointer->Press(Qt::RightButton, Pixel(300, 300));
    const QPoint anchor = Pixel(300, 300);
    // The press only places the overlay at the anchor; the first move is what shows it.
    EXPECT_FALSE(form->Image2->isVisible());
    EXPECT_EQ(form->Image2->pos(), anchor);

    // The size is the distance from the anchor on each axis. An axis going right or down starts at
    // the anchor, one going left or up starts at the pointer plus 1. For (350, 260) that gives
    // left 300, top 261 and a size of 50 by 40.
    const struct {
        QPoint to;
        QRect overlay;
    } moves[] = {
        { Pixel(350, 340), QRect(anchor, QSize(50, 40)) },
        { Pixel(250, 260), QRect(Pixel(251, 261), QSize(50, 40)) },
        { Pixel(350, 260), QRect(Pixel(300, 261), QSize(50, 40)) },
        { Pixel(260, 350), QRect(Pixel(261, 300), QSize(40, 50)) },
        { Pixel(350, 350), QRect(anchor, QSize(50, 50)) },
        // Back inside the overlay: the move goes to the overlay itself.
        { Pixel(320, 330), QRect(anchor, QSize(20, 30)) },
        { Pixel(300, 300), QRect(anchor, QSize(0, 0)) },
    };
    for (const auto& move : moves) {
        pointer->MoveTo(move.to);
        // Holds for the last move as well: back on the anchor the overlay has no size but still
        // counts as visible until the release.
        EXPECT_TRUE(form->Image2->isVisible());
        EXPECT_EQ(form->Image2->geometry(), move.overlay) << move.to.x() << "," << move.to.y();
        EXPECT_FALSE(form->Image2->geometry().contains(move.to));
    }
    pointer->Release(Qt::RightButton, Pixel(300, 300));
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, MovingOverTheBackgroundCancelsTheSelection)
{
    FillCorner();
    const PatternGridData before = PatternGrid;
    pointer->Press(Qt::RightButton, Cell(10, 5));
    pointer->MoveTo(Cell(12, 8));
    // The drawing area begins at x = 112, so x = 108 falls in the narrow strip of bare window
    // beside it.
    pointer->MoveTo(QPoint(108, 300)); // between the palette and the drawing area
    EXPECT_EQ(EraseSelecting, 0);
    ExpectOverlayHidden();
    pointer->MoveTo(Cell(3, 12)); // back over the drawing area: no resuming
    ExpectOverlayHidden();
    pointer->Release(Qt::RightButton, Cell(3, 12));

    // The press had already emptied its own cell; the cancelled rectangle emptied nothing more.
    ExpectOnlyChanged(
        before, [](int c, int r) { return c == 10 && r == 5; }, Empty);
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, RightReleaseOverAnotherControlKeepsTheSelectionOpen)
{
    FillCorner();
    const PatternGridData before = PatternGrid;
    pointer->Press(Qt::RightButton, Cell(10, 5));
    pointer->MoveTo(Cell(12, 8));
    const QRect overlay = form->Image2->geometry();
    const QPoint overButton = form->Button4->geometry().center();
    pointer->MoveTo(overButton);
    // The button gets this release, not the drawing area, so nothing ends the selection or erases
    // its rectangle.
    pointer->Release(Qt::RightButton, overButton);

    EXPECT_EQ(EraseSelecting, 1);
    EXPECT_EQ(form->Image2->geometry(), overlay);
    ExpectOnlyChanged(
        before, [](int c, int r) { return c == 10 && r == 5; }, Empty);

    // The next release over the drawing area ends it with the erase.
    pointer->Press(Qt::MiddleButton, Cell(12, 8));
    // Any button's release over the drawing area closes an open selection, even the middle one,
    // which otherwise has no effect. The rectangle still starts at the old anchor, cell (10, 5).
    pointer->Release(Qt::MiddleButton, Cell(12, 8));
    ExpectOnlyChanged(
        before, [](int c, int r) { return c >= 10 && c <= 12 && r >= 5 && r <= 8; }, Empty);
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, LeftPressDuringASelectionPaintsAndItsReleaseErases)
{
    FillCorner();
    // A copy to which the painted cell is added later, so the final check covers the paint and the
    // erase together.
    PatternGridData expected = PatternGrid;
    form->RadioGroup1->SetItemIndex(3);
    pointer->Press(Qt::RightButton, Cell(10, 5));
    pointer->MoveTo(Cell(30, 30));
    pointer->Press(Qt::LeftButton, Cell(30, 30));
    EXPECT_EQ(PatternGrid.At(30, 30), Finger);
    expected.At(30, 30) = Finger;
    // The rectangle ends where the release happens, not at the last move. It reaches cell (14, 9),
    // so the cell just painted at (30, 30) is outside it and stays.
    pointer->Release(Qt::LeftButton, Cell(14, 9));

    ExpectOnlyChanged(
        expected, [](int c, int r) { return c >= 10 && c <= 14 && r >= 5 && r <= 9; }, Empty);
    ExpectOverlayHidden();

    const PatternGridData afterErase = PatternGrid;
    pointer->Release(Qt::RightButton, Cell(16, 16)); // finds no selection
    EXPECT_EQ(PatternGrid, afterErase);
    EXPECT_EQ(EraseSelecting, 0);
    ExpectOverlayHidden();
}

TEST_F(MouseEditingTest, WithBothButtonsHeldMovesPaint)
{
    pointer->Press(Qt::LeftButton, Cell(1, 1));
    // With the left button already down, a right press paints its cell as well and opens no
    // selection.
    pointer->Press(Qt::RightButton, Cell(2, 1));
    pointer->MoveTo(Cell(3, 1));
    EXPECT_EQ(PatternGrid.At(2, 1), Cin);
    EXPECT_EQ(PatternGrid.At(3, 1), Cin);
    EXPECT_EQ(EraseSelecting, 0);
    pointer->Release(Qt::RightButton, Cell(3, 1));
    pointer->Release(Qt::LeftButton, Cell(3, 1));
    // Neither release erases, because there was no selection for it to close.
    EXPECT_EQ(PatternGrid.At(3, 1), Cin);
}

TEST_F(MouseEditingTest, MiddleButtonAloneDoesNothing)
{
    FillCorner();
    const PatternGridData before = PatternGrid;
    pointer->Press(Qt::MiddleButton, Cell(4, 4));
    pointer->MoveTo(Cell(6, 6));
    pointer->Release(Qt::MiddleButton, Cell(6, 6));
    EXPECT_EQ(PatternGrid, before);
    EXPECT_EQ(EraseSelecting, 0);
}

TEST_F(MouseEditingTest, NothingChangesWhileCalculating)
{
    FillCorner();
    // The selection is opened before the flag is set, so the test covers a run that begins in the
    // middle of a drag.
    pointer->Press(Qt::RightButton, Cell(10, 5));
    pointer->MoveTo(Cell(14, 9));
    // Taken after the press, which has already emptied cell (10, 5).
    const PatternGridData before = PatternGrid;
    const QRect overlay = form->Image2->geometry();

    Calculating = 1;
    pointer->MoveTo(Cell(16, 12)); // over the drawing area
    pointer->MoveTo(Cell(12, 7)); // over the overlay
    pointer->MoveTo(QPoint(108, 300)); // over the background
    pointer->Release(Qt::RightButton, Cell(3, 3));
    pointer->Press(Qt::LeftButton, Cell(2, 2));
    pointer->MoveTo(Cell(3, 3));
    pointer->Release(Qt::LeftButton, Cell(3, 3));
    pointer->Press(Qt::RightButton, Cell(4, 4));
    pointer->Release(Qt::RightButton, Cell(4, 4));

    EXPECT_EQ(PatternGrid, before);
    // The selection is frozen rather than cancelled: the flag, the overlay and its place are as
    // they were before the moves and releases.
    EXPECT_EQ(EraseSelecting, 1);
    EXPECT_TRUE(form->Image2->isVisible());
    EXPECT_EQ(form->Image2->geometry(), overlay);
}

TEST_F(MouseEditingTest, ControlsWithoutHandlersStillGetTheirClicks)
{
    const QList<QRadioButton*> items = form->RadioGroup1->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 4);
    // The radio button's own coordinates start at its corner inside the group, so its centre has
    // to be mapped to the window for the pointer.
    const QPoint green = items[2]->mapTo(form.get(), items[2]->rect().center());
    pointer->Press(Qt::LeftButton, green);
    pointer->Release(Qt::LeftButton, green);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 2);

    pointer->Press(Qt::LeftButton, Cell(40, 40));
    pointer->Release(Qt::LeftButton, Cell(40, 40));
    // The next paint uses the item just clicked, so the click changed the selection that painting
    // reads and not only the look of the palette.
    EXPECT_EQ(PatternGrid.At(40, 40), GND);

    // A left press on a button drags over the drawing area without painting:
    // the button holds the pointer until the release.
    const QPoint clear = form->Button5->geometry().center();
    pointer->Press(Qt::LeftButton, clear);
    pointer->MoveTo(Cell(41, 40));
    pointer->Release(Qt::LeftButton, Cell(41, 40));
    EXPECT_EQ(PatternGrid.At(41, 40), Empty);
}
