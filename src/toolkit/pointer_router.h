#pragma once
// Delivers the window's pointer events the way the program's handlers expect
// them, which is not how Qt delivers them: Qt grabs the pointer for the
// widget under it on every press, while here only a left press captures it
// (until the left button is released). Without a capture, every move and
// release goes to the topmost visible control under the pointer, or to the
// window itself where no control lies. Handlers get coordinates relative to
// their control (outside its bounds while captured, negative included) and
// the shift state: the buttons and modifier keys held, the pressed button
// already in it.
//
// Controls without handlers of their own (buttons, the palette) keep Qt's
// delivery for everything they capture or lie under.

#include "toolkit/shift_state.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QMouseEvent;

class PointerRouter : public QObject {
public:
    using ButtonHandler = std::function<void(TMouseButton, TShiftState, int x, int y)>;
    using MoveHandler = std::function<void(TShiftState, int x, int y)>;

    // form: the form whose events are routed, a window of its own or hosted
    // in one; control: the form itself or one of its direct children.
    explicit PointerRouter(QWidget* form);
    ~PointerRouter() override;

    void OnMouseDown(QWidget* control, ButtonHandler handler);
    void OnMouseMove(QWidget* control, MoveHandler handler);
    void OnMouseUp(QWidget* control, ButtonHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers {
        ButtonHandler down;
        MoveHandler move;
        ButtonHandler up;
    };

    Handlers& HandlersOf(QWidget* control);
    // The form's direct child that holds widget, the form itself, or null
    // for a widget of another window.
    QWidget* ControlOf(QWidget* widget) const;
    // The topmost visible control at a point of the form, the form where no
    // control lies, null outside the form.
    QWidget* ControlAt(QPoint formPos) const;
    bool Routed(QWidget* control) const;
    void Deliver(QWidget* target, const QMouseEvent& event, QPoint formPos);

    QWidget* form_;
    QPointer<QWidget> capture_;
    std::map<QWidget*, Handlers> handlers_;
};
