#pragma once
// A paint device that keeps what is filled on it instead of drawing it: each
// filled path, rectangle, ellipse and polygon with its transform and the
// brush's colour. Qt SVG draws a document on it, so its geometry comes out as
// exact as Qt SVG reads it; outlines (pens), text and images are no copper
// and are left out.

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

struct RecordedFill {
    QPainterPath path; // in the painter's coordinates, with its fill rule
    QTransform transform; // from those to the device's
    QColor colour;
    std::optional<QRectF> ellipse; // when an ellipse in that box was filled
};

class FillRecorder : public QPaintDevice {
public:
    FillRecorder();
    ~FillRecorder() override;

    QPaintEngine* paintEngine() const override;
    std::vector<RecordedFill> TakeFills();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> engine_;
};
