/*
 * Draws a line study as two stacked charts over the same true positions, with legends at the right
 * and wrapped lines of figures below. PaintLinearityPlot either paints at full size or shrinks a
 * larger layout; PaintPlotAt does the work in both cases. It sorts the rows, takes their ranges
 * and wraps the texts first, because the line counts and the widest legend text decide how much
 * room the axes get. The chart painters measure with the painter's current font, so that has to be
 * set before them.
 */
#include "render/plot_painting.h"

#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/round_ticks.h"
#include "render/text_lines.h"
#include "study/linearity.h"

#include <QPainterPath>
#include <algorithm>

namespace {

// One axis of a chart: a value range onto a pixel range, with round ticks.
struct Axis {
    double low = 0.0;
    double high = 1.0;
    double from = 0.0; // pixel of low
    double to = 1.0; // pixel of high

    // Linear, and from may be the larger pixel, as on the upright axes, where values grow upwards
    // and pixels downwards. With low 0, high 10, from 300 and to 100, the value 5 lands on 200.
    // high and low must differ, which Padded sees to.
    double Pixel(double value) const { return from + (value - low) / (high - low) * (to - from); }
};

// Adds 5 % of the span at each end and leaves the pixels for the caller to set. A range without a
// span is first widened by 1 each way: 3 to 3 becomes 2 to 4, then 1.9 to 4.1.
Axis Padded(double low, double high)
{
    if (!(high > low)) {
        low -= 1.0;
        high += 1.0;
    }
    const double pad = (high - low) * 0.05;
    return { low - pad, high + pad };
}

QColor ChannelColour(std::size_t k, std::size_t count)
{
    // Spreads the channels over the first 85 % of the colour scale: three of them take 0, 0.425
    // and 0.85. A single channel takes 0.3, which also avoids dividing by count - 1 = 0.
    const Rgb c = Viridis(count > 1 ? 0.85 * static_cast<double>(k) / (count - 1) : 0.3);
    return QColor(c.r, c.g, c.b);
}

// Frame, grid, tick labels and titles of one chart.
void PaintFrame(QPainter& painter, const Axis& x, const Axis& y, const QString& title,
    const QString& xTitle, const QString& yTitle)
{
    const QRectF frame(QPointF(x.from, y.to), QPointF(x.to, y.from));
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (const Axis* axis : { &x, &y }) {
        for (const double v : RoundTicks(axis->low, axis->high, 6)) {
            const double p = axis->Pixel(v);
            const QString label = QString::number(v);
            painter.setPen(QPen(QColor(225, 225, 225), 1));
            if (axis == &x) {
                painter.drawLine(QPointF(p, frame.top()), QPointF(p, frame.bottom()));
                painter.setPen(Qt::black);
                painter.drawText(
                    QPointF(p - metrics.horizontalAdvance(label) / 2.0, frame.bottom() + 16),
                    label);
            } else {
                painter.drawLine(QPointF(frame.left(), p), QPointF(frame.right(), p));
                painter.setPen(Qt::black);
                painter.drawText(QPointF(frame.left() - 8 - metrics.horizontalAdvance(label),
                                     p + metrics.ascent() / 2.0),
                    label);
            }
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.drawText(QPointF(frame.left(), frame.top() - 8), title);
    painter.drawText(
        QPointF(frame.center().x() - metrics.horizontalAdvance(xTitle) / 2.0, frame.bottom() + 34),
        xTitle);
    // Turned by -90 degrees the text runs upwards, so it starts half its length below the frame's
    // middle to end up centred. The save and restore keep the turn from the drawing that follows.
    painter.save();
    painter.translate(
        frame.left() - 52, frame.center().y() + metrics.horizontalAdvance(yTitle) / 2.0);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), yTitle);
    painter.restore();
}

// Joins the points in the order they are given, so rows must already be sorted. A single point
// gives no visible line, only its dot when dots is set.
void PaintSeries(QPainter& painter, const Axis& x, const Axis& y,
    const std::vector<std::pair<double, double>>& points, const QColor& colour, bool dots)
{
    QPainterPath path;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const QPointF p(x.Pixel(points[k].first), y.Pixel(points[k].second));
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.setPen(QPen(colour, 2));
    // drawPath would otherwise fill the area under an open line with whatever brush is set.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    if (!dots)
        return;
    painter.setBrush(colour);
    for (const auto& [px, py] : points)
        painter.drawEllipse(QPointF(x.Pixel(px), y.Pixel(py)), 3.5, 3.5);
}

// What the lower chart shows of channel k of a row: its ΔC in fF in a scan
// with field solves (ΔCp with self-capacitance), its rate of change in %
// otherwise.
double ChannelValue(const ScanRow& row, std::size_t k)
{
    // k has to be a valid index of the list that is read; the callers bound it by row.channels.
    if (row.capacitance) {
        const ChannelCapacitance& channel = row.capacitance->channels[k];
        return channel.deltaCp.value_or(channel.delta);
    }
    return row.channels[k].rateOfChange;
}

} // namespace

