/*
 * Supplies the pieces that pictures of scans and fields share: texts for quantities and settings,
 * coloured scan squares, electrode outlines, a colour bar, channel tags and the writing of a PNG.
 * MapValue picks the number a scan row stands for, and both RateScale and PaintScanSquares go
 * through it, so the colours and their range speak of the same quantity. Squares and outlines are
 * placed in unscaled pixels, CellPixels to a cell. The squares are mixed with what is already in
 * the image, so outlines keep their full colour only when painted after them.
 */
#include "render/map_painting.h"

#include "output/atomic_file.h"
#include "pattern/drawing.h"
#include "render/round_ticks.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <memory>

double MapValue(const ScanRow& row)
{
    return row.capacitance ? row.capacitance->delta : row.rateOfChange;
}

// Decides by the header while MapValue decides row by row, so name and unit are right only if the
// rows carry a capacitance exactly when the header does.
MapQuantity MapQuantityOf(const ScanHeader& header)
{
    if (header.capacitance)
        return { QStringLiteral("ΔCm"), QStringLiteral("fF") };
    return { QStringLiteral("rate of change"), QStringLiteral("%") };
}

QString FieldSettingsText(const FieldSolveSetting& setting)
{
    const StackUp& s = setting.stackUp;
    // The first arg call fills %1 to %5 in one pass, so no inserted text is searched for place
    // markers; the second fills %6. A round finger adds its diameter to the model's name, as in
    // "round 8 mm finger".
    return QStringLiteral("cover %1 mm εr %2, substrate %3 mm εr %4, %5 finger, mesh level %6")
        .arg(QString::number(s.cover.thicknessMm), QString::number(s.cover.relativePermittivity),
            QString::number(s.substrate.thicknessMm),
            QString::number(s.substrate.relativePermittivity),
            QString::fromStdString(FingerModelText(setting.fingerModel)
                + (setting.fingerDisc ? " round "
                            + QString::number(setting.fingerDisc->diameterMm).toStdString() + " mm"
                                      : std::string())))
        .arg(s.refinement);
}

// Rows without a capacitance are passed over; 0 when no row has one.
double LargestDeltaError(const std::vector<ScanRow>& rows)
{
    double error = 0.0;
    for (const ScanRow& row : rows)
        if (row.capacitance)
            error = std::max(error, row.capacitance->deltaError);
    return error;
}

double LargestChannelError(const std::vector<ScanRow>& rows)
{
    double error = 0.0;
    for (const ScanRow& row : rows)
        if (row.capacitance)
            for (const ChannelCapacitance& channel : row.capacitance->channels)
                error = std::max(error, channel.deltaCpError.value_or(channel.deltaError));
    return error;
}

// largestError is a fraction: 0.034 is shown as 3.4 %.
QString FieldSolveText(const ScanFieldHeader& field, const QString& quantity, double largestError)
{
    // The error figure is held together by no-break spaces: a wrapped line
    // never leaves its quantity on one line and its value on the next.
    QString figure
        = QStringLiteral("%1 ± %2 % at most").arg(quantity).arg(largestError * 100.0, 0, 'f', 1);
    // Done before the settings are put in front, so that those can still wrap at their spaces.
    figure.replace(QLatin1Char(' '), QChar::Nbsp);
    return QStringLiteral("%1; %2").arg(FieldSettingsText(field.settings.setting), figure);
}

// Starts from the first row and not from 0, so values 2, 5 and 3 give 2 to 5. Without rows both
// ends are 0, and Fraction then answers 0.5.
ColourScale RateScale(const std::vector<ScanRow>& rows)
{
    if (rows.empty())
        return {};
    ColourScale scale { MapValue(rows.front()), MapValue(rows.front()) };
    for (const ScanRow& row : rows) {
        scale.low = std::min(scale.low, MapValue(row));
        scale.high = std::max(scale.high, MapValue(row));
    }
    return scale;
}

