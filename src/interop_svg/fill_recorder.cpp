/*
 * Supplies a paint engine that stores fills in a list and the paint device that hands this engine
 * to QPainter. The painter reports transform and brush changes through updateState, and the filled
 * shapes end up in Keep, which copies the path together with the state last reported. A caller
 * paints, ends the painter and then collects the list with TakeFills.
 */
#include "fill_recorder.h"

#include <QPolygonF>

namespace {

class FillRecordingEngine final : public QPaintEngine {
public:
    // Claiming every feature leaves QPainter no reason to emulate one, such as transforming shapes
    // before the engine sees them.
    FillRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& changed) override
    {
        // Only the parts flagged as dirty are fresh; the members carry the others over from
        // earlier calls.
        if (changed.state() & QPaintEngine::DirtyTransform)
            transform_ = changed.transform();
        if (changed.state() & QPaintEngine::DirtyBrush)
            brush_ = changed.brush();
    }

    void drawPath(const QPainterPath& path) override { Keep(path, std::nullopt); }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            Keep(path, std::nullopt);
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF exact(rects[i]);
            drawRects(&exact, 1);
        }
    }

    void drawEllipse(const QRectF& box) override
    {
        QPainterPath path;
        path.addEllipse(box);
        // The box goes along because the path holds only Bézier curves, from which the exact
        // ellipse could not be read back.
        Keep(path, box);
    }
    void drawEllipse(const QRect& box) override { drawEllipse(QRectF(box)); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (mode == QPaintEngine::PolylineMode)
            return; // a line, not an area
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon.append(points[i]);
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        // Convex mode lands on the winding rule too, which makes no difference: both rules fill a
        // convex outline alike.
        path.setFillRule(mode == QPaintEngine::OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        Keep(path, std::nullopt);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> exact(points, points + count);
        drawPolygon(exact.data(), count, mode);
    }

    // Text, images and lines are no copper.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawTextItem(const QPointF&, const QTextItem&) override { }
    void drawLines(const QLineF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }

    std::vector<RecordedFill> fills;

private:
    void Keep(const QPainterPath& path, std::optional<QRectF> ellipse)
    {
        // A shape with no brush is at most an outline. The default brush is NoBrush as well, so
        // nothing is kept before the painter has reported one.
        if (brush_.style() == Qt::NoBrush || path.isEmpty())
            return;
        fills.push_back({ path, transform_, brush_.color(), ellipse });
    }

    QTransform transform_;
    QBrush brush_;
};

} // namespace

FillRecorder::FillRecorder()
    : engine_(std::make_unique<FillRecordingEngine>())
{ }

FillRecorder::~FillRecorder() = default;

QPaintEngine* FillRecorder::paintEngine() const
{
    return engine_.get();
}

std::vector<RecordedFill> FillRecorder::TakeFills()
{
    // The cast relies on the constructor being the one place that sets engine_. Moving the list
    // out leaves the engine with an empty one.
    return std::move(static_cast<FillRecordingEngine*>(engine_.get())->fills);
}

int FillRecorder::metric(PaintDeviceMetric metric) const
{
    // 96 dots per inch is the density of the CSS pixel, the same one svg_size.cpp converts with.
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0; // no pixels: nothing is drawn, only kept
    }
}
