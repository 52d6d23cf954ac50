// The window as it opens, and "Clear EF".
#include "form_fixture.h"
#include "pattern/drawing.h"

#include <QAbstractItemView>
#include <QTest>
#include <algorithm>
#include <stdexcept>

namespace {

// Grows a rectangle around every pure black pixel. The union with a null QRect gives the other
// rectangle, so the first hit sets the start; a picture without black yields a null rectangle.
// Shades of grey do not count.
QRect InkBounds(const QImage& picture)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == qRgb(0, 0, 0))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST_F(FormTest, OpensFixedSizeAtTopLeftWithItsCaption)
{
    EXPECT_EQ(form->windowTitle(), "Quorvane Ver2.3");
    EXPECT_EQ(form->size(), QSize(940, 666));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_EQ(Form1, form.get());
}

TEST_F(FormTest, StartsWithEmptyPatternHiddenOverlayAndDefaultSelections)
{
    // Covers all 80 rows of the grid, also those from 64 on, which lie below the drawing surface
    // and could not be seen.
    EXPECT_TRUE(std::all_of(
        PatternGrid.cells.begin(), PatternGrid.cells.end(), [](CellKind k) { return k == Empty; }));
    EXPECT_FALSE(form->Image2->isVisible());
    EXPECT_EQ(form->Image2->size(), QSize(0, 0));
    EXPECT_EQ(form->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(form->ComboBox1->currentText(), "Weak");
    EXPECT_EQ(form->ComboBox1->count(), 4);
    EXPECT_EQ(form->ComboBox1->view()->sizeHintForRow(0), 15);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(EraseSelecting, 0);
}

TEST_F(FormTest, StartsWithTheFigureCaptionsAndAllButtonsEnabled)
{
    EXPECT_EQ(form->Label25->Caption(), "0%");
    EXPECT_EQ(form->Label17->Caption(), "--------%");
    EXPECT_EQ(form->Label28->Caption(), "--------");
    EXPECT_EQ(form->Label29->Caption(), "......");
    // The trailing space is part of the caption.
    EXPECT_EQ(form->Label12->Caption(), "Rate of change ");
    EXPECT_EQ(form->Button5->text(), "Clear EF");
    for (QPushButton* b : { form->Button2, form->Button3, form->Button4, form->Button5 })
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // Labels size themselves to their text.
    EXPECT_EQ(form->Label29->size(), form->Label29->sizeHint());
}

TEST_F(FormTest, DrawingAreaIsWhiteWithTheGridOnAn800By641Bitmap)
{
    const Canvas& canvas = form->Image1->GetCanvas();
    EXPECT_EQ(canvas.Width(), 800);
    // 64 visible rows of 10 pixels make 640; the one pixel row more holds the closing line at y =
    // 640. The width has no such extra column: 80 * 10 = 800, so the right edge stays open.
    EXPECT_EQ(canvas.Height(), 641);
    EXPECT_EQ(form->Image1->geometry(), QRect(112, 16, 800, 641));
    EXPECT_EQ(DrawnAt(5, 5), clWhite);
    EXPECT_EQ(DrawnAt(0, 5), clSilver); // 100-px line, 2 wide
    EXPECT_EQ(DrawnAt(1, 5), clSilver);
    // Along the dotted line at x = 790 the pixel at y = 4 is a dot and the one at y = 5 a gap,
    // which fixes the phase of the dots too.
    EXPECT_EQ(DrawnAt(790, 4), clSilver); // dotted 10-px line
    EXPECT_EQ(DrawnAt(790, 5), clWhite);
    EXPECT_EQ(DrawnAt(5, 640), clSilver); // the line below row 63
    EXPECT_EQ(DrawnAt(799, 639), clWhite);
    // The pen and brush as they are left once the grid is drawn; the silver of the grid lines must
    // not remain set.
    EXPECT_EQ(canvas.PenColor(), clBlack);
    EXPECT_EQ(canvas.PenStyle(), TPenStyle::psDot);
    EXPECT_EQ(canvas.PenWidth(), 1);
    EXPECT_EQ(canvas.BrushColor(), clWhite);
}

TEST_F(FormTest, ErasePictureIsAFramedWordOnWhite)
{
    const QImage picture = form->Image2->Picture();
    ASSERT_EQ(picture.size(), QSize(100, 100));
    const QRgb white = qRgb(255, 255, 255);
    const QRgb maroon = qRgb(128, 0, 0);
    for (QPoint corner : { QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99) })
        EXPECT_EQ(picture.pixel(corner), white);
    // Runs from 1 to 98 because the frame leaves out its four corner pixels, which were just
    // checked to be white.
    for (int i = 1; i < 99; ++i) {
        EXPECT_EQ(picture.pixel(i, 0), maroon);
        EXPECT_EQ(picture.pixel(i, 99), maroon);
        EXPECT_EQ(picture.pixel(0, i), maroon);
        EXPECT_EQ(picture.pixel(99, i), maroon);
    }
    // The word spans columns 33-65 and rows 45-53, exactly.
    const QRect ink = InkBounds(picture);
    // A QRect made from two points includes both, so the word is 33 pixels wide and 9 high.
    EXPECT_EQ(ink, QRect(QPoint(33, 45), QPoint(65, 53)))
        << ink.left() << "-" << ink.right() << ", " << ink.top() << "-" << ink.bottom();
}

