// Painting with the left button, erasing a rectangle with the right one.
#include "app/form/mouse_editing.h"

#include "app/form/interaction_state.h"
#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "pattern/drawing.h"
#include "pattern/pattern_grid.h"

#include <algorithm>

namespace {

struct Cell {
    int column;
    int row;
};

// Integer division truncates toward zero: x from -9 to 9 is column 0.
Cell CellAt(int x, int y)
{
    return { std::clamp(x / CellPixels, 0, GridColumns - 1),
        std::clamp(y / CellPixels, 0, GridRows - 1) };
}

CellKind PaletteKind()
{
    // Items "Cin(Blue)", "Cdrv(Red)", "GND(Green)", "Finger(Gray)".
    return Cin + Form1->RadioGroup1->ItemIndex();
}

// One axis of the overlay: from the anchor to the pointer, whichever side
// the pointer is on. The anchor's pixel is covered, the pointer's never, so
// the pointer always lies just outside the overlay, over the drawing area.
struct Span {
    int start;
    int length;
};

Span SpanBetween(int anchor, int pointer)
{
    if (pointer >= anchor)
        return { anchor, pointer - anchor };
    return { pointer + 1, anchor - pointer };
}

// Shows the overlay over the rectangle between the erase anchor and the
// pointer, both in window coordinates.
void ShowEraseOverlayTo(int pointerX, int pointerY)
{
    TImage* overlay = Form1->Image2;
    const Span across = SpanBetween(Form1->Image1->x() + EraseAnchor.x, pointerX);
    const Span down = SpanBetween(Form1->Image1->y() + EraseAnchor.y, pointerY);
    overlay->show();
    overlay->setGeometry(across.start, down.start, across.length, down.length);
}

} // namespace

void PaintCellAt(int x, int y, bool paint)
{
    const Cell cell = CellAt(x, y);
    const CellKind kind = paint ? PaletteKind() : Empty;
    Form1->Edits.Set(Form1->Edits.Mouse, cell.column, cell.row, kind);
    Canvas& canvas = Form1->Image1->GetCanvas();
    DrawCellSquare(canvas, cell.column, cell.row, kind);
    DrawGridLines(canvas);
}

void HideEraseOverlay()
{
    TImage* overlay = Form1->Image2;
    overlay->hide();
    overlay->resize(overlay->width(), 0);
    overlay->resize(0, 0);
}

void TForm1::Image1MouseDown(TMouseButton, TShiftState shift, int x, int y)
{
    if (Calculating)
        return;
    if (shift.Contains(ssLeft)) {
        Edits.Begin(Edits.Mouse, "Paint");
        PaintCellAt(x, y, true);
    } else if (shift.Contains(ssRight)) {
        Edits.Begin(Edits.Mouse, "Erase");
        PaintCellAt(x, y, false);
        EraseAnchor = { x, y };
        EraseSelecting = 1;
        // The overlay's corner goes on the press point; it stays hidden and
        // 0 x 0 until the first move.
        Image2->move(Image2->x(), Image1->y() + y);
        Image2->move(Image1->x() + x, Image2->y());
    }
    // The middle button alone does nothing.
}

void TForm1::Image1MouseMove(TShiftState shift, int x, int y)
{
    if (Calculating)
        return;
    if (shift.Contains(ssLeft))
        PaintCellAt(x, y, true);
    else if (shift.Contains(ssRight) && EraseSelecting)
        ShowEraseOverlayTo(Image1->x() + x, Image1->y() + y);
}

void TForm1::Image2MouseMove(TShiftState shift, int x, int y)
{
    if (!Calculating && shift.Contains(ssRight) && EraseSelecting)
        ShowEraseOverlayTo(Image2->x() + x, Image2->y() + y);
}

void TForm1::FormMouseMove(TShiftState, int, int)
{
    if (Calculating)
        return;
    // Over the window's background the selection ends without erasing; the
    // cell emptied by the press is the step's only change.
    EraseSelecting = 0;
    HideEraseOverlay();
    Edits.Finish(Edits.Mouse);
}

void TForm1::Image1MouseUp(TMouseButton, TShiftState, int x, int y)
{
    if (Calculating)
        return;
    if (EraseSelecting) {
        const Cell release = CellAt(x, y);
        const Cell anchor = CellAt(EraseAnchor.x, EraseAnchor.y);
        const auto [left, right] = std::minmax(release.column, anchor.column);
        const auto [top, bottom] = std::minmax(release.row, anchor.row);
        EraseSelecting = 0;
        Canvas& canvas = Image1->GetCanvas();
        for (int column = left; column <= right; ++column) {
            for (int row = top; row <= bottom; ++row) {
                // Empty cells are left alone, and so is whatever is drawn
                // over them.
                if (PatternGrid.At(column, row) != Empty) {
                    DrawCellSquare(canvas, column, row, Empty);
                    Edits.Set(Edits.Mouse, column, row, Empty);
                }
            }
        }
        DrawGridLines(canvas);
    }
    EraseSelecting = 0;
    HideEraseOverlay();
    // A stroke or an erase ends with the release: one undoable step.
    Edits.Finish(Edits.Mouse);
}
