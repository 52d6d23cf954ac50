/*
 * Draws a sweep plot with QPainter and passes the drawing on to be written as a picture.
 * WriteSweepPlot asks SweepPlotDrawing for a drawing, which holds a paint function for either the
 * heat table or the curve panels. For curves, PaintSweepPlot divides the picture into panels and
 * PaintPanel fills one: it gathers the data's ranges first, because ticks, curves and error bars
 * are all placed through the one mapping built from them. The painter's pen, brush and font carry
 * over from panel to panel, so each step sets what it depends on.
 */
#include "render/sweep_plot.h"

#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/picture_file.h"
#include "render/round_ticks.h"
#include "render/sweep_heat_table.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Spreads count curves evenly over 0 to 0.85: three curves get 0, 0.425 and 0.85. A single curve
// takes 0, which also keeps count - 1 from being a zero divisor.
QColor CurveColour(std::size_t k, std::size_t count)
{
    // Along viridis, short of its pale yellow end, which would not show on white.
    const double t
        = count <= 1 ? 0.0 : 0.85 * static_cast<double>(k) / static_cast<double>(count - 1);
    const Rgb rgb = Viridis(t);
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Six significant digits with trailing zeros dropped, so a tick that carries rounding residue,
// such as 0.30000000000000004, reads 0.3.
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

// Starts inverted, low above high, so that the first finite value taken sets both ends and an
// untouched range can be told as empty.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Take(double v)
    {
        // An infinite end would leave no usable scale for the other points.
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // An empty or single-valued range opened around its value.
    void Open()
    {
        // Still inverted means that no finite value came, and the axis then runs from 0 to 1.
        if (!(low <= high))
            low = 0.0, high = 1.0;
        if (low == high) {
            // px and py divide by high - low, so a single value needs room: 5 opens to 4.5 to 5.5,
            // and 0, where a tenth would be nothing, to -1 to 1.
            const double pad = low == 0.0 ? 1.0 : std::abs(low) * 0.1;
            low -= pad;
            high += pad;
        }
    }
};

void PaintPanel(QPainter& painter, const QRect& rect, const SweepPlotFigure& figure,
    const std::string& xKey, bool legend)
{
    Range xs, ys;
    for (const SweepPlotCurve& curve : figure.curves)
        for (std::size_t k = 0; k < curve.x.size(); ++k) {
            // y and error are read at x's indices, so both must be at least as long as x. The y
            // range takes both ends of the error bar, which keeps the caps inside the axes.
            xs.Take(curve.x[k]);
            ys.Take(curve.y[k] - curve.error[k]);
            ys.Take(curve.y[k] + curve.error[k]);
        }
    xs.Open();
    ys.Open();
    // The margins hold the text: y numbers on the left, the figure's name above, x numbers and
    // xKey below.
    const QRect area = rect.adjusted(80, 40, -20, -60);
    const auto px
        = [&](double x) { return area.left() + (x - xs.low) / (xs.high - xs.low) * area.width(); };
    // Pixel rows grow downwards, so the value is subtracted from the bottom: with a range of 0 to
    // 10 and a height of 200, 5 lands 100 pixels above it.
    const auto py = [&](double y) {
        return area.bottom() - (y - ys.low) / (ys.high - ys.low) * area.height();
    };

    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(rect.left(), rect.top() + 8, rect.width(), 24), Qt::AlignHCenter,
        QString::fromStdString(figure.name));
    font.setBold(false);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawRect(area);
    for (const double x : RoundTicks(xs.low, xs.high, 6)) {
        painter.drawLine(QPointF(px(x), area.bottom()), QPointF(px(x), area.bottom() + 5));
        painter.drawText(
            QRectF(px(x) - 40, area.bottom() + 6, 80, 16), Qt::AlignHCenter, Number(x));
    }
    // The label's box ends 72 pixels into the panel and the tick starts at 75, which leaves a gap
    // of 3.
    for (const double y : RoundTicks(ys.low, ys.high, 6)) {
        painter.drawLine(QPointF(area.left() - 5, py(y)), QPointF(area.left(), py(y)));
        painter.drawText(
            QRectF(rect.left(), py(y) - 8, 72, 16), Qt::AlignRight | Qt::AlignVCenter, Number(y));
    }
    painter.drawText(QRect(area.left(), area.bottom() + 26, area.width(), 18), Qt::AlignHCenter,
        QString::fromStdString(xKey));

    for (std::size_t c = 0; c < figure.curves.size(); ++c) {
        const SweepPlotCurve& curve = figure.curves[c];
        const QColor colour = CurveColour(c, figure.curves.size());
        painter.setPen(QPen(colour, 2));
        QPainterPath line;
        for (std::size_t k = 0; k < curve.x.size(); ++k) {
            const QPointF at(px(curve.x[k]), py(curve.y[k]));
            k == 0 ? line.moveTo(at) : line.lineTo(at);
            // The error bar, with its caps.
            const double top = py(curve.y[k] + curve.error[k]);
            const double bottom = py(curve.y[k] - curve.error[k]);
            painter.drawLine(QPointF(at.x(), top), QPointF(at.x(), bottom));
            painter.drawLine(QPointF(at.x() - 4, top), QPointF(at.x() + 4, top));
            painter.drawLine(QPointF(at.x() - 4, bottom), QPointF(at.x() + 4, bottom));
            painter.setBrush(colour);
            painter.drawEllipse(at, 3.5, 3.5);
            // The brush has to be off again before drawPath, which would otherwise fill the area
            // the curve encloses, and before the next panel's drawRect.
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPath(line);
        if (legend && !curve.label.empty()) {
            // The row follows the curve's index, so the third curve sits 44 pixels below the top,
            // and a curve without a label leaves its row blank.
            const int y = area.top() + 8 + static_cast<int>(c) * 18;
            painter.drawLine(area.left() + 10, y + 6, area.left() + 30, y + 6);
            painter.setPen(Qt::black);
            painter.drawText(QRect(area.left() + 36, y - 2, area.width() - 40, 16), Qt::AlignLeft,
                QString::fromStdString(curve.label));
        }
    }
}

void PaintSweepPlot(QPainter& painter, const QSize& size, const SweepPlot& plot)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(QRect(0, 6, size.width(), 24), Qt::AlignHCenter,
        QString::fromStdString(plot.title) + QStringLiteral(" (error bars: the estimated ±)"));
    const int columns = plot.figures.size() > 1 ? 2 : 1;
    // Rounds up, so three figures take two rows and the last cell stays blank.
    const int rows = static_cast<int>((plot.figures.size() + 1) / 2);
    const int width = size.width() / columns;
    // The top 30 pixels belong to the title. In a 1200 by 900 picture three figures get panels of
    // 600 by 435; max avoids a division by zero when there are no figures.
    const int height = (size.height() - 30) / std::max(rows, 1);
    for (std::size_t k = 0; k < plot.figures.size(); ++k) {
        const QRect panel(
            static_cast<int>(k % 2) * width, 30 + static_cast<int>(k / 2) * height, width, height);
        // Only the first panel has the legend. Colours go by a curve's position, so it serves the
        // other panels as long as their figures list the same curves in the same order.
        PaintPanel(painter, panel, plot.figures[k], plot.xKey, k == 0);
    }
}

} // namespace

PictureDrawing SweepPlotDrawing(const SweepPlot& plot)
{
    const QSize size(SweepPlotWidth, SweepPlotHeight);
    const QString title = QString::fromStdString(plot.title);
    // The paint function reads plot.table again when it runs, so the table must still be there by
    // then; title is copied into it.
    if (plot.table)
        return { size, LeastHeatTableSize,
            [&plot, title](QPainter& painter, const QSize& logical) {
                PaintSweepHeatTable(painter, logical, title, *plot.table);
            },
            title };
    return { size, size,
        [&plot](
            QPainter& painter, const QSize& logical) { PaintSweepPlot(painter, logical, plot); },
        title };
}

bool WriteSweepPlot(const SweepPlot& plot, const std::string& path, std::string& error)
{
    // Qt needs a QGuiApplication before it can handle fonts, so this comes before anything is
    // drawn.
    EnsureGuiApplication();
    return WritePicture(SweepPlotDrawing(plot), {}, path, error);
}