namespace {

// The pixels [from, to) on one axis of the square of the anchor at cell at,
// among anchors every step cells from first to last: centred on the anchor,
// meeting its neighbours half way, the outer squares reaching the area's
// edges so that nothing of the area is left uncovered.
std::pair<int, int> SquareSpan(int at, int first, int last, int step)
{
    // If CellPixels were 10, anchors 0, 2 and 4 with step 2 in cells 0 to 5 would give [0, 15),
    // [15, 35) and [35, 60). The end is the start plus a whole step, not the centre plus half:
    // with an odd product the halves round down and would leave a gap of one pixel.
    const int centre = CellPixels * at + CellPixels / 2;
    const int half = CellPixels * step / 2;
    const int from = at == first ? CellPixels * first : centre - half;
    const int to = at + step > last ? CellPixels * (last + 1) : centre - half + CellPixels * step;
    return { from, to };
}

} // namespace

QRect ScanSquare(const ScanArea& area, int column, int row)
{
    const auto [x0, x1] = SquareSpan(column, area.cells.c0, area.cells.c1, area.step);
    const auto [y0, y1] = SquareSpan(row, area.cells.r0, area.cells.r1, area.step);
    // A QRect made from two corners includes the second one, while the spans exclude their ends.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void PaintScanSquares(QImage& drawingArea, const ScanHeader& header,
    const std::vector<ScanRow>& rows, const ColourScale& scale)
{
    const QRect bounds = drawingArea.rect();
    for (const ScanRow& row : rows) {
        // Cutting to the image keeps the pixel access below in range; a square wholly outside
        // becomes empty and its loops do not run.
        const QRect square = ScanSquare(header.area, row.column, row.row) & bounds;
        const Rgb colour = scale.At(MapValue(row));
        for (int py = square.top(); py <= square.bottom(); ++py)
            for (int px = square.left(); px <= square.right(); ++px) {
                const QRgb below = drawingArea.pixel(px, py);
                const Rgb mixed = BlendOver({ static_cast<std::uint8_t>(qRed(below)),
                                                static_cast<std::uint8_t>(qGreen(below)),
                                                static_cast<std::uint8_t>(qBlue(below)) },
                    colour, MapOpacity);
                drawingArea.setPixel(px, py, qRgb(mixed.r, mixed.g, mixed.b));
            }
    }
}

// Where two different electrodes touch, each draws its own two pixels on its side, so both colours
// show at the boundary.
void PaintElectrodeOutlines(QImage& drawingArea, const PatternGridData& layout)
{
    // Everything beyond the visible grid counts as Empty, so an electrode at the border is
    // outlined there too, and no cell outside is read.
    const auto kindAt = [&](int c, int r) {
        return c < 0 || c >= GridColumns || r < 0 || r >= VisibleRows ? Empty : layout.At(c, r);
    };
    QPainter painter(&drawingArea);
    for (int r = 0; r < VisibleRows; ++r)
        for (int c = 0; c < GridColumns; ++c) {
            const CellKind kind = layout.At(c, r);
            if (kind < Cin || kind > Finger)
                continue;
            const TColor colour = KindColour(kind);
            // Two pixels inside the cell along each edge where its kind ends.
            const QColor pen(colour.r, colour.g, colour.b);
            const int x0 = CellPixels * c, y0 = CellPixels * r;
            if (kindAt(c, r - 1) != kind)
                painter.fillRect(x0, y0, CellPixels, 2, pen);
            if (kindAt(c, r + 1) != kind)
                painter.fillRect(x0, y0 + CellPixels - 2, CellPixels, 2, pen);
            if (kindAt(c - 1, r) != kind)
                painter.fillRect(x0, y0, 2, CellPixels, pen);
            if (kindAt(c + 1, r) != kind)
                painter.fillRect(x0 + CellPixels - 2, y0, 2, CellPixels, pen);
        }
}

