#include "toolkit/message_box.h"

#include "toolkit/form.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace {

BoxHandler& MessageHandler()
{
    static BoxHandler handler;
    return handler;
}

BoxHandler& ExceptionHandler()
{
    static BoxHandler handler;
    return handler;
}

// The box is centred on the active window of the program, or, when none is
// active (the user is in another program), on the main form's window rather
// than on the screen.
QWidget* BoxParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return MainForm() ? MainForm()->window() : nullptr;
}

void ShowModal(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, BoxParent());
    box.exec();
}

} // namespace

void MessageBox(const QString& text)
{
    if (MessageHandler())
        MessageHandler()(text);
    else
        ShowModal(QMessageBox::NoIcon, QString(), text);
}

void ShowExceptionBox(const QString& message)
{
    const QString text = ExceptionBoxText(message);
    if (ExceptionHandler())
        ExceptionHandler()(text);
    else
        ShowModal(QMessageBox::Critical, QApplication::applicationDisplayName(), text);
}

BoxHandler SetMessageBoxHandler(BoxHandler handler)
{
    return std::exchange(MessageHandler(), std::move(handler));
}

BoxHandler SetExceptionBoxHandler(BoxHandler handler)
{
    return std::exchange(ExceptionHandler(), std::move(handler));
}

QString ExceptionBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}
