/*
 * Paints a two-key sweep as a grid of coloured cells with a title, legend, axis values and colour
 * bar. The title and the legend are painted first because their wrapped heights decide what is
 * left for the table; the layout then fixes one set of rectangles that the axis, cell and grid
 * painters share. The painter's font is state carried between the steps: the legend leaves the
 * label font set, and the layout is measured with it. Cells without a case take no part in the
 * colour scale or the text fitting.
 */
#include "render/sweep_heat_table.h"

#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/text_lines.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 16;
constexpr int TitlePixels = 16;
constexpr int LabelPixels = 12;
constexpr int BarWidth = 24;

// Decimals that show the ± to two significant digits.
int Decimals(double error)
{
    // The negated comparison also catches NaN. The -1 tells the callers that the error gives no
    // usable precision, so they fall back to significant digits.
    if (!(error > 0.0) || !std::isfinite(error))
        return -1;
    // For an error of 0.034 the logarithm's floor is -2, giving 3 decimals; for 2.5 it is 0,
    // giving 1; for 140 it is 2, and the resulting -1 is clamped to 0, so that it cannot be
    // mistaken for the failure value.
    return std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 9);
}

QString Number(double value)
{
    // Six significant digits without trailing zeros, so a stepped value such as
    // 0.30000000000000004 reads 0.3. The layout measures the rows' values through this same
    // function, which keeps the measured width equal to the drawn one.
    return QString::number(value, 'g', 6);
}

