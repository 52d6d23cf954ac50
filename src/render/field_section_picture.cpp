/*
 * Paints the cross-sections of a solved field, their axes, texts and colour bar with a QPainter at
 * whatever size is asked for. Positions come from LayOut, which runs twice: NaturalSize calls it
 * with height 0 to learn how tall the picture wants to be, and PaintFieldSections calls it again
 * with the size it is given. Each panel is then painted back to front through a PanelMap, the
 * conversion from section millimetres to pixels. Text is measured while the drawing is being
 * described, not only while it is painted, so a GUI application has to exist before either.
 */
#include "render/field_section_picture.h"

#include "physics/layout_grid.h"
#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/round_ticks.h"
#include "render/text_lines.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Margin = 16;
constexpr int PanelGap = 40;
constexpr int AxisWidth = 52; // z's labels and title, left of each panel
constexpr int AxisHeight = 44; // s's labels and title, below each panel
constexpr int BarGap = 24;
constexpr int BarWidth = 22;
constexpr int BarLabelsWidth = 92;
constexpr int BarTextRows = 3; // the caption above the bar, its ends below
constexpr int NaturalWidth = 1500;
constexpr QSize LeastSize { 900, 360 };
constexpr double ShownVolts = 1.0; // Cin's

QFont Font(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor ColourOf(const Rgb& rgb, int alpha = 255)
{
    return QColor(rgb.r, rgb.g, rgb.b, alpha);
}

// Conductor n takes the colour of the cell kind numbered n + 1, so a sheet looks like its cells in
// the layout.
QColor ConductorColour(int conductor)
{
    const TColor c = KindColour(static_cast<CellKind>(conductor + 1));
    return QColor(c.r, c.g, c.b);
}

// As typed: 12.5, 15.25, 10 (six digits at most).
QString Mm(double value)
{
    return QString::number(value, 'g', 6);
}

// Along the columns (0) or the rows (1) in the direction of the axis: the
// section's s is then x or y from the line's start, and the picture gives
// x or y itself; -1 for any other line.
int AlongAxis(const SectionLine& line)
{
    // The direction matters as much as the axis: a line from (10, 5) to (2, 5) gives -1, because
    // its s grows while x falls and an x axis would then run backwards.
    if (line.from[1] == line.to[1] && line.to[0] > line.from[0])
        return 0;
    if (line.from[0] == line.to[0] && line.to[1] > line.from[1])
        return 1;
    return -1;
}

QString LineText(const SectionLine& line)
{
    if (AlongAxis(line) == 0)
        return QStringLiteral("section along y = %1 mm").arg(Mm(line.from[1]));
    if (AlongAxis(line) == 1)
        return QStringLiteral("section along x = %1 mm").arg(Mm(line.from[0]));
    return QStringLiteral("section from (%1, %2) to (%3, %4) mm")
        .arg(Mm(line.from[0]), Mm(line.from[1]), Mm(line.to[0]), Mm(line.to[1]));
}

// The line is read from the section without the finger, which is present whether or not a touched
// one is. The file's name goes in front without its folders, and is left out when there is none.
QString TitleText(const FieldSections& sections)
{
    QString title = QStringLiteral("Potential and field with Cin at 1 V, ")
        + LineText(sections.untouched.line);
    if (!sections.file.empty())
        title = QFileInfo(QString::fromStdString(sections.file)).fileName() + QStringLiteral(" — ")
            + title;
    return title;
}

QString NoteText()
{
    return QStringLiteral("Equipotentials (white) every 0.1 V and at 0.05 V; field lines (red) of "
                          "the solved field in the section, each for the same flux in both "
                          "panels.");
}

// Where the section's mm land in a panel: equal scales across and down.
struct PanelMap {
    QRectF rect;
    double sLow = 0.0, zHigh = 0.0, scale = 1.0; // pixels per mm
    // z grows upwards but pixel rows grow downwards, so z is measured from zHigh: with zHigh 3,
    // scale 50 and the panel's top at 100, z = 1 lands at 100 + 2 x 50 = 200. Nothing is clipped
    // here.
    QPointF At(double s, double z) const
    {
        return { rect.left() + (s - sLow) * scale, rect.top() + (zHigh - z) * scale };
    }
};

// One image pixel per sample, stretched over the panel by PaintPanel. Image row 0 ends up at the
// panel's top, where PanelMap puts zHigh, so the section's row 0 has to be its highest one. The
// scale is fixed at 0 to 1 V and not fitted to the samples, which keeps both panels and the bar
// comparable.
QImage PotentialImage(const FieldSection& f)
{
    const ColourScale scale { 0.0, ShownVolts };
    QImage image(f.columns, f.rows, QImage::Format_RGB32);
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.columns; ++c)
            image.setPixelColor(c, r, ColourOf(scale.At(f.Value(c, r))));
    return image;
}

