#pragma once
// A mouse as the user moves it: events enter through the window system
// interface, so Qt's own delivery (its grab on every press included) runs
// before the program's routing. The pointer moves to a point before it
// presses or releases there, as a real one does.

#include <QEvent>
#include <QPoint>
#include <QWidget>

class UserPointer {
public:
    explicit UserPointer(QWidget* window)
        : window_(window)
    { }

    // Points are in the window's client coordinates; they may lie outside
    // the window while a button is held.
    void MoveTo(QPoint to);
    void Press(Qt::MouseButton button, QPoint at);
    void Release(Qt::MouseButton button, QPoint at);
    void Drag(Qt::MouseButton button, QPoint from, QPoint to);

private:
    void Send(QEvent::Type type, Qt::MouseButton button);

    QWidget* window_;
    QPoint at_ { -1, -1 };
    Qt::MouseButtons held_;
    // Events far apart in time, so two presses never make a double click.
    int timestamp_ = 0;
};
