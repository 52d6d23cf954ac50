/*
 * Turns Qt mouse events into calls of the handlers registered per control. The application-wide
 * filter first finds the control Qt delivered to, then picks its own target: the captured control
 * if there is one, otherwise the control under the pointer. A left press sets the capture and the
 * left release clears it after delivery. If either control has handlers the event stops here;
 * otherwise Qt handles it as usual.
 */
#include "toolkit/pointer_router.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <optional>

namespace {

bool IsPointerEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        // Other buttons, such as back and forward, have no counterpart. Deliver then calls no
        // handler, though eventFilter still consumes the event over a routed control.
        return std::nullopt;
    }
}

TShiftState ShiftOf(const QMouseEvent& event)
{
    std::uint8_t bits = 0;
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    if (keys & Qt::ShiftModifier)
        bits |= ssShift;
    if (keys & Qt::AltModifier)
        bits |= ssAlt;
    if (keys & Qt::ControlModifier)
        bits |= ssCtrl;
    if (buttons & Qt::LeftButton)
        bits |= ssLeft;
    if (buttons & Qt::RightButton)
        bits |= ssRight;
    if (buttons & Qt::MiddleButton)
        bits |= ssMiddle;
    if (event.type() == QEvent::MouseButtonDblClick)
        bits |= ssDouble;
    return TShiftState(bits);
}

} // namespace

PointerRouter::PointerRouter(QWidget* form)
    : QObject(form)
    , form_(form)
{
    // An application-wide filter sees every pointer event before any widget
    // of the form, whichever widget Qt chose to deliver it to.
    qApp->installEventFilter(this);
}

PointerRouter::~PointerRouter()
{
    qApp->removeEventFilter(this);
}

PointerRouter::Handlers& PointerRouter::HandlersOf(QWidget* control)
{
    // Moves without a button held must reach the control too.
    control->setMouseTracking(true);
    // The first registration for a control creates its entry with empty handlers, which Deliver
    // tests before calling.
    return handlers_[control];
}

void PointerRouter::OnMouseDown(QWidget* control, ButtonHandler handler)
{
    HandlersOf(control).down = std::move(handler);
}

void PointerRouter::OnMouseMove(QWidget* control, MoveHandler handler)
{
    HandlersOf(control).move = std::move(handler);
}

void PointerRouter::OnMouseUp(QWidget* control, ButtonHandler handler)
{
    HandlersOf(control).up = std::move(handler);
}

QWidget* PointerRouter::ControlOf(QWidget* widget) const
{
    // The form may be a window of its own or hosted inside another one (a
    // main window with a menu bar): only its own widgets are routed.
    if (!widget || (widget != form_ && !form_->isAncestorOf(widget)))
        return nullptr;
    // Climbs from a nested widget to the form's direct child, the level at which handlers are
    // registered. The form itself stops the loop at once.
    while (widget && widget != form_ && widget->parentWidget() != form_)
        widget = widget->parentWidget();
    return widget;
}

QWidget* PointerRouter::ControlAt(QPoint formPos) const
{
    if (QWidget* child = form_->childAt(formPos))
        return ControlOf(child);
    return form_->rect().contains(formPos) ? form_ : nullptr;
}

bool PointerRouter::Routed(QWidget* control) const
{
    return control && handlers_.contains(control);
}

bool PointerRouter::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter also sees events sent to objects that are not widgets, such as the
    // QWindow behind the form; those must pass for the widget event to follow.
    if (!IsPointerEvent(event->type()) || !watched->isWidgetType())
        return false;
    QWidget* receiver = ControlOf(static_cast<QWidget*>(watched));
    if (!receiver)
        return false; // another window: a dialog, a drop-down list
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    const QPointF at = form_->mapFromGlobal(mouse.globalPosition());
    // Rounds down rather than towards zero: -0.5 becomes -1, outside the form, where a plain cast
    // would give 0 and hit its first pixel.
    const QPoint formPos(
        static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));

    // Has to run before the target is chosen. The left release itself is exempt because the button
    // is already missing from its held set, yet it must still reach the captured control.
    if (capture_ && !(mouse.buttons() & Qt::LeftButton)
        && event->type() != QEvent::MouseButtonRelease)
        capture_ = nullptr; // the release was lost, e.g. to a modal box
    QWidget* target = capture_ ? capture_.data() : ControlAt(formPos);
    const bool pressing
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // A control without handlers is captured too, so dragging off a button does not send moves to
    // the controls it passes over.
    if (pressing && mouse.button() == Qt::LeftButton && !capture_)
        capture_ = target;
    // The receiver counts as well: after a right press on a routed control, Qt keeps sending it
    // the moves even over an unrouted button. Those are swallowed without a handler call.
    const bool consume = Routed(target) || Routed(receiver);
    if (Routed(target))
        Deliver(target, mouse, formPos);
    if (event->type() == QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton)
        capture_ = nullptr;
    return consume;
}

void PointerRouter::Deliver(QWidget* target, const QMouseEvent& event, QPoint formPos)
{
    const Handlers& handlers = handlers_.at(target);
    // Handlers expect their own control's coordinates: form point (10, 5) with the control at (30,
    // 0) gives (-20, 5) during a capture.
    const QPoint local = target == form_ ? formPos : formPos - target->pos();
    const TShiftState shift = ShiftOf(event);
    switch (event.type()) {
    case QEvent::MouseMove:
        if (handlers.move)
            handlers.move(shift, local.x(), local.y());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (const auto button = ButtonOf(event.button()); button && handlers.down)
            handlers.down(*button, shift, local.x(), local.y());
        break;
    case QEvent::MouseButtonRelease:
        if (const auto button = ButtonOf(event.button()); button && handlers.up)
            handlers.up(*button, shift, local.x(), local.y());
        break;
    default:
        break;
    }
}