// The points form one path, so the line is stroked in one go: separate segments would overlap at
// the corners and show there as darker or lighter spots with a half-transparent pen. The caller
// has to clear the brush first, since drawPath also fills.
void DrawPolyline(QPainter& painter, const PanelMap& map, const SectionPolyline& line)
{
    QPainterPath path;
    for (std::size_t n = 0; n < line.size(); ++n) {
        const QPointF p = map.At(line[n][0], line[n][1]);
        if (n == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.drawPath(path);
}

// A name in a small white box centred at a point, kept inside the panel.
void PaintTag(QPainter& painter, const QRectF& within, QPointF centre, const QString& text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // PaintLayers and PaintConductors add the same 6 pixels when they work out where a tag goes,
    // so the three have to change together.
    const QSizeF size(metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
    box.moveLeft(std::clamp(box.left(), within.left() + 1, within.right() - box.width() - 1));
    box.moveTop(std::clamp(box.top(), within.top() + 1, within.bottom() - box.height() - 1));
    // Pen and brush stay changed after the call; whoever draws next sets its own. The font is the
    // caller's, and the box is measured with it.
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}

// Air is recognised by its name and shown without a permittivity; any other layer gets its name
// and the value with up to four digits.
QString LayerText(const SectionLayer& layer)
{
    if (layer.name == "air")
        return QStringLiteral("air");
    return QStringLiteral("%1 εr %2")
        .arg(QString::fromStdString(layer.name))
        .arg(layer.relativePermittivity, 0, 'g', 4);
}

void PaintLayers(QPainter& painter, const PanelMap& map, const FieldSection& f)
{
    painter.setFont(Font(11));
    // Two pixels more than the height of PaintTag's box.
    const double tagHeight = painter.fontMetrics().height() + 4;
    for (const SectionLayer& layer : f.layers) {
        // A boundary is drawn only as the lower side of a layer, so two layers that touch share
        // one dashed line and the section's bottom edge gets none.
        if (layer.zLow > f.zLow) {
            painter.setPen(QPen(QColor(255, 255, 255, 170), 1, Qt::DashLine));
            const QPointF left = map.At(0.0, layer.zLow);
            painter.drawLine(left, QPointF(map.rect.right(), left.y()));
        }
        // Named where its band is tall enough for the name.
        if ((layer.zHigh - layer.zLow) * map.scale >= tagHeight) {
            const QString text = LayerText(layer);
            const double width = painter.fontMetrics().horizontalAdvance(text) + 6;
            // PaintTag takes a centre, so half the box's width is added to make the tag start 4
            // pixels from the panel's left edge. Its height is the middle of the band.
            PaintTag(painter, map.rect,
                QPointF(map.rect.left() + 4 + width / 2,
                    map.At(0.0, 0.5 * (layer.zLow + layer.zHigh)).y()),
                text);
        }
    }
}

void PaintConductors(QPainter& painter, const PanelMap& map, const FieldSection& f)
{
    painter.setFont(Font(11, true));
    const QFontMetrics metrics = painter.fontMetrics();
    double tagsEnd = map.rect.left(); // the right end of the last sheet's name
    for (const SectionConductor& c : f.conductors) {
        const QString name
            = QString::fromLatin1(LayoutConductorNames[static_cast<std::size_t>(c.conductor)]);
        // low is the upper left corner in the picture and high the lower right one: s runs to the
        // right, but the larger z has the smaller y.
        const QPointF low = map.At(c.sLow, c.zHigh), high = map.At(c.sHigh, c.zLow);
        if (c.conductor == FingerConductor) {
            const QRectF column(low, QPointF(high.x(), high.y()));
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(128, 128, 128, 215));
            // The column starts 8 pixels higher than its z says. Where it reaches the panel's top,
            // the clip set by PaintPanel cuts off the rounded corners, and the finger looks as if
            // it went on upwards.
            painter.drawRoundedRect(column.adjusted(0, -8, 0, 0), 6, 6);
            PaintTag(painter, map.rect, column.center(), name);
            continue;
        }
        // Drawn 5 pixels thick whatever its z extent, centred on zHigh, and at least one pixel
        // wide so that a narrow electrode does not vanish at a small scale.
        const QRectF sheet(low - QPointF(0, 2.5), QSizeF(std::max(1.0, high.x() - low.x()), 5));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(ConductorColour(c.conductor));
        painter.drawRect(sheet);
        // Below the sheet, in the substrate, where no finger stands; left
        // out where it would cover the last one's.
        const double width = metrics.horizontalAdvance(name) + 6;
        const QPointF at(sheet.center().x(), sheet.bottom() + 4 + metrics.height() / 2.0);
        // A tag 40 pixels wide centred at 150 starts at 130, so it is drawn if the last one ended
        // at 128 or before. A name left out does not move tagsEnd. The test looks only to the
        // left, so it counts on the conductors coming in order of s.
        if (at.x() - width / 2 >= tagsEnd + 2) {
            PaintTag(painter, map.rect, at, name);
            tagsEnd = at.x() + width / 2;
        }
    }
}

void PaintAxes(QPainter& painter, const PanelMap& map, const FieldSection& f)
{
    painter.setFont(Font(11));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map.rect);
    const QFontMetrics metrics = painter.fontMetrics();
    const int axis = AlongAxis(f.line);
    // Ticks are chosen in the coordinate the reader sees, and the offset is taken off again to
    // place them: on a line along x from 10 to 30 mm, the tick 15 stands at s = 5. Off the axes
    // the offset is 0 and the labels are s itself.
    const double offset = axis < 0 ? 0.0 : f.line.from[static_cast<std::size_t>(axis)];
    const double length = f.LengthMm();
    // The number of ticks follows the panel's width, one for every 70 pixels: a panel 700 wide
    // passes 10, a very narrow one still 2.
    for (double value :
        RoundTicks(offset, offset + length, std::max(2, static_cast<int>(map.rect.width() / 70)))) {
        const double x = map.At(value - offset, 0.0).x();
        painter.drawLine(QPointF(x, map.rect.bottom()), QPointF(x, map.rect.bottom() + 4));
        const QString text = QString::number(value);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0,
                             map.rect.bottom() + 6 + metrics.ascent()),
            text);
    }
    const QString sTitle = axis == 0 ? QStringLiteral("x (mm)")
        : axis == 1                  ? QStringLiteral("y (mm)")
                                     : QStringLiteral("mm along the line");
    painter.drawText(QPointF(map.rect.center().x() - metrics.horizontalAdvance(sTitle) / 2.0,
                         map.rect.bottom() + 8 + metrics.height() + metrics.ascent()),
        sTitle);
    for (double value :
        RoundTicks(f.zLow, f.zHigh, std::max(4, static_cast<int>(map.rect.height() / 40)))) {
        const double y = map.At(0.0, value).y();
        painter.drawLine(QPointF(map.rect.left() - 4, y), QPointF(map.rect.left(), y));
        const QString text = QString::number(value);
        painter.drawText(QPointF(map.rect.left() - 6 - metrics.horizontalAdvance(text),
                             y + metrics.ascent() / 2.0 - 1),
            text);
    }
    painter.save();
    const QString zTitle = QStringLiteral("z (mm)");
    // After the turn by -90 degrees the text runs upwards from its origin. The origin therefore
    // lies half the text's width below the panel's middle, and one ascent to the right of the axis
    // strip's left edge, where the tops of the letters then end.
    painter.translate(map.rect.left() - AxisWidth + metrics.ascent(),
        map.rect.center().y() + metrics.horizontalAdvance(zTitle) / 2.0);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), zTitle);
    painter.restore();
}

