#include "render/map_picture.h"

#include "pattern/drawing.h"
#include "render/map_painting.h"
#include "render/round_ticks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MarginCells = 2; // shown around the scanned rectangle
constexpr int LeftMargin = 64; // the row scale
constexpr int TitleHeight = 68; // title, settings and the channels above the map
constexpr int StackUpHeight = 18; // the stack-up's line of a field-solve map
constexpr int BottomMargin = 52; // the column scale
constexpr int BarGap = 28;
constexpr int BarWidth = 22;
constexpr int BarCaptionHeight = 26;
constexpr int BarMinHeight = 220;
constexpr int BarLabelsWidth = 118;
// A small area is enlarged by whole pixels up to about this size.
constexpr int EnlargedSide = 560;
constexpr int MostZoom = 4;

QString SettingsText(const ScanHeader& header, std::size_t rowCount)
{
    const CellRect& a = header.area.cells;
    return QStringLiteral("finger of %1 cells, step %2, columns %3–%4, rows %5–%6, %7 of %8 "
                          "positions")
        .arg(header.stamp.size())
        .arg(header.area.step)
        .arg(a.c0)
        .arg(a.c1)
        .arg(a.r0)
        .arg(a.r1)
        .arg(rowCount)
        .arg(header.positions);
}

// Scale labels in mm along the bottom (columns) and left (rows) edges.
void PaintMmScales(QPainter& painter, const MapPictureLayout& layout, double pitchMm)
{
    const QRect map = layout.MapRect();
    const QFontMetrics metrics = painter.fontMetrics();
    const double mmPerPixel = pitchMm / CellPixels;
    const auto scale = [&](int fromPixel, int toPixel, int mapFrom, int mapLength, bool across) {
        const double low = fromPixel * mmPerPixel, high = toPixel * mmPerPixel;
        for (const double mm : RoundTicks(low, high, std::max(2, mapLength / 70))) {
            const int p = mapFrom
                + static_cast<int>(std::lround((mm / mmPerPixel - fromPixel) * layout.zoom));
            const QString label = QString::number(mm);
            if (across) {
                painter.drawLine(p, map.bottom() + 1, p, map.bottom() + 5);
                painter.drawText(QPoint(p - metrics.horizontalAdvance(label) / 2,
                                     map.bottom() + 6 + metrics.ascent()),
                    label);
            } else {
                painter.drawLine(map.left() - 5, p, map.left() - 1, p);
                painter.drawText(QPoint(map.left() - 8 - metrics.horizontalAdvance(label),
                                     p + metrics.ascent() / 2),
                    label);
            }
        }
    };
    painter.setPen(Qt::black);
    scale(layout.shown.left(), layout.shown.right() + 1, map.left(), map.width(), true);
    scale(layout.shown.top(), layout.shown.bottom() + 1, map.top(), map.height(), false);
    const QString across = QStringLiteral("x (mm from the grid's left edge, %1 mm a cell)")
                               .arg(QString::number(pitchMm));
    painter.drawText(QPoint(map.center().x() - metrics.horizontalAdvance(across) / 2,
                         map.bottom() + 8 + metrics.ascent() + metrics.height()),
        across);
    // The long title where the map is tall enough for it.
    QString down = QStringLiteral("y (mm from the top edge)");
    if (metrics.horizontalAdvance(down) > map.height())
        down = QStringLiteral("y (mm)");
    painter.save();
    painter.translate(map.left() - 46, map.center().y() + metrics.horizontalAdvance(down) / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), down);
    painter.restore();
}

// The channels numbered along the map's top edge above their cells' mean
// column, as the rows and the linearity plot number them; the map itself
// stays uncovered.
void PaintChannelMarks(QPainter& painter, const MapPictureLayout& layout, const ScanHeader& header)
{
    const QRect map = layout.MapRect();
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (std::size_t k = 0; k < header.channels.size(); ++k) {
        const double pixel = CellPixels * (header.channels[k].column + 0.5);
        if (pixel < layout.shown.left() || pixel > layout.shown.right())
            continue;
        const int x = map.left()
            + static_cast<int>(std::lround((pixel - layout.shown.left()) * layout.zoom));
        const QString text = QStringLiteral("ch %1").arg(k);
        painter.drawLine(x, map.top() - 4, x, map.top() - 2);
        painter.drawText(QPoint(x - metrics.horizontalAdvance(text) / 2, map.top() - 6), text);
    }
    painter.restore();
}

} // namespace

QPoint MapPictureLayout::CellCentre(int column, int row) const
{
    return mapAt
        + (QPoint(CellPixels * column + CellPixels / 2, CellPixels * row + CellPixels / 2)
              - shown.topLeft())
        * zoom;
}

MapPictureLayout LayOutMapPicture(const ScanHeader& header)
{
    const CellRect& a = header.area.cells;
    const int c0 = std::max(0, a.c0 - MarginCells), r0 = std::max(0, a.r0 - MarginCells);
    const int c1 = std::min(GridColumns - 1, a.c1 + MarginCells);
    const int r1 = std::min(VisibleRows - 1, a.r1 + MarginCells);
    MapPictureLayout layout;
    layout.shown = QRect(
        CellPixels * c0, CellPixels * r0, CellPixels * (c1 - c0 + 1), CellPixels * (r1 - r0 + 1));
    const int side = std::max(layout.shown.width(), layout.shown.height());
    layout.zoom = std::clamp(EnlargedSide / side, 1, MostZoom);
    layout.mapAt = QPoint(LeftMargin, TitleHeight + (header.capacitance ? StackUpHeight : 0));
    const QRect map = layout.MapRect();
    layout.bar = QRect(map.right() + 1 + BarGap, map.top() + BarCaptionHeight, BarWidth,
        std::max(BarMinHeight, map.height() - 2 * BarCaptionHeight));
    const int bottom = std::max(map.bottom() + BottomMargin, layout.bar.bottom() + 48);
    layout.size = QSize(layout.bar.right() + 1 + BarLabelsWidth, bottom + 1);
    return layout;
}

void PaintMapPicture(
    QPainter& painter, const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm)
{
    const MapPictureLayout layout = LayOutMapPicture(header);
    QImage area = LayoutImage(header.layout);
    const ColourScale scale = RateScale(rows);
    PaintScanSquares(area, header, rows, scale);
    PaintElectrodeOutlines(area, header.layout);
    const QImage shown = area.copy(layout.shown);
    if (const auto pitch = header.PitchMm())
        pitchMm = *pitch;
    const QRect map = layout.MapRect();

    painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Whole pixels enlarged as blocks keep the cells' edges sharp.
    painter.drawImage(map, shown.scaled(map.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map.adjusted(-1, -1, 0, 0));

    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QPoint(map.left(), 22),
        StudyTitle(header,
            header.capacitance ? QStringLiteral("ΔCm with the finger (field solve)")
                               : QStringLiteral("rate of change with the finger")));
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QPoint(map.left(), 42), SettingsText(header, rows.size()));
    if (header.capacitance)
        painter.drawText(QPoint(map.left(), 58),
            FieldSolveText(
                *header.capacitance, MapQuantityOf(header).caption, LargestDeltaError(rows)));
    PaintMmScales(painter, layout, pitchMm);
    PaintChannelMarks(painter, layout, header);
    const MapQuantity quantity = MapQuantityOf(header);
    PaintColourBar(painter, layout.bar, scale, quantity.caption, quantity.unit);
}