void PaintColourBar(QPainter& painter, const QRect& rect, const ColourScale& scale,
    const QString& caption, const QString& unit)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        // The top row is 1 and the bottom row 0: in a bar 101 high, the row 25 below the top gets
        // 75 / 100 = 0.75. A height of 1 would divide by zero.
        const double t = rect.height() > 1
            ? static_cast<double>(rect.bottom() - y) / (rect.height() - 1)
            : 0.5;
        const Rgb c = Viridis(t);
        painter.fillRect(QRect(rect.left(), y, rect.width(), 1), QColor(c.r, c.g, c.b));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Qt draws a rectangle's outline one pixel beyond its right and bottom edges, hence the -1.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QFontMetrics metrics = painter.fontMetrics();
    // The inverse of the rows' t above, so a tick stands beside the colour of its value.
    const auto yOf = [&](double value) {
        return rect.bottom()
            - static_cast<int>(std::lround(scale.Fraction(value) * (rect.height() - 1)));
    };
    // Round values only: a reader compares them with other pictures' bars.
    for (const double value : RoundTicks(scale.low, scale.high, rect.height() / 40)) {
        const int y = yOf(value);
        painter.drawLine(rect.right(), y, rect.right() + 4, y);
        painter.drawText(
            QPoint(rect.right() + 7, y + metrics.ascent() / 2), QString::number(value));
    }
    // A plain number (an SNR) has no unit to name.
    const QString withUnit = unit.isEmpty() ? QString() : QStringLiteral(" ") + unit;
    painter.drawText(QPoint(rect.left(), rect.top() - metrics.descent() - 4),
        unit.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, unit));
    // The ends as measured, below the bar.
    painter.drawText(QPoint(rect.left(), rect.bottom() + metrics.height() + 4),
        QStringLiteral("max %1%2").arg(scale.high, 0, 'f', 2).arg(withUnit));
    // Caption and ends lie outside rect: the caller has to leave one text line above it and two
    // below.
    painter.drawText(QPoint(rect.left(), rect.bottom() + 2 * metrics.height() + 4),
        QStringLiteral("min %1%2").arg(scale.low, 0, 'f', 2).arg(withUnit));
}

void PaintChannelLabels(QPainter& painter, const PatternGridData& layout,
    const std::function<QPointF(double x, double y)>& at)
{
    const ChannelMap map = FindChannels(layout);
    // Starts below the last row, so that the first cell found of a channel already lowers it; in
    // the end it is the channel's topmost row.
    std::vector<int> topRow(map.channels.size(), VisibleRows);
    for (int row = 0; row < VisibleRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            if (const int k = map.channelOf[CellIndex(column, row)]; k >= 0)
                topRow[k] = std::min(topRow[k], row);
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    for (std::size_t k = 0; k < map.channels.size(); ++k) {
        const QString text = QStringLiteral("ch %1").arg(k);
        const QSize size(metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
        // at turns cell coordinates into the painter's, and the + 0.5 aims at the middle of the
        // column. The box then stands 2 pixels above that point.
        const QPointF top = at(map.channels[k].column + 0.5, topRow[k]);
        const QRect box(QPoint(static_cast<int>(std::lround(top.x() - size.width() / 2.0)),
                            static_cast<int>(std::lround(top.y())) - size.height() - 2),
            size);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

QString StudyTitle(const ScanHeader& header, const QString& shows)
{
    return QFileInfo(QString::fromStdString(header.file)).fileName() + QStringLiteral(" — ")
        + shows;
}

QImage LayoutImage(const PatternGridData& layout)
{
    Canvas canvas(SurfaceWidth, SurfaceHeight);
    RepaintPattern(canvas, layout, [] {});
    // This QImage only borrows the canvas's pixels, which are gone when the function returns;
    // copy() gives the result its own.
    return QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
        canvas.BytesPerLine(), QImage::Format_RGB32)
        .copy();
}

void EnsureGuiApplication()
{
    // Qt allows one application object per process, so one that is already there is kept.
    if (QCoreApplication::instance() != nullptr)
        return;
    // Lets text and images be made without a display; a platform chosen in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they have to be
    // static like it.
    static int argc = 1;
    static char name[] = "quorvane-calc";
    static char* argv[] = { name, nullptr };
    // Creating it warns about the missing runtime directory of a plain shell;
    // nothing it says concerns a picture written to a file.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static const auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Messages are silenced only while the application is created; later ones go the usual way
    // again.
    qInstallMessageHandler(previous);
}

bool WritePngPicture(const QImage& picture, const std::string& path, std::string& error)
{
    // Encoded in memory first, so that the file is replaced in one step and a
    // failed write keeps the old picture.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        error = writer.errorString().toStdString();
        return false;
    }
    // The result holds the reason when writing failed and is empty on success, which also clears
    // error.
    const auto failed
        = WriteFileAtomically(path, { bytes.constData(), static_cast<std::size_t>(bytes.size()) });
    error = failed.value_or("");
    return !failed;
}