// The order is the stacking: potential, equipotentials, field lines, layers, conductors. The
// conductors come last so that no line crosses a sheet or its name. Saving and restoring the
// painter keeps clip, hints and font from reaching the next panel or the bar.
void PaintPanel(
    QPainter& painter, const PanelMap& map, const FieldSection& f, const QString& heading)
{
    painter.save();
    // Blends neighbouring samples when the image is stretched, so that they do not show as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(map.rect, PotentialImage(f));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(map.rect);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    for (const Equipotential& e : f.equipotentials)
        for (const SectionPolyline& piece : e.pieces)
            DrawPolyline(painter, map, piece);
    painter.setPen(QPen(QColor(230, 30, 40), 1.3));
    for (const SectionPolyline& line : f.fieldLines)
        DrawPolyline(painter, map, line);
    PaintLayers(painter, map, f);
    PaintConductors(painter, map, f);
    // Ticks, labels and the heading lie outside the panel and would be cut away by the clip.
    painter.setClipping(false);
    PaintAxes(painter, map, f);
    painter.setFont(Font(13, true));
    painter.setPen(Qt::black);
    painter.drawText(
        QPointF(map.rect.left(), map.rect.top() - 6 - painter.fontMetrics().descent()), heading);
    painter.restore();
}

// Where everything lies at one size: the text's lines, then the panels at
// one scale that fits them into what is left, the bar beside them.
struct SectionsLayout {
    QStringList title, settings, note;
    int panelsTop = 0;
    // One for each panel, the section without the finger first; LayOut puts in at least one.
    std::vector<PanelMap> maps;
    int height = 0; // down to the note's end, the margin below included
};

