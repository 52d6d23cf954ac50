/*
 * Builds the fixed-size top-level window and keeps a pointer to one registered form for MainForm
 * to hand out. Its close event applies the shared close rule first and accepts the event only when
 * that rule did not turn it into a request to terminate the application.
 */
#include "toolkit/form.h"

#include "toolkit/application.h"

#include <QCloseEvent>
#include <QPalette>

namespace {

TForm* mainForm = nullptr;

} // namespace

TForm* MainForm()
{
    return mainForm;
}

TForm::TForm(int clientWidth, int clientHeight, const QString& caption)
    : QWidget(nullptr,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    // A single fixed border: the size cannot be dragged.
    setFixedSize(clientWidth, clientHeight);
    // The window's background is the button-face colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    if (!mainForm)
        mainForm = this;
}

TForm::~TForm()
{
    // Destroying another form leaves the registration alone. Forms still open are not promoted
    // here; the next one constructed takes the empty place.
    if (mainForm == this)
        mainForm = nullptr;
}

bool DeferCloseWhilePumping(QCloseEvent* event)
{
    if (!InsideMessagePump() || !Application)
        return false;
    event->ignore();
    Application->Terminate();
    return true;
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (!DeferCloseWhilePumping(event))
        event->accept();
}
