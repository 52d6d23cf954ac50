/*
 * Works out where each part of the map picture goes, then draws it. Everything hangs on a
 * MapPictureLayout: the wrapped heading fixes where the map starts, the zoom fixes its size, and
 * the colour bar is placed from the finished map rectangle. Painting colours the whole drawing
 * area at its own resolution, cuts out the shown part and scales it into that rectangle, then adds
 * frame, text, scales and bar. The scales and channel marks convert with the same shown rectangle
 * and zoom as the map, which keeps them in line with its cells.
 */
#include "render/map_picture.h"

#include "pattern/drawing.h"
#include "render/map_painting.h"
#include "render/picture_fonts.h"
#include "render/round_ticks.h"
#include "render/text_lines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MarginCells = 2; // shown around the scanned rectangle
constexpr int LeftMargin = 64; // the row scale
constexpr int TextMargin = 12; // left and right of the title and settings
constexpr int HeadingTop = 8;
constexpr int ChannelMarksHeight = 18; // between the settings and the map
constexpr int BottomMargin = 52; // the column scale
constexpr int BarGap = 28;
constexpr int BarWidth = 22;
constexpr int BarCaptionHeight = 26;
constexpr int BarMinHeight = 220;
constexpr int BarLeastHeight = 60; // in a small picture
constexpr int BarBelowHeight = 48; // its highest and lowest values
constexpr int BarLabelsWidth = 118;
// The width kept free right of the map, 28 + 22 + 118 = 168 pixels, in both the own-size and the
// fitted layout.
constexpr int RightOfMap = BarGap + BarWidth + BarLabelsWidth;
// A small area is enlarged by whole pixels up to about this size.
constexpr int EnlargedSide = 560;
constexpr int MostZoom = 4;
// Keeps the zoom positive when the heading and margins leave little or no room for the map.
constexpr double LeastZoom = 0.1;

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

QString TitleText(const ScanHeader& header)
{
    return StudyTitle(header,
        header.capacitance ? QStringLiteral("ΔCm with the finger (field solve)")
                           : QStringLiteral("rate of change with the finger"));
}

// The title's and the settings' lines wrapped to width; the field solve's
// settings end with the error figure, which wraps with them and stays shown.
void LayOutHeading(
    MapPictureLayout& layout, const ScanHeader& header, const std::vector<ScanRow>& rows, int width)
{
    // Measured with the fonts that PaintHeading draws with; with other fonts the lines could run
    // past width.
    layout.title = LinesWithin(QFontMetrics(PictureTitleFont()), TitleText(header), width);
    const QFontMetrics text(PictureTextFont());
    layout.settings = LinesWithin(text, SettingsText(header, rows.size()), width);
    if (header.capacitance)
        layout.settings << LinesWithin(text,
            FieldSolveText(
                *header.capacitance, MapQuantityOf(header).caption, LargestDeltaError(rows)),
            width);
    layout.headingTop = HeadingTop;
}

// Adds up the same line heights that PaintHeading steps through, so the two must change together
// or the text runs into the channel marks and the map.
int HeadingBottom(const MapPictureLayout& layout)
{
    return layout.headingTop
        + static_cast<int>(layout.title.size()) * QFontMetrics(PictureTitleFont()).height()
        + static_cast<int>(layout.settings.size()) * QFontMetrics(PictureTextFont()).height();
}

void PaintHeading(QPainter& painter, const MapPictureLayout& layout)
{
    int y = layout.headingTop;
    const auto lines = [&](const QStringList& texts, const QFont& font) {
        painter.setFont(font);
        const QFontMetrics metrics(font);
        for (const QString& line : texts) {
            // drawText places the baseline, so the ascent is added to make y the top of the line.
            painter.drawText(QPoint(TextMargin, y + metrics.ascent()), line);
            y += metrics.height();
        }
    };
    lines(layout.title, PictureTitleFont());
    lines(layout.settings, PictureTextFont());
}