QFont TitleFont()
{
    return Font(15, true);
}

QFont TextFont()
{
    return Font(12);
}

// LayOut reserves the heading's height with this font, so it has to stay the one PaintPanel sets
// for the heading.
QFont HeadingFont()
{
    return Font(13, true);
}

SectionsLayout LayOut(const FieldSections& sections, const QSize& size)
{
    SectionsLayout l;
    const int width = size.width() - 2 * Margin;
    const QFontMetrics titleMetrics(TitleFont()), textMetrics(TextFont());
    l.title = LinesWithin(titleMetrics, TitleText(sections), width);
    l.settings = LinesWithin(textMetrics, FieldSettingsText(sections.setting), width);
    l.note = LinesWithin(textMetrics, NoteText(), width);
    const int textBelow = static_cast<int>(l.note.size()) * textMetrics.height();
    l.panelsTop = Margin + static_cast<int>(l.title.size()) * titleMetrics.height()
        + static_cast<int>(l.settings.size()) * textMetrics.height() + 10
        + QFontMetrics(HeadingFont()).height() + 6;
    const int panels = sections.touched ? 2 : 1;
    // At the natural width of 1500 with two panels: 1468 inside the margins, less 138 for the bar
    // and its gap, 104 for two z axes and 40 between the panels, leaves 1186 pixels.
    const int panelsWidth
        = width - BarGap - BarWidth - BarLabelsWidth - panels * AxisWidth - (panels - 1) * PanelGap;
    const int panelsHeight = size.height() - Margin - textBelow - 8 - AxisHeight - l.panelsTop;
    // Length and height come from the untouched section for both panels, so the touched one has to
    // cover the same s and z.
    const FieldSection& f = sections.untouched;
    const double heightMm = f.zHigh - f.zLow;
    // Pixels per mm if the width decides: 1186 pixels for two sections of 20 mm give 1186 / 40 =
    // 29.65.
    double scale = panelsWidth / (panels * f.LengthMm());
    // A size with height 0 counts as empty; that is how NaturalSize lets the width alone decide.
    if (!size.isEmpty())
        scale = std::min(scale, panelsHeight / heightMm);
    // In a very low window the height left for the panels can be zero or less; the floor keeps the
    // scale positive.
    scale = std::max(0.01, scale);
    const QSizeF panelSize(f.LengthMm() * scale, heightMm * scale);
    double left = Margin + AxisWidth;
    for (int p = 0; p < panels; ++p) {
        l.maps.push_back({ QRectF(QPointF(left, l.panelsTop), panelSize), 0.0, f.zHigh, scale });
        left += panelSize.width() + PanelGap + AxisWidth;
    }
    // Adds up the same parts that panelsHeight takes away, so a second run at this height finds
    // room for the whole panel. Rounding up matters: a height cut by a fraction of a pixel would
    // shrink the scale.
    l.height = l.panelsTop + static_cast<int>(std::ceil(panelSize.height())) + AxisHeight + 8
        + textBelow + Margin;
    return l;
}