QString LinearityFiguresText(const std::vector<ScanRow>& rows, double pitchMm)
{
    const auto summary = LinearityOfRows(rows);
    if (!summary)
        return QStringLiteral("No position was reported: no channel responded to the finger.");
    // The figures come in cells and are turned into mm here: 0.1 cells at 5 mm a cell reads "0.500
    // mm [0.100 cells]".
    const auto figure = [pitchMm](double cells) {
        return QStringLiteral("%1 mm [%2 cells]")
            .arg(cells * pitchMm, 0, 'f', 3)
            .arg(cells, 0, 'f', 3);
    };
    return QStringLiteral("Max error %1, RMS error %2")
        .arg(figure(summary->maxError), figure(summary->rmsError));
}

// PaintPlotAt measures this same text to size the legend's room, so a longer wording widens the
// legend and narrows the charts.
QString ChannelLegendText(const Channel& channel, std::size_t k)
{
    return QStringLiteral("channel %1: %2 cells, (%3, %4)")
        .arg(k)
        .arg(channel.cells)
        .arg(channel.column, 0, 'f', 1)
        .arg(channel.row, 0, 'f', 1);
}

namespace {

constexpr int LineHeight = 18; // of the title and of the lines below the charts
constexpr int LegendGap = 46; // from the charts' right edge to the legend's text

// The ranges the charts show.
struct PlotRanges {
    std::vector<std::pair<double, double>> reported; // (true, reported) positions
    double low = 0.0, high = 0.0; // of the positions, true and reported
    double rateLow = 0.0, rateHigh = 0.0; // of the channels' values, 0 included
};

// The positions start from the first row's, as a line may lie far from 0, while the channels'
// values start from 0: -8 and -3 give -8 to 0. If no row has a line, the ranges stay 0 to 0 and
// Padded widens them.
PlotRanges RangesOf(const std::vector<ScanRow>& rows)
{
    PlotRanges ranges;
    bool first = true;
    for (const ScanRow& row : rows) {
        if (!row.line)
            continue;
        const double along = row.line->along;
        ranges.low = first ? along : std::min(ranges.low, along);
        ranges.high = first ? along : std::max(ranges.high, along);
        first = false;
        if (row.line->reported) {
            ranges.reported.emplace_back(along, *row.line->reported);
            ranges.low = std::min(ranges.low, *row.line->reported);
            ranges.high = std::max(ranges.high, *row.line->reported);
        }
        for (std::size_t k = 0; k < row.channels.size(); ++k) {
            ranges.rateLow = std::min(ranges.rateLow, ChannelValue(row, k));
            ranges.rateHigh = std::max(ranges.rateHigh, ChannelValue(row, k));
        }
    }
    return ranges;
}

// Below the charts, from the top: the field solve's setting with the error
// figure, the line, the position errors; each wrapped to width.
QStringList FooterLines(const QFontMetrics& text, int width, const ScanHeader& header,
    const std::vector<ScanRow>& rows, double pitchMm, const QString& delta)
{
    const CellRect& line = header.area.cells;
    QStringList footer;
    if (header.capacitance)
        footer << LinesWithin(
            text, FieldSolveText(*header.capacitance, delta, LargestChannelError(rows)), width);
    footer << LinesWithin(text,
        QStringLiteral("Line (%1, %2) to (%3, %4), step %5, finger of %6 cells, %7 mm a cell")
            .arg(line.c0)
            .arg(line.r0)
            .arg(line.c1)
            .arg(line.r1)
            .arg(header.area.step)
            .arg(header.stamp.size())
            .arg(QString::number(pitchMm)),
        width);
    footer << LinesWithin(text, LinearityFiguresText(rows, pitchMm), width);
    return footer;
}

// The reported position's chart above, the channels' below, sharing the
// true position's axis.
struct PlotAxes {
    Axis x, y, rateX, rate;
};

// Shares out the height left between title and footer: 55 % to the upper chart, then 60 px for its
// labels and the lower title, then the lower chart. A rect 720 px high from 0 with one title line
// and a footer of 54 px leaves 550: the upper chart runs from 60 to 362.5, the lower one from
// 422.5 to 620.
PlotAxes AxesOf(const PlotRanges& ranges, const QRect& rect, double left, double right,
    double titleHeight, int footerHeight)
{
    const double top = rect.top() + 60 + titleHeight;
    const double height = rect.height() - 116 - footerHeight - titleHeight;
    PlotAxes axes;
    axes.x = Padded(ranges.low, ranges.high);
    axes.x.from = left;
    axes.x.to = right;
    // The same range on both axes is what makes the ideal line the frame's diagonal; only the
    // pixels differ.
    axes.y = axes.x;
    axes.y.from = top + height * 0.55;
    axes.y.to = top;
    axes.rateX = axes.x;
    axes.rate = Padded(ranges.rateLow, ranges.rateHigh);
    axes.rate.from = top + height + 10;
    axes.rate.to = top + height * 0.55 + 60;
    return axes;
}

const QColor ReportedColour(40, 60, 160);
const QColor IdealColour(150, 150, 150);

// The reported positions against the true ones, over the ideal diagonal;
// their legend at the right.
void PaintPositionChart(
    QPainter& painter, const PlotAxes& axes, const std::vector<std::pair<double, double>>& reported)
{
    const Axis& x = axes.x;
    const Axis& y = axes.y;
    PaintFrame(painter, x, y, QStringLiteral("Reported position"), QString(),
        QStringLiteral("reported (cells)"));
    painter.setPen(QPen(IdealColour, 1.5, Qt::DashLine));
    painter.drawLine(
        QPointF(x.Pixel(x.low), y.Pixel(x.low)), QPointF(x.Pixel(x.high), y.Pixel(x.high)));
    PaintSeries(painter, x, y, reported, ReportedColour, true);
}

void PaintPositionLegend(QPainter& painter, const Axis& y, double right)
{
    // The texts start at 46 px, the same distance as LegendGap, from which PaintPlotAt works out
    // the legend's room; the two have to change together.
    painter.setPen(QPen(ReportedColour, 3));
    painter.drawLine(QPointF(right + 16, y.to + 16), QPointF(right + 40, y.to + 16));
    painter.setPen(QPen(IdealColour, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(right + 16, y.to + 36), QPointF(right + 40, y.to + 36));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(right + 46, y.to + 20), QStringLiteral("reported"));
    painter.drawText(QPointF(right + 46, y.to + 40), QStringLiteral("ideal"));
}

// Each channel's value (ΔC of a field solve, else the rate of change)
// along the line, with its legend at the right.
void PaintChannelChart(QPainter& painter, const PlotAxes& axes, const ScanHeader& header,
    const std::vector<ScanRow>& rows, const QString& delta, double right)
{
    const Axis& rate = axes.rate;
    const QString along = QStringLiteral("true position along the line (cells)");
    if (header.capacitance)
        PaintFrame(painter, axes.rateX, rate,
            QStringLiteral("%1 of each channel (field solve; the reported position weighs |%1|)")
                .arg(delta),
            along, QStringLiteral("%1 (fF)").arg(delta));
    else
        PaintFrame(painter, axes.rateX, rate, QStringLiteral("Rate of change of each channel"),
            along, QStringLiteral("rate (%)"));
    const std::size_t channels = header.channels.size();
    // The count comes from the header, and a row with fewer channels is left out of the series, so
    // the line runs straight across it.
    for (std::size_t k = 0; k < channels; ++k) {
        std::vector<std::pair<double, double>> series;
        for (const ScanRow& row : rows)
            if (row.line && k < row.channels.size())
                series.emplace_back(row.line->along, ChannelValue(row, k));
        const QColor colour = ChannelColour(k, channels);
        PaintSeries(painter, axes.rateX, rate, series, colour, false);
        const double ly = rate.to + 16 + 20.0 * static_cast<double>(k);
        painter.setPen(QPen(colour, 3));
        painter.drawLine(QPointF(right + 16, ly), QPointF(right + 40, ly));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(right + 46, ly + 4), ChannelLegendText(header.channels[k], k));
    }
}

