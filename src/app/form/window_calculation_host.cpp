/*
 * Forwards what a run asks of its host to the form's widgets, the shared PatternGrid and the
 * message loop. Captions and enabled states find their widget through Control, cell changes
 * collect in gridChanges_, and the Calculating flag is read and set through the form.
 */
#include "app/form/window_calculation_host.h"

#include "app/form/interaction_state.h"
#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <cstdlib>

namespace {
QString ToQString(std::string_view text)
{
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

Canvas& WindowCalculationHost::DrawingCanvas()
{
    return form_.Image1->GetCanvas();
}

PatternGridData& WindowCalculationHost::Grid()
{
    return PatternGrid;
}

void WindowCalculationHost::SetCell(int column, int row, CellKind kind)
{
    // Goes through Edits instead of writing to Grid(), so the run's changes can be undone.
    form_.Edits.Set(gridChanges_, column, row, kind);
}

void WindowCalculationHost::Pump()
{
    // Handlers run in here: a press of "Skip Cal" can clear the Calculating flag during this call.
    ProcessMessages();
}

void WindowCalculationHost::ShowMessage(std::string_view text)
{
    MessageBox(ToQString(text));
}

QWidget* WindowCalculationHost::Control(RunControl control) const
{
    switch (control) {
    case RunControl::Label17:
        return form_.Label17;
    case RunControl::Label25:
        return form_.Label25;
    case RunControl::Label28:
        return form_.Label28;
    case RunControl::Label29:
        return form_.Label29;
    case RunControl::Button2:
        return form_.Button2;
    case RunControl::Button3:
        return form_.Button3;
    case RunControl::Button4:
        return form_.Button4;
    case RunControl::Button5:
        return form_.Button5;
    }
    return nullptr;
}

void WindowCalculationHost::SetCaption(RunControl control, std::string_view text)
{
    if (control == RunControl::Button5) {
        form_.Button5->setText(ToQString(text));
        return;
    }
    // The cast is unchecked: only labels may reach it, since Button2 to Button4 are QPushButtons.
    static_cast<TLabel*>(Control(control))->SetCaption(ToQString(text));
}

void WindowCalculationHost::SetEnabled(RunControl control, bool enabled)
{
    Control(control)->setEnabled(enabled);
}

bool WindowCalculationHost::Calculating()
{
    return form_.Busy();
}

void WindowCalculationHost::SetCalculating(bool calculating)
{
    form_.SetCalculating(calculating);
}

int WindowCalculationHost::DensityIndex()
{
    // -1 when nothing is selected.
    return form_.ComboBox1->currentIndex();
}

void WindowCalculationHost::Exit(int status)
{
    // The standard exit path, without returning to the window.
    std::exit(status);
}
