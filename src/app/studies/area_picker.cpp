/*
 * Runs a nested event loop inside Pick() while an application-wide event filter turns mouse and
 * key events into calls of Press, Move and Finish. Press and Move update cells_, which paintEvent
 * draws, and Finish leaves its verdict in picked_ and quits the loop so that Pick() can return.
 * Once a drag has begun, c0 and r0 hold the pressed cell and c1 and r1 the cell under the pointer;
 * only Pick() and the painting put them in ascending order.
 */
#include "app/studies/area_picker.h"

#include "pattern/pattern_grid.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

AreaPicker::AreaPicker(QWidget& drawingArea, ScanShape shape, const CellRect& shown)
    : QWidget(&drawingArea)
    , shape_(shape)
    , cells_(shown)
{
    setObjectName(QStringLiteral("areaPicker"));
    setGeometry(drawingArea.rect());
    setCursor(Qt::CrossCursor);
}

std::optional<CellRect> AreaPicker::Pick()
{
    show();
    raise();
    // Installed last, it sees the events before the form's routing does.
    qApp->installEventFilter(this);
    QEventLoop loop;
    // loop_ points at a local, so it is set only around exec(); Finish tests it before quitting.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    qApp->removeEventFilter(this);
    hide();
    if (!picked_)
        return std::nullopt;
    CellRect cells = cells_;
    if (shape_ == ScanShape::Rectangle)
        cells = { std::min(cells_.c0, cells_.c1), std::min(cells_.r0, cells_.r1),
            std::max(cells_.c0, cells_.c1), std::max(cells_.r0, cells_.r1) };
    return cells;
}

QPoint AreaPicker::CellAt(QPoint pixel) const
{
    // Integer division finds the cell: x = 3 * CellPixels is in column 3, one pixel less in column
    // 2. The clamp lets a drag leave the widget and still end on the nearest edge cell.
    return { std::clamp(pixel.x() / CellPixels, 0, GridColumns - 1),
        std::clamp(pixel.y() / CellPixels, 0, VisibleRows - 1) };
}

void AreaPicker::Finish(bool picked)
{
    picked_ = picked;
    if (loop_)
        loop_->quit();
}

bool AreaPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events for every object of the application, so the type check has to come
    // before the cast, and other windows' events pass through untouched.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this event, so it has to start a drag like a
    // plain press.
    case QEvent::MouseButtonDblClick:
        Press(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        Move(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        // Move comes first so that the release position is the final corner. A release without a
        // drag is swallowed and picking goes on.
        if (dragging_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Move(*static_cast<QMouseEvent*>(event));
            Finish(true);
        }
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Finish(false);
        return true;
    default:
        return false;
    }
}

void AreaPicker::Press(const QMouseEvent& event)
{
    // The event's local position is relative to the watched widget, which may be another child of
    // the window, hence the way through global coordinates.
    const QPoint at = mapFromGlobal(event.globalPosition()).toPoint();
    if (event.button() != Qt::LeftButton || !rect().contains(at)) {
        Finish(false);
        return;
    }
    const QPoint cell = CellAt(at);
    cells_ = { cell.x(), cell.y(), cell.x(), cell.y() };
    dragging_ = true;
    update();
}

void AreaPicker::Move(const QMouseEvent& event)
{
    if (!dragging_)
        return;
    const QPoint cell = CellAt(mapFromGlobal(event.globalPosition()).toPoint());
    cells_.c1 = cell.x();
    cells_.r1 = cell.y();
    update();
}

void AreaPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(Qt::black, 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto centre = [](int column, int row) {
        return QPoint(CellPixels * column + CellPixels / 2, CellPixels * row + CellPixels / 2);
    };
    if (shape_ == ScanShape::Line) {
        painter.drawLine(centre(cells_.c0, cells_.r0), centre(cells_.c1, cells_.r1));
        return;
    }
    // The cells' outer edges.
    const int c0 = std::min(cells_.c0, cells_.c1), c1 = std::max(cells_.c0, cells_.c1);
    const int r0 = std::min(cells_.r0, cells_.r1), r1 = std::max(cells_.r0, cells_.r1);
    // Columns 2 to 4 are 3 cells wide, hence the + 1. The inset of one pixel keeps the two pixel
    // wide pen inside the cells' edges, so it is not clipped at the widget's border.
    painter.drawRect(QRect(
        CellPixels * c0, CellPixels * r0, CellPixels * (c1 - c0 + 1), CellPixels * (r1 - r0 + 1))
                         .adjusted(1, 1, -1, -1));
}