// The picture's own size: as wide as NaturalWidth, as tall as the panels
// at that width need.
QSize NaturalSize(const FieldSections& sections)
{
    return { NaturalWidth, LayOut(sections, { NaturalWidth, 0 }).height };
}

// y is the top of the next line and is moved on for the caller, so the settings follow the title
// however many lines that wrapped into.
void PaintLines(QPainter& painter, const QFont& font, const QStringList& lines, int& y)
{
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const QString& line : lines) {
        painter.drawText(QPoint(Margin, y + metrics.ascent()), line);
        y += metrics.height();
    }
}

void PaintFieldSections(QPainter& painter, const QSize& size, const FieldSections& sections)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const SectionsLayout l = LayOut(sections, size);
    painter.setPen(Qt::black);
    int y = Margin;
    PaintLines(painter, TitleFont(), l.title, y);
    PaintLines(painter, TextFont(), l.settings, y);
    // The same test as in LayOut, so maps[1] exists whenever it is used here.
    if (sections.touched) {
        PaintPanel(painter, l.maps[0], sections.untouched, QStringLiteral("Without the finger"));
        PaintPanel(painter, l.maps[1], *sections.touched, QStringLiteral("With the finger"));
    } else {
        PaintPanel(
            painter, l.maps[0], sections.untouched, QStringLiteral("No finger in the layout"));
    }
    // The bar as tall as the panels, its caption and ends beside them.
    painter.setFont(TextFont());
    const int textLine = QFontMetrics(TextFont()).height();
    const QRectF& last = l.maps.back().rect;
    const int barLeft = static_cast<int>(std::lround(last.right())) + BarGap;
    // One text line is kept free above the bar for its caption and two below it for the ends. With
    // lines of 15 pixels the bar starts 21 below the panel's top and stops 36 above its bottom.
    const int barTop = l.panelsTop + textLine + 6;
    const int barBottom
        = static_cast<int>(std::lround(last.bottom())) - (BarTextRows - 1) * textLine - 6;
    // A bar shorter than two text lines would be unreadable, and is left out.
    if (barBottom - barTop >= 2 * textLine)
        PaintColourBar(painter, QRect(barLeft, barTop, BarWidth, barBottom - barTop),
            { 0.0, ShownVolts }, QStringLiteral("potential"), QStringLiteral("V"));
    painter.setPen(Qt::black);
    // Counted from the bottom edge, so spare height falls between the panels and the note when the
    // width limits the scale.
    y = size.height() - Margin - static_cast<int>(l.note.size()) * textLine;
    PaintLines(painter, TextFont(), l.note, y);
}

} // namespace

PictureDrawing FieldSectionDrawing(const FieldSections& sections)
{
    return { NaturalSize(sections), LeastSize,
        [&sections](QPainter& painter, const QSize& logical) {
            PaintFieldSections(painter, logical, sections);
        },
        TitleText(sections) };
}

bool WriteFieldSectionPicture(const FieldSections& sections, const PictureOptions& options,
    const std::string& path, std::string& error)
{
    // Has to come before FieldSectionDrawing, which already measures text to find the natural
    // size.
    EnsureGuiApplication();
    return WritePicture(FieldSectionDrawing(sections), options, path, error);
}
