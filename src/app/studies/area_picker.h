#pragma once
// Picking a study's area by dragging on the drawing area, started from the
// study's dialog: a press sets one corner (or one end of a line), the drag
// shows the rectangle (or line) dashed over the layout, the release sets the
// other. Escape, another button, or a press outside the drawing area gives
// up. While it lasts the picker takes every pointer and key event of the
// window ahead of the form's own routing, so nothing is painted or erased
// by the drag; once it ends the drawing area edits as always.

#include "study/scan_area.h"

#include <QWidget>
#include <optional>

class QEventLoop;

class AreaPicker : public QWidget {
public:
    // Over drawingArea, showing shown until the drag starts.
    AreaPicker(QWidget& drawingArea, ScanShape shape, const CellRect& shown);

    // Runs until the release or until given up; the picked cells, corners
    // ordered for a rectangle, the line's ends as dragged.
    std::optional<CellRect> Pick();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint CellAt(QPoint pixel) const;
    void Press(const QMouseEvent& event);
    void Move(const QMouseEvent& event);
    void Finish(bool picked);

    ScanShape shape_;
    CellRect cells_;
    bool dragging_ = false;
    bool picked_ = false;
    QEventLoop* loop_ = nullptr;
};