void PaintPlotAt(QPainter& painter, const QRect& rect, const ScanHeader& header,
    const std::vector<ScanRow>& unordered, double pitchMm)
{
    // A pitch held by the header wins over the caller's.
    if (const auto pitch = header.PitchMm())
        pitchMm = *pitch;
    const QString title = StudyTitle(header, QStringLiteral("slider linearity"));
    // Sorted on a copy, as PaintSeries joins the points in order and the caller's rows are const.
    std::vector<ScanRow> rows = unordered;
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    painter.fillRect(rect, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const PlotRanges ranges = RangesOf(rows);

    QFont font = painter.font();
    font.setPixelSize(12);
    // The metrics keep the font they were made with, so font can go on to become the title's,
    // which it still is at the first setFont below.
    const QFontMetrics text(font);
    font.setPixelSize(15);
    font.setBold(true);
    const QFontMetrics titleMetrics(font);

    // The legend's room is its longest text's.
    int legendWidth = 204;
    for (std::size_t k = 0; k < header.channels.size(); ++k)
        legendWidth = std::max(
            legendWidth, text.horizontalAdvance(ChannelLegendText(header.channels[k], k)) + 4);
    const double left = rect.left() + 80, right = rect.right() - LegendGap - legendWidth;
    const int textWidth = rect.width() - 80 - 20;
    const QStringList titleLines = LinesWithin(titleMetrics, title, rect.width() - 40);

    const bool self = header.capacitance && header.capacitance->settings.self;
    const QString delta = self ? QStringLiteral("ΔCp") : QStringLiteral("ΔCm");
    const QStringList footer = FooterLines(text, textWidth, header, rows, pitchMm, delta);
    // Three lines below the charts as they always had, more when wrapped.
    const int footerHeight = LineHeight * static_cast<int>(std::max<qsizetype>(3, footer.size()));
    // The 60 px above the charts already hold the first title line, so only the further ones add
    // height.
    const double titleHeight = LineHeight * static_cast<double>(titleLines.size() - 1);
    const PlotAxes axes = AxesOf(ranges, rect, left, right, titleHeight, footerHeight);

    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int k = 0; k < titleLines.size(); ++k)
        painter.drawText(
            QPointF(rect.left() + 20, rect.top() + 24 + LineHeight * k), titleLines[k]);
    // Back to the plain 12 px the texts were measured with, before the charts take their metrics
    // from the painter.
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);

    PaintPositionChart(painter, axes, ranges.reported);
    PaintChannelChart(painter, axes, header, rows, delta, right);
    PaintPositionLegend(painter, axes.y, right);
    // Placed from the bottom upwards, so the last line stands 16 px above the rect's bottom edge
    // whatever the count.
    for (int k = 0; k < footer.size(); ++k)
        painter.drawText(
            QPointF(left, rect.bottom() - 16 - LineHeight * (footer.size() - 1 - k)), footer[k]);
}

} // namespace

void PaintLinearityPlot(QPainter& painter, const QRect& rect, const ScanHeader& header,
    const std::vector<ScanRow>& rows, double pitchMm)
{
    // Below 1 as soon as one side is too short: 380 by 400 px gives the least of 1, 0.5 and 0.77,
    // so the plot is laid out at 760 by 800 and halved. One scale for both sides keeps the rect's
    // proportions.
    const double scale
        = std::min({ 1.0, static_cast<double>(rect.width()) / LeastLinearityPlotSize.width(),
            static_cast<double>(rect.height()) / LeastLinearityPlotSize.height() });
    if (scale >= 1.0) {
        PaintPlotAt(painter, rect, header, rows, pitchMm);
        return;
    }
    // Too small for its text: laid out larger and shrunk.
    painter.save();
    // Moved first and scaled second, so that the layout's origin falls on the rect's corner and
    // the offset itself isn't shrunk.
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    PaintPlotAt(painter,
        QRect(
            0, 0, static_cast<int>(rect.width() / scale), static_cast<int>(rect.height() / scale)),
        header, rows, pitchMm);
    painter.restore();
}