// Scale labels in mm along the bottom (columns) and left (rows) edges.
void PaintMmScales(QPainter& painter, const MapPictureLayout& layout, double pitchMm)
{
    const QRect map = layout.MapRect();
    const QFontMetrics metrics = painter.fontMetrics();
    const double mmPerPixel = pitchMm / CellPixels;
    // fromPixel and toPixel are drawing-area pixels counted from the grid's edge, so the labels
    // give places on the grid and not distances from the cropped edge. At zoom 2, a tick 30
    // drawing-area pixels past fromPixel lands 60 picture pixels past mapFrom.
    const auto scale = [&](int fromPixel, int toPixel, int mapFrom, int mapLength, bool across) {
        const double low = fromPixel * mmPerPixel, high = toPixel * mmPerPixel;
        // Asks for about one tick per 70 picture pixels, 8 for a map side of 560, and for no fewer
        // than 2 on a short side.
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
    // QRect's right() and bottom() are the last pixel inside, so 1 is added to reach the far edge
    // of the last cell.
    scale(layout.shown.left(), layout.shown.right() + 1, map.left(), map.width(), true);
    scale(layout.shown.top(), layout.shown.bottom() + 1, map.top(), map.height(), false);
    // Centred under the map, moved in (or shortened) where the picture is
    // too narrow for it there.
    QString across = QStringLiteral("x (mm from the grid's left edge, %1 mm a cell)")
                         .arg(QString::number(pitchMm));
    const int room = layout.size.width() - 2 * TextMargin;
    if (metrics.horizontalAdvance(across) > room)
        across = QStringLiteral("x (mm)");
    const int acrossWidth = metrics.horizontalAdvance(across);
    // std::clamp needs its upper limit to be no less than its lower one; the inner max keeps that
    // true when the text is wider than the room.
    const int acrossLeft = std::clamp(map.center().x() - acrossWidth / 2, TextMargin,
        std::max(TextMargin, layout.size.width() - TextMargin - acrossWidth));
    painter.drawText(
        QPoint(acrossLeft, map.bottom() + 8 + metrics.ascent() + metrics.height()), across);
    // The long title where the map is tall enough for it.
    QString down = QStringLiteral("y (mm from the top edge)");
    if (metrics.horizontalAdvance(down) > map.height())
        down = QStringLiteral("y (mm)");
    painter.save();
    // After the turn by -90 degrees the text runs upwards from this origin, so starting half its
    // length below the map's centre centres it along the side.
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
        // The added 0.5 moves from a column's left edge to its centre: column 3 gives 3.5 cells
        // from the grid's left edge.
        const double pixel = CellPixels * (header.channels[k].column + 0.5);
        // A channel whose mean column lies outside the shown part gets no mark, but k still counts
        // it, so the others keep their numbers.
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

// Uses the mapping the map is painted with: the place within shown, times the zoom, from mapAt.
// The result is rounded to a whole pixel, and a cell outside shown gives a point outside the map.
QPoint MapPictureLayout::CellCentre(int column, int row) const
{
    return mapAt
        + (QPoint(CellPixels * column + CellPixels / 2, CellPixels * row + CellPixels / 2)
              - shown.topLeft())
        * zoom;
}

namespace {

// Lays the picture out at size, or at its own size when that is empty. The order differs between
// the two: the own size needs the zoom first, because the map's width sets the width the heading
// wraps to, while a given size wraps the heading first and fits the zoom into the height left
// under it.
MapPictureLayout LaidOut(
    const ScanHeader& header, const std::vector<ScanRow>& rows, const QSize& size)
{
    const CellRect& a = header.area.cells;
    // The margin is cut off at the grid's edges: a scan starting in column 1 is shown from column
    // 0, not -1.
    const int c0 = std::max(0, a.c0 - MarginCells), r0 = std::max(0, a.r0 - MarginCells);
    const int c1 = std::min(GridColumns - 1, a.c1 + MarginCells);
    const int r1 = std::min(VisibleRows - 1, a.r1 + MarginCells);
    MapPictureLayout layout;
    layout.shown = QRect(
        CellPixels * c0, CellPixels * r0, CellPixels * (c1 - c0 + 1), CellPixels * (r1 - r0 + 1));
    const int side = std::max(layout.shown.width(), layout.shown.height());
    int width = size.width(), height = size.height();
    // QSize counts as empty when either side is zero or less, so a size with just one usable side
    // also gets the own layout.
    if (size.isEmpty()) {
        // The division is between whole numbers, which keeps the zoom whole: a longer side of 200
        // gives 560 / 200 = 2, one of 100 gives 5 and is held to 4, and one of 600 gives 0 and is
        // raised to 1.
        layout.zoom = std::clamp(EnlargedSide / side, 1, MostZoom);
        width = std::max(LeastMapPictureSize.width(),
            LeftMargin + static_cast<int>(layout.shown.width() * layout.zoom) + RightOfMap);
    }
    LayOutHeading(layout, header, rows, width - 2 * TextMargin);
    int mapTop = HeadingBottom(layout) + ChannelMarksHeight;
    if (size.isEmpty()) {
        const int mapHeight = static_cast<int>(layout.shown.height() * layout.zoom);
        // The tallest of three needs wins: the least picture, the map with its column scale, or
        // the bar with its caption and the values below it, which decides when the map is low.
        height = std::max({ LeastMapPictureSize.height(), mapTop + mapHeight + BottomMargin,
            mapTop + BarCaptionHeight + std::max(BarMinHeight, mapHeight - 2 * BarCaptionHeight)
                + BarBelowHeight });
    } else {
        // As large as the room left by the text allows, in the middle of it.
        const int roomAcross = width - LeftMargin - RightOfMap;
        const int roomDown = height - mapTop - BottomMargin;
        // The tighter direction decides, so the map keeps its proportions: a room of 600 by 400
        // for a shown part of 300 by 100 gives min(2, 4) = 2. The room can be negative under a
        // long heading; LeastZoom then takes over.
        layout.zoom = std::max(LeastZoom,
            std::min(static_cast<double>(roomAcross) / layout.shown.width(),
                static_cast<double>(roomDown) / layout.shown.height()));
        // Half the height left over goes above the map. The max keeps a map that is taller than
        // its room from moving up into the heading.
        mapTop
            += std::max(0, (roomDown - static_cast<int>(layout.shown.height() * layout.zoom)) / 2);
    }
    const int mapWidth = static_cast<int>(std::lround(layout.shown.width() * layout.zoom));
    // Centres the row scale, map and bar as one block: a width of 480 with a map of 200 leaves 480
    // - 64 - 200 - 168 = 48, so 24 on the left.
    const int left = std::max(0, (width - LeftMargin - mapWidth - RightOfMap) / 2);
    layout.mapAt = QPoint(left + LeftMargin, mapTop);
    // MapRect reads shown, zoom and mapAt, so all three must be final here.
    const QRect map = layout.MapRect();
    const int barTop = map.top() + BarCaptionHeight;
    // The bar follows the map's height less 52, but is at least 220 even beside a lower map: 400
    // gives 348, and 150 gives 220. It is then cut to leave 48 pixels for the values below, though
    // never under 60.
    const int barHeight = std::max(BarLeastHeight,
        std::min(std::max(BarMinHeight, map.height() - 2 * BarCaptionHeight),
            height - BarBelowHeight - barTop));
    layout.bar = QRect(map.right() + 1 + BarGap, barTop, BarWidth, barHeight);
    layout.size = QSize(width, height);
    return layout;
}

} // namespace

MapPictureLayout LayOutMapPicture(
    const ScanHeader& header, const std::vector<ScanRow>& rows, const QSize& size)
{
    // Its own size asked for is its own layout, whole-pixel zoom and all.
    MapPictureLayout own = LaidOut(header, rows, {});
    // Going through the fitted branch at this same size could give a fractional zoom, and blocks
    // of uneven size with it.
    if (size.isEmpty() || size == own.size)
        return own;
    return LaidOut(header, rows, size);
}

void PaintMapPicture(QPainter& painter, const ScanHeader& header, const std::vector<ScanRow>& rows,
    double pitchMm, const QSize& size)
{
    const MapPictureLayout layout = LayOutMapPicture(header, rows, size);
    QImage area = LayoutImage(header.layout);
    // One scale serves both the squares and the bar, so a colour on the map can be read off the
    // bar.
    const ColourScale scale = RateScale(rows);
    PaintScanSquares(area, header, rows, scale);
    // Has to follow the squares, which would otherwise tint the outlines.
    PaintElectrodeOutlines(area, header.layout);
    // Cropped only now, because the squares and outlines are placed in coordinates of the whole
    // drawing area.
    const QImage shown = area.copy(layout.shown);
    // The scan's own pitch takes precedence over the caller's, and must do so before the scales
    // are drawn.
    if (const auto pitch = header.PitchMm())
        pitchMm = *pitch;
    const QRect map = layout.MapRect();

    painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Whole pixels enlarged as blocks keep the cells' edges sharp.
    painter.drawImage(map, shown.scaled(map.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so this
    // adjustment puts all four sides just outside the map and covers none of its pixels.
    painter.drawRect(map.adjusted(-1, -1, 0, 0));

    PaintHeading(painter, layout);
    // PaintMmScales measures its labels with the painter's current font, and PaintChannelMarks
    // derives its own from it, so this is set before both.
    painter.setFont(PictureTextFont());
    PaintMmScales(painter, layout, pitchMm);
    PaintChannelMarks(painter, layout, header);
    const MapQuantity quantity = MapQuantityOf(header);
    PaintColourBar(painter, layout.bar, scale, quantity.caption, quantity.unit);
}
