#include "toolkit/message_box.h"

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

void ShowModal(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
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
