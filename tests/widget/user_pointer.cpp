/*
 * Turns moves, presses and releases into Qt mouse events, all sent through Send with the position,
 * held buttons and time kept from call to call.
 */
#include "user_pointer.h"

#include <QCoreApplication>
#include <QWindow>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
    int timestamp);
QT_END_NAMESPACE

void UserPointer::Send(QEvent::Type type, Qt::MouseButton button)
{
    // The handle is null until the widget has a native window, so the widget must have been shown
    // or created first.
    QWindow* window = window_->windowHandle();
    timestamp_ += 10000;
    qt_handleMouseEvent(
        window, at_, window->mapToGlobal(at_), held_, button, type, Qt::NoModifier, timestamp_);
    QCoreApplication::processEvents();
}

void UserPointer::MoveTo(QPoint to)
{
    if (to == at_)
        return;
    at_ = to;
    Send(QEvent::MouseMove, Qt::NoButton);
}

void UserPointer::Press(Qt::MouseButton button, QPoint at)
{
    MoveTo(at);
    // Updated before sending, so a press reports its button as held and a release no longer does.
    held_ |= button;
    Send(QEvent::MouseButtonPress, button);
}

void UserPointer::Release(Qt::MouseButton button, QPoint at)
{
    MoveTo(at);
    held_ &= ~Qt::MouseButtons(button);
    Send(QEvent::MouseButtonRelease, button);
}

void UserPointer::Drag(Qt::MouseButton button, QPoint from, QPoint to)
{
    Press(button, from);
    MoveTo(to);
    Release(button, to);
}