QFont FontOf(const QPainter& painter, int pixels, bool bold = false)
{
    QFont font = painter.font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString WithUnit(const QString& text, const std::string& unit)
{
    // Both texts go into one arg call, which fills the places in a single pass, so a percent sign
    // in the first is not taken for a place of the second.
    return unit.empty() ? text : QStringLiteral("%1 (%2)").arg(text, QString::fromStdString(unit));
}

// The largest of the given font sizes at which both lines of every cell
// fit a cell of size; 0 when none does.
int CellTextPixels(const QPainter& painter, const SweepHeatTable& table, QSizeF cell)
{
    // Tries from large to small, so the first size that fits is the largest. One size serves the
    // whole table, and a single long value shrinks the text everywhere.
    for (int pixels = 20; pixels >= 7; --pixels) {
        const QFontMetrics metrics(FontOf(painter, pixels));
        // Two lines and 4 px of slack: a line height of 18 needs a cell at least 40 px high. A
        // table with no filled cell is judged by this height alone.
        bool fits = 2 * metrics.height() + 4 <= cell.height();
        for (const auto& c : table.cells)
            if (fits && c)
                fits = std::max(metrics.horizontalAdvance(HeatCellValueText(c->value, c->error)),
                           metrics.horizontalAdvance(HeatCellErrorText(c->value, c->error)))
                        + 6
                    <= cell.width();
        if (fits)
            return pixels;
    }
    return 0;
}

void PaintMark(QPainter& painter, const QRectF& cell, SweepHeatCell::Mark mark)
{
    if (mark != SweepHeatCell::Mark::Fail && mark != SweepHeatCell::Mark::Marginal)
        return;
    // The frame grows with the cell's shorter side: a 90 x 54 cell gets 54 / 18 = 3 px, within
    // limits of 2 and 5.
    const double width = std::clamp(std::min(cell.width(), cell.height()) / 18.0, 2.0, 5.0);
    QPen pen(mark == SweepHeatCell::Mark::Fail ? QColor(220, 30, 30) : QColor(255, 150, 0), width);
    if (mark == SweepHeatCell::Mark::Marginal)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on the outline it draws, so half its width keeps the frame inside the cell,
    // and the extra pixel keeps it clear of the grid lines painted over the cell's edges later. A
    // 3 px frame is inset by 2.5.
    const double inset = width / 2.0 + 1.0;
    painter.drawRect(cell.adjusted(inset, inset, -inset, -inset));
}

// The title, wrapped, at the top; where the table starts below it.
int PaintTitle(QPainter& painter, int inner, const QString& title, const SweepHeatTable& table)
{
    painter.setFont(FontOf(painter, TitlePixels, true));
    const QFontMetrics titleMetrics = painter.fontMetrics();
    const QString heading
        = QStringLiteral("%1 — %2 by %3 and %4")
              .arg(QFileInfo(title).fileName(),
                  WithUnit(QString::fromStdString(table.figure), table.unit),
                  QString::fromStdString(table.columnKey), QString::fromStdString(table.rowKey));
    const QStringList titleLines = LinesWithin(titleMetrics, heading, inner);
    painter.setPen(Qt::black);
    int y = Margin;
    for (const QString& line : titleLines) {
        painter.drawText(QRect(Margin, y, inner, titleMetrics.height()), Qt::AlignHCenter, line);
        y += titleMetrics.height();
    }
    // Two title lines of 19 px give 16 + 38 + 12 = 66 as the table's top.
    return y + 12;
}

// The legend, wrapped, at the bottom, in the labels' font; where it starts.
int PaintLegend(QPainter& painter, const QSize& size, int inner, const SweepHeatTable& table)
{
    // This font stays set on return, and the caller takes its metrics from the painter straight
    // afterwards.
    painter.setFont(FontOf(painter, LabelPixels));
    const QFontMetrics metrics = painter.fontMetrics();
    QString legend = QStringLiteral("Each cell: the case's %1 ± its estimated error.")
                         .arg(QString::fromStdString(table.figure));
    if (!table.requirements.empty())
        legend += QStringLiteral(" Framed red: the case fails; orange, dashed: marginal (a band "
                                 "straddles a threshold). Required: %1")
                      .arg(QString::fromStdString(table.requirements));
    const QStringList legendLines = LinesWithin(metrics, legend, inner);
    // Counted up from the bottom edge, so each further line moves the start up and takes height
    // from the cells: at 600 px high, two lines of 15 px start at 600 - 16 - 30 = 554.
    const int legendTop
        = size.height() - Margin - static_cast<int>(legendLines.size()) * metrics.height();
    for (int k = 0; k < legendLines.size(); ++k)
        painter.drawText(QRect(Margin, legendTop + k * metrics.height(), inner, metrics.height()),
            Qt::AlignLeft, legendLines[k]);
    return legendTop;
}

// The colours span the cells' values from the lowest to the highest.
ColourScale ScaleOfCells(const SweepHeatTable& table)
{
    ColourScale scale;
    // The first filled cell replaces both ends, so the scale's initial values cannot widen the
    // range. With no filled cell those initial values stay.
    bool first = true;
    for (const auto& cell : table.cells)
        if (cell) {
            scale.low = first ? cell->value : std::min(scale.low, cell->value);
            scale.high = first ? cell->value : std::max(scale.high, cell->value);
            first = false;
        }
    return scale;
}

// Where the cells, the colour bar and the rows' values go.
struct HeatLayout {
    QRectF cells;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    int rowLabels = 0; // the widest row value's width
    int barLeft = 0;

    // Column first, then row, with row 0 at the top.
    QRectF Cell(std::size_t c, std::size_t r) const
    {
        return QRectF(
            cells.left() + c * cellWidth, cells.top() + r * cellHeight, cellWidth, cellHeight);
    }
};

// The colour bar at the right, the rows' values and key at the left, the
// columns' values and key below the cells, between the title and the legend.
HeatLayout LayOut(const QFontMetrics& metrics, const QSize& size, const SweepHeatTable& table,
    const ColourScale& scale, int tableTop, int legendTop)
{
    HeatLayout layout;
    const QString caption = QString::fromStdString(table.figure);
    const QString unit = QString::fromStdString(table.unit);
    // The column at the right is as wide as its widest text: the caption, the two extremes, or the
    // bar with a gap of 8 and a sample scale label.
    const int barTexts = std::max({ metrics.horizontalAdvance(WithUnit(caption, table.unit)),
        metrics.horizontalAdvance(QStringLiteral("max %1 %2").arg(scale.high, 0, 'f', 2).arg(unit)),
        metrics.horizontalAdvance(QStringLiteral("min %1 %2").arg(scale.low, 0, 'f', 2).arg(unit)),
        BarWidth + 8 + metrics.horizontalAdvance(QStringLiteral("-00000.0")) });
    layout.barLeft = size.width() - Margin - barTexts;
    for (const double value : table.rows)
        layout.rowLabels = std::max(layout.rowLabels, metrics.horizontalAdvance(Number(value)));
    // From the left: the margin, one line height for the turned key, a gap, the row values, a gap.
    // With 15 px lines and 30 px values the cells start at 16 + 15 + 6 + 30 + 6 = 73.
    const int left = Margin + metrics.height() + 6 + layout.rowLabels + 6;
    const int right = layout.barLeft - 16;
    // Room for the column values and their key: with the legend at 554 and 15 px lines the cells
    // end at 508, and the key, drawn from 508 + 6 + 15, ends at 544, 10 px above the legend.
    const int bottom = legendTop - 10 - 2 * metrics.height() - 6;
    layout.cells = QRectF(QPointF(left, tableTop), QPointF(right, bottom));
    // Counting at least one column, and below at least one row, avoids a division by zero for an
    // empty table.
    layout.cellWidth = layout.cells.width()
        / static_cast<double>(std::max<std::size_t>(1, table.columns.size()));
    layout.cellHeight
        = layout.cells.height() / static_cast<double>(std::max<std::size_t>(1, table.rows.size()));
    return layout;
}

// Draws in the painter's current font, which has to be the one metrics was taken from, so it runs
// before PaintCells, which can leave the cells' font set.
void PaintKeys(QPainter& painter, const QFontMetrics& metrics, const SweepHeatTable& table,
    const HeatLayout& layout)
{
    const QRectF& cells = layout.cells;
    painter.setPen(Qt::black);
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        painter.drawText(QRectF(cells.left() + c * layout.cellWidth, cells.bottom() + 4,
                             layout.cellWidth, metrics.height()),
            Qt::AlignHCenter, Number(table.columns[c]));
    painter.drawText(QRectF(cells.left(), cells.bottom() + 6 + metrics.height(), cells.width(),
                         metrics.height()),
        Qt::AlignHCenter, QString::fromStdString(table.columnKey));
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        painter.drawText(
            QRectF(cells.left() - 6 - layout.rowLabels, cells.top() + r * layout.cellHeight,
                layout.rowLabels, layout.cellHeight),
            Qt::AlignRight | Qt::AlignVCenter, Number(table.rows[r]));
    // The rows' key up the left edge, centred on the cells, shortened to
    // their height.
    painter.save();
    // After the turn, x runs up the page and y to the right, so a rectangle from minus half to
    // plus half the cells' height spans them exactly, one line wide from the margin.
    painter.translate(Margin, cells.center().y());
    painter.rotate(-90);
    const QString rowKey = metrics.elidedText(
        QString::fromStdString(table.rowKey), Qt::ElideRight, static_cast<int>(cells.height()));
    painter.drawText(QRectF(-cells.height() / 2, 0, cells.height(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, rowKey);
    painter.restore();
}

// Each cell in its colour with its value and ± over two lines where they
// fit, framed when it fails or is marginal; grey where no case is.
void PaintCells(QPainter& painter, const SweepHeatTable& table, const HeatLayout& layout,
    const ColourScale& scale)
{
    const int textPixels
        = CellTextPixels(painter, table, QSizeF(layout.cellWidth, layout.cellHeight));
    // A pixel size of 0 is not valid for a font, so 7 stands in when no size fits; the text itself
    // is then skipped below.
    const QFont cellFont = FontOf(painter, std::max(textPixels, 7));
    const QFontMetrics cellMetrics(cellFont);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const QRectF cell = layout.Cell(c, r);
            const auto& value = table.At(c, r);
            if (!value) {
                painter.fillRect(cell, QColor(235, 235, 235));
                continue;
            }
            const double t = scale.Fraction(value->value);
            const Rgb rgb = Viridis(t);
            painter.fillRect(cell, QColor(rgb.r, rgb.g, rgb.b));
            if (textPixels > 0) {
                painter.setFont(cellFont);
                // Viridis runs from dark to light, so the text turns black on the light end. The
                // pen is set again for each cell because PaintMark changes it.
                painter.setPen(t < 0.6 ? Qt::white : Qt::black);
                // The value sits just above the cell's centre and the error just below, each in a
                // box one line high, which is the height CellTextPixels allowed for.
                const double half = cellMetrics.height();
                const QPointF centre = cell.center();
                painter.drawText(QRectF(cell.left(), centre.y() - half, cell.width(), half),
                    Qt::AlignHCenter | Qt::AlignBottom,
                    HeatCellValueText(value->value, value->error));
                painter.drawText(QRectF(cell.left(), centre.y(), cell.width(), half),
                    Qt::AlignHCenter | Qt::AlignTop, HeatCellErrorText(value->value, value->error));
            }
            // Comes after the fill, which would otherwise cover the frame.
            PaintMark(painter, cell, value->mark);
        }
}

// White lines between the cells, a black frame around them.
void PaintGridLines(QPainter& painter, const SweepHeatTable& table, const HeatLayout& layout)
{
    const QRectF& cells = layout.cells;
    painter.setFont(FontOf(painter, LabelPixels));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // Starts at 1 because only inner edges get a white line; the outer ones belong to the black
    // frame, drawn last over the white lines' ends.
    for (std::size_t c = 1; c < table.columns.size(); ++c)
        painter.drawLine(QPointF(cells.left() + c * layout.cellWidth, cells.top()),
            QPointF(cells.left() + c * layout.cellWidth, cells.bottom()));
    for (std::size_t r = 1; r < table.rows.size(); ++r)
        painter.drawLine(QPointF(cells.left(), cells.top() + r * layout.cellHeight),
            QPointF(cells.right(), cells.top() + r * layout.cellHeight));
    painter.setPen(Qt::black);
    painter.drawRect(cells);
}

} // namespace

QString HeatCellValueText(double value, double error)
{
    const int decimals = Decimals(error);
    // The value takes its decimals from the error: 12.3456 with an error of 0.034 reads 12.346,
    // and with an error of 0 it reads 12.35.
    return decimals < 0 ? QString::number(value, 'g', 4) : QString::number(value, 'f', decimals);
}

QString HeatCellErrorText(double, double error)
{
    const int decimals = Decimals(error);
    return QStringLiteral("± ")
        + (decimals < 0 ? QString::number(error, 'g', 2) : QString::number(error, 'f', decimals));
}

void PaintSweepHeatTable(
    QPainter& painter, const QSize& size, const QString& title, const SweepHeatTable& table)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const int inner = size.width() - 2 * Margin;
    const int tableTop = PaintTitle(painter, inner, title, table);
    const int legendTop = PaintLegend(painter, size, inner, table);
    // Must follow PaintLegend, whose label font these metrics describe.
    const QFontMetrics metrics = painter.fontMetrics();

    const ColourScale scale = ScaleOfCells(table);
    const HeatLayout layout = LayOut(metrics, size, table, scale, tableTop, legendTop);
    // Keeps one text line free above the bar and two below it. With the table's top at 66, 15 px
    // lines and the cells ending at 508, the bar runs from 89 to 470; at 20 px or less it is left
    // out.
    const int barTop = tableTop + metrics.height() + 8;
    const int barBottom = static_cast<int>(layout.cells.bottom()) - 2 * metrics.height() - 8;
    if (barBottom > barTop + 20)
        PaintColourBar(painter, QRect(layout.barLeft, barTop, BarWidth, barBottom - barTop), scale,
            QString::fromStdString(table.figure), QString::fromStdString(table.unit));
    PaintKeys(painter, metrics, table, layout);
    PaintCells(painter, table, layout, scale);
    // Last, so that the cells' fills do not cover the lines on their shared edges.
    PaintGridLines(painter, table, layout);
}