TEST_F(FormTest, ClearEfRepaintsThePatternAndKeepsTheGrid)
{
    PatternGrid.At(3, 4) = Cin;
    PatternGrid.At(4, 4) = 7; // not a kind: drawn white, kept
    PatternGrid.At(5, 63) = GND;
    PatternGrid.At(6, 70) = Cdrv; // below the surface
    const PatternGridData before = PatternGrid;
    // Something drawn over the pattern, as the field lines are.
    Canvas& canvas = form->Image1->GetCanvas();
    SetGridPen(canvas, clRed, TPenStyle::psSolid, 1);
    // y = 45 is the middle of row 4 (10 * 4 + 5), the row of three of the cells whose colours are
    // checked after the click.
    canvas.MoveTo(0, 45);
    canvas.LineTo(800, 45);

    form->Button5->click();

    // The repaint only reads the grid: the odd value 7 and the cell in row 70 must both survive
    // it.
    EXPECT_EQ(PatternGrid, before);
    EXPECT_EQ(CellColour(3, 4), clBlue);
    EXPECT_EQ(CellColour(4, 4), clWhite);
    EXPECT_EQ(CellColour(5, 63), clGreen);
    EXPECT_EQ(CellColour(9, 4), clWhite); // the red line is gone
    EXPECT_EQ(form->Button5->text(), "Clear EF");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FormTest, ButtonFiveWhileCalculatingOnlyStopsTheRun)
{
    PatternGrid.At(3, 4) = Cin; // not drawn yet: a repaint would show it
    // Setting the flag by hand stands for a run, so the click meets the button in its "Skip Cal"
    // role with no real calculation under way.
    Calculating = 1;
    form->Button5->setText("Skip Cal");

    form->Button5->click();

    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(form->Button5->text(), "Clear EF");
    // The cell is in the grid but still white, so this click did not repaint as "Clear EF" does.
    EXPECT_EQ(CellColour(3, 4), clWhite);
}

// An exception escaping a handler is shown, the rest of that handler is
// skipped, and the window goes on working.
TEST_F(FormTest, AnExceptionInAHandlerIsShownAndTheWindowGoesOn)
{
    // An event filter sees the release before the button does. Throwing there keeps the button
    // from completing its click, so its handler never starts. The flag is set before the throw,
    // which lets the second click through.
    struct ThrowOnce : QObject {
        bool thrown = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (!thrown && event->type() == QEvent::MouseButtonRelease) {
                thrown = true;
                throw std::runtime_error("disk on fire");
            }
            return false;
        }
    } filter;
    form->Button5->installEventFilter(&filter);
    PatternGrid.At(3, 3) = Cdrv; // "Clear EF" draws it

    // Real mouse events are needed here: click() would send no release for the filter to catch.
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    // The shown text ends with a full stop that the exception's own text does not have.
    EXPECT_EQ(exceptions, QStringList { "disk on fire." });
    EXPECT_EQ(CellColour(3, 3), clWhite);

    QTest::mouseClick(form->Button5, Qt::LeftButton);
    // The second click reaches the handler and draws the cell, although the button never saw the
    // release of the first.
    EXPECT_EQ(CellColour(3, 3), clRed);
    EXPECT_EQ(exceptions.size(), 1);
}
