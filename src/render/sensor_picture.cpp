/*
 * Draws a sensor as a picture: a heading, a plan of its copper to scale, a cross-section of its
 * layers and a legend of its electrodes. LaidOut wraps the heading, then fixes where the parts go
 * and one scale in pixels per millimetre; the painters read their places from its Layout. Bottom
 * copper, top copper, names and finger go on in that order, later ones over earlier ones. The
 * layout reduced to a SensorPlan turns millimetres into pixels and back, and agrees with a picture
 * made from the same sensor, title, size and finger place.
 */
#include "render/sensor_picture.h"

#include "render/map_painting.h"
#include "render/picture_fonts.h"
#include "render/round_ticks.h"
#include "render/sensor_labels.h"
#include "render/text_lines.h"
#include "sensor/electrode_area.h"

#include <QFileInfo>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

using quorvane::sensor::Box;
using quorvane::sensor::CopperLayer;
using quorvane::sensor::Electrode;
using quorvane::sensor::Point;
using quorvane::sensor::Polygon;
using quorvane::sensor::Region;
using quorvane::sensor::Role;
using quorvane::sensor::Sensor;
using quorvane::sensor::Shape;

constexpr int NaturalWidth = 1040;
constexpr QSize LeastSize { 720, 480 };
constexpr int TextMargin = 12;
constexpr int HeadingTop = 8;
constexpr int HeadingGap = 14;
constexpr int LeftScale = 58; // the y scale's numbers and caption
constexpr int BottomScale = 44; // the x scale's
constexpr int PlanGap = 28; // between the plan and the right column
constexpr int RightColumn = 340; // the stack-up and the legend
constexpr int LeastPlanSide = 260;
constexpr int MostPlanSide = 720;
// The cross-section: its column between the copper's names on the left and
// the layers' on the right.
constexpr int StackHeight = 300;
constexpr int StackCaption = 22;
constexpr int CopperNamesWidth = 104;
constexpr int ColumnWidth = 66;
constexpr int FingerBlock = 26;
constexpr int LeastLayer = 18; // px, however thin the layer
constexpr int LegendGap = 18;
constexpr int LegendRow = 19;
// How much of an electrode's colour the bottom layer keeps, the rest white.
constexpr double BottomStrength = 0.45;

const QColor CopperColour(184, 115, 51);

// Colours told apart at a glance; the ground electrodes take greys, as
// ground is drawn in schematics, the others these in turn.
constexpr std::array<QRgb, 9> ElectrodeColours { 0x4e79a7, 0xf28e2b, 0x59a14f, 0xe15759, 0xb07aa1,
    0x76b7b2, 0xedc948, 0x9c755f, 0xff9da7 };
constexpr std::array<QRgb, 3> GroundColours { 0x8c8c8c, 0x5f5f5f, 0xb4b4b4 };

std::vector<QColor> ColoursOf(const Sensor& sensor)
{
    std::vector<QColor> colours;
    std::size_t others = 0, grounds = 0;
    // Two counters, so that a ground electrode uses up none of the others' colours: other, ground,
    // other take the first colour, the first grey and the second colour. Both lists start over
    // when they run out, so the tenth electrode that isn't ground looks like the first.
    for (const Electrode& electrode : sensor.electrodes)
        colours.emplace_back(electrode.role == Role::Ground
                ? GroundColours[grounds++ % GroundColours.size()]
                : ElectrodeColours[others++ % ElectrodeColours.size()]);
    return colours;
}

QColor Lighter(const QColor& colour)
{
    // Each channel keeps 45 % and gains 55 % of white: 100 becomes 45 + 140.25, rounded to 185,
    // and 255 stays 255.
    const auto mix = [](int channel) {
        return static_cast<int>(std::lround(channel * BottomStrength + 255 * (1 - BottomStrength)));
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// Six significant digits without trailing zeros: 1.50 reads 1.5, and a computed
// 0.30000000000000004 reads 0.3. MostSettingsLines counts on this length for its widest place.
QString Mm(double mm)
{
    return QString::number(mm, 'g', 6);
}

QString Permittivity(double er)
{
    return QStringLiteral("εr ") + QString::number(er, 'g', 6);
}

// How an electrode's area is painted: solid on the top layer, lighter and
// hatched on the bottom one.
void SetCopperBrush(QPainter& painter, const QColor& colour, CopperLayer layer, bool hatch)
{
    // Without a pen the copper keeps its exact outline. The hatch's gaps let what lies below show,
    // so a bottom electrode is painted twice, first with hatch false for the light fill and then
    // with it true.
    painter.setPen(Qt::NoPen);
    if (layer == CopperLayer::Top)
        painter.setBrush(colour);
    else if (!hatch)
        painter.setBrush(Lighter(colour));
    else
        painter.setBrush(QBrush(colour.darker(115), Qt::BDiagPattern));
}

// A region's outlines turned so that the outer ones run counter-clockwise
// and the holes clockwise: the shapes of one electrode then add up under
// the winding rule into their union, and a path of all of them paints it in
// one piece, without seams where two of its rectangles meet.
Region WindingOutlines(const Region& region)
{
    Region turned = region;
    for (std::size_t i = 0; i < region.size(); ++i) {
        if (region[i].empty())
            continue;
        // Counts the other outlines around this one by its first point, which is enough where
        // outlines don't cross. A plate, a hole in it and an island in the hole have depths 0, 1
        // and 2, so only the hole is odd.
        int depth = 0;
        for (std::size_t k = 0; k < region.size(); ++k)
            if (k != i && quorvane::sensor::InsideEvenOdd({ region[k] }, region[i].front()))
                ++depth;
        const bool hole = depth % 2 == 1;
        if ((quorvane::sensor::SignedArea(region[i]) < 0) != hole)
            std::reverse(turned[i].begin(), turned[i].end());
    }
    return turned;
}

using ToPicture = std::function<QPointF(Point)>;

QPainterPath ShapesPath(const std::vector<Shape>& shapes, const ToPicture& at)
{
    QPainterPath path;
    // The default odd-even rule would leave a gap wherever two shapes overlap.
    path.setFillRule(Qt::WindingFill);
    for (const Shape& shape : shapes)
        for (const Region& region : quorvane::sensor::Regions(shape))
            for (const Polygon& outline : WindingOutlines(region)) {
                if (outline.empty())
                    continue;
                QPolygonF polygon;
                polygon.reserve(static_cast<qsizetype>(outline.size()) + 1);
                for (const Point p : outline)
                    polygon << at(p);
                // Repeats the first point to close the outline, which is why one more was reserved
                // and an empty outline is skipped above.
                polygon << polygon.front();
                path.addPolygon(polygon);
                path.closeSubpath();
            }
    return path;
}

struct Layout {
    QStringList title;
    QStringList settings;
    Box extent; // mm, what the plan shows
    double pxPerMm = 1.0;
    QRectF plan; // the extent's pixels
    QRect stack; // the cross-section
    QRect legend;
    QSize size;

    SensorPlan Plan() const { return { plan, extent, pxPerMm }; }
    QPointF At(Point p) const { return Plan().At(p); }
};

// The copper and the finger where it is; for a dragged finger the copper
// and a finger's radius around it, wherever the finger is now.
Box ShownExtent(const Sensor& sensor, FingerPlace finger)
{
    const bool dragged = finger == FingerPlace::Dragged && sensor.finger;
    Box box;
    if (dragged) {
        // The finger is taken off a copy, because bounds that followed it would rescale the plan
        // under the hand that drags it.
        Sensor copper = sensor;
        copper.finger.reset();
        box = quorvane::sensor::SensorBounds(copper);
    } else
        box = quorvane::sensor::SensorBounds(sensor);
    // Empty bounds are replaced by a point at the origin, so that the margin below has something
    // to grow and LaidOut doesn't divide by a width or height of 0.
    if (box.Empty())
        box.Add(Point {});
    const double side = std::max(box.hi.x - box.lo.x, box.hi.y - box.lo.y);
    // The margin is 6 % of the longer side but at least 0.5 mm: 50 mm gives 3 mm, 5 mm gives 0.5
    // rather than 0.3.
    box = box.Grown(std::max(0.5, 0.06 * side));
    return dragged ? box.Grown(sensor.finger->diameterMm / 2.0) : box;
}

QString FingerText(const quorvane::sensor::Finger& finger)
{
    QString text = QStringLiteral("finger %1 mm across at (%2, %3) mm, %4")
                       .arg(Mm(finger.diameterMm), Mm(finger.at.x), Mm(finger.at.y),
                           QString::fromStdString(FingerModelText(finger.model)));
    return finger.hoverMm > 0
        ? text + QStringLiteral(", %1 mm above the cover").arg(Mm(finger.hoverMm))
        : text + QStringLiteral(", on the cover");
}

QString SettingsText(const Sensor& sensor)
{
    int top = 0;
    for (const Electrode& electrode : sensor.electrodes)
        top += electrode.layer == CopperLayer::Top ? 1 : 0;
    const int bottom = static_cast<int>(sensor.electrodes.size()) - top;
    QString text = QStringLiteral("%1 electrodes, %2 on the top copper and %3 on the bottom; "
                                  "the grounded box %4 mm beyond them; ")
                       .arg(sensor.electrodes.size())
                       .arg(top)
                       .arg(bottom)
                       .arg(Mm(sensor.marginMm));
    return text + (sensor.finger ? FingerText(*sensor.finger) : QStringLiteral("no finger"));
}

// The lines the settings take with the finger at its widest place: as many
// digits as its place is ever written with.
qsizetype MostSettingsLines(const Sensor& sensor, int width)
{
    Sensor widest = sensor;
    // The finger is used unchecked, so the caller makes sure there is one. Each coordinate reads
    // "-88888.8", a sign with the six digits Mm writes at most.
    widest.finger->at = { -88888.8, -88888.8 };
    return LinesWithin(QFontMetrics(PictureTextFont()), SettingsText(widest), width).size();
}

Layout LaidOut(const Sensor& sensor, const QString& title, const QSize& size,
    FingerPlace finger = FingerPlace::Fixed)
{
    Layout layout;
    // A size with either side 0 or less is empty and means the picture's own size.
    const int width = size.isEmpty() ? NaturalWidth : size.width();
    layout.title = LinesWithin(QFontMetrics(PictureTitleFont()), title, width - 2 * TextMargin);
    layout.settings = LinesWithin(
        QFontMetrics(PictureTextFont()), SettingsText(sensor), width - 2 * TextMargin);
    // Reserves the most lines a dragged finger's text can need, or else the plan would jump down
    // or up as the numbers change length and the text wraps differently.
    const qsizetype settingsLines = finger == FingerPlace::Dragged && sensor.finger
        ? std::max(layout.settings.size(), MostSettingsLines(sensor, width - 2 * TextMargin))
        : layout.settings.size();
    // PaintHeading advances by the same font heights, so the two must stay in step. One title line
    // of 18 px and two settings lines of 15 px give 8 + 18 + 30 + 14 = 70.
    const int top = HeadingTop
        + static_cast<int>(layout.title.size()) * QFontMetrics(PictureTitleFont()).height()
        + static_cast<int>(settingsLines) * QFontMetrics(PictureTextFont()).height() + HeadingGap;

    layout.extent = ShownExtent(sensor, finger);
    const double across = layout.extent.hi.x - layout.extent.lo.x;
    const double down = layout.extent.hi.y - layout.extent.lo.y;
    const int right = width - TextMargin - RightColumn;
    const int roomAcross = std::max(1, right - PlanGap - LeftScale - TextMargin);
    const int legendHeight = LegendGap + LegendRow * static_cast<int>(sensor.electrodes.size());
    int height = 0;
    int roomDown = 0;
    if (size.isEmpty()) {
        // The plan's room follows the extent's proportions within bounds: 100 by 20 mm over 590 px
        // wants 118 px and gets 260.
        roomDown
            = std::clamp(static_cast<int>(roomAcross * down / across), LeastPlanSide, MostPlanSide);
        // The tallest need wins: the least size, the plan with its scale, or the right column with
        // a legend row for every electrode.
        height = std::max({ LeastSize.height(), top + roomDown + BottomScale,
            top + StackHeight + legendHeight + TextMargin });
    } else {
        height = size.height();
        roomDown = std::max(1, height - top - BottomScale);
    }
    // The tighter direction decides, so the whole extent fits; 100 by 20 mm in a room of 590 by
    // 260 px takes the lesser of 5.9 and 13, and the plan is 590 by 118 px.
    layout.pxPerMm = std::min(roomAcross / across, roomDown / down);
    layout.plan
        = QRectF(TextMargin + LeftScale, top, across * layout.pxPerMm, down * layout.pxPerMm);
    layout.stack = QRect(right, top, RightColumn, StackHeight);
    layout.legend = QRect(right, top + StackHeight + LegendGap, RightColumn,
        std::max(0, height - TextMargin - (top + StackHeight + LegendGap)));
    layout.size = QSize(width, height);
    return layout;
}

void PaintHeading(QPainter& painter, const Layout& layout)
{
    // Shared by both calls of the helper, so that the settings follow on below the title. drawText
    // takes the baseline, hence the ascent added to each line's top.
    int y = HeadingTop;
    const auto lines = [&](const QStringList& texts, const QFont& font) {
        painter.setFont(font);
        const QFontMetrics metrics(font);
        for (const QString& line : texts) {
            painter.drawText(QPoint(TextMargin, y + metrics.ascent()), line);
            y += metrics.height();
        }
    };
    painter.setPen(Qt::black);
    lines(layout.title, PictureTitleFont());
    lines(layout.settings, PictureTextFont());
}

// The copper of one layer; the bottom one as a light fill and a hatch over
// it, so that it stays told apart from the top layer in grey too.
void PaintLayer(QPainter& painter, const Layout& layout, const Sensor& sensor,
    const std::vector<QColor>& colours, CopperLayer layer)
{
    const ToPicture at = [&layout](Point p) { return layout.At(p); };
    for (std::size_t i = 0; i < sensor.electrodes.size(); ++i) {
        const Electrode& electrode = sensor.electrodes[i];
        if (electrode.layer != layer)
            continue;
        const QPainterPath copper = ShapesPath(electrode.shapes, at);
        painter.save();
        // Cut-outs are kept out by a clip and not by changing the copper's path: the clip is the
        // plan less the cut-outs, and it holds for the fill and the hatch alike. It is intersected
        // with the clip the caller has set, which would otherwise be lost.
        if (!electrode.cutOuts.empty()) {
            QPainterPath kept;
            kept.addRect(layout.plan.adjusted(-1, -1, 1, 1));
            painter.setClipPath(
                kept.subtracted(ShapesPath(electrode.cutOuts, at)), Qt::IntersectClip);
        }
        SetCopperBrush(painter, colours[i], layer, false);
        painter.drawPath(copper);
        if (layer == CopperLayer::Bottom) {
            SetCopperBrush(painter, colours[i], layer, true);
            painter.drawPath(copper);
        }
        painter.restore();
    }
}

void PaintFinger(QPainter& painter, const Layout& layout, const quorvane::sensor::Finger& finger)
{
    const double radius = finger.diameterMm / 2.0 * layout.pxPerMm;
    const QPointF centre = layout.At(finger.at);
    painter.save();
    QPen pen(Qt::black, 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.setFont(PictureTextFont());
    // Above the outline, clear of the copper's names inside it.
    const QString text = QStringLiteral("finger");
    const QFontMetrics metrics(painter.font());
    painter.drawText(
        centre + QPointF(-metrics.horizontalAdvance(text) / 2.0, -radius - metrics.descent() - 2),
        text);
    painter.restore();
}

void PaintNames(QPainter& painter, const Layout& layout, const Sensor& sensor,
    const std::vector<QColor>& colours)
{
    QFont font = PictureTextFont();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Names apart by about a name's width.
    const double clearanceMm = metrics.horizontalAdvance(QStringLiteral("NAME00")) / layout.pxPerMm;
    // ElectrodeLabelPoints works in mm, so the width was divided by the scale: 48 px at 6 px a mm
    // asks for 8 mm.
    const std::vector<Point> points = ElectrodeLabelPoints(sensor, clearanceMm);
    const QRectF inside = layout.plan.adjusted(1, 1, -1, -1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QString name = QString::fromStdString(sensor.electrodes[i].name);
        const QSizeF box(metrics.horizontalAdvance(name) + 8, metrics.height() + 2);
        const QPointF centre = layout.At(points[i]);
        QRectF rect(centre - QPointF(box.width() / 2, box.height() / 2), box);
        // Kept inside the plan, whatever the copper's size.
        rect.moveLeft(std::clamp(
            rect.left(), inside.left(), std::max(inside.left(), inside.right() - rect.width())));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the box is taller than the plan; it then starts at the top.
        rect.moveTop(std::clamp(
            rect.top(), inside.top(), std::max(inside.top(), inside.bottom() - rect.height())));
        painter.setPen(QPen(colours[i].darker(150), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(rect);
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, name);
    }
}

// Ticks at round millimetres along the bottom and left edges.
void PaintScales(QPainter& painter, const Layout& layout)
{
    painter.setFont(PictureTextFont());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(painter.font());
    const QRectF& plan = layout.plan;
    painter.drawRect(plan);
    const Box& e = layout.extent;
    // About one interval for every 80 px, at least two: 590 px asks for at most 7. Upright labels
    // stack closer, hence 50 px below.
    for (const double mm :
        RoundTicks(e.lo.x, e.hi.x, std::max(2, static_cast<int>(plan.width() / 80)))) {
        const double x = layout.At({ mm, e.lo.y }).x();
        const QString label = Mm(mm);
        painter.drawLine(QPointF(x, plan.bottom()), QPointF(x, plan.bottom() + 5));
        painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2.0,
                             plan.bottom() + 6 + metrics.ascent()),
            label);
    }
    for (const double mm :
        RoundTicks(e.lo.y, e.hi.y, std::max(3, static_cast<int>(plan.height() / 50)))) {
        const double y = layout.At({ e.lo.x, mm }).y();
        const QString label = Mm(mm);
        painter.drawLine(QPointF(plan.left() - 5, y), QPointF(plan.left(), y));
        painter.drawText(
            QPointF(plan.left() - 8 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2.0),
            label);
    }
    const QString x = QStringLiteral("x (mm)");
    painter.drawText(QPointF(plan.center().x() - metrics.horizontalAdvance(x) / 2.0,
                         plan.bottom() + 8 + metrics.ascent() + metrics.height()),
        x);
    const QString y = QStringLiteral("y (mm)");
    painter.save();
    // The caption is turned to run upwards, so it starts half its length below the plan's middle,
    // with its baseline an ascent in from the scale's left edge.
    painter.translate(plan.left() - LeftScale + 4 + metrics.ascent(),
        plan.center().y() + metrics.horizontalAdvance(y) / 2.0);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), y);
    painter.restore();
}

// A layer of the cross-section, from the top down.
struct Slab {
    QString text;
    double thicknessMm = 0.0;
    double er = 1.0;
    bool air = false; // the finger's hover
};

QColor DielectricColour(double er)
{
    // Logarithmic, so that each doubling shades by the same step: 1 gives the palest shade, 4
    // gives t = 0.56 and (189, 215, 233), and 12 or more gives the darkest. The clamp holds values
    // outside 1 to 12 at the ends.
    const double t = std::clamp(std::log(er) / std::log(12.0), 0.0, 1.0);
    const auto mix
        = [t](int low, int high) { return static_cast<int>(std::lround(low + t * (high - low))); };
    return QColor(mix(238, 150), mix(246, 190), mix(251, 218));
}

QString CopperNames(const Sensor& sensor, CopperLayer layer)
{
    QStringList names;
    for (const Electrode& electrode : sensor.electrodes)
        if (electrode.layer == layer)
            names << QString::fromStdString(electrode.name);
    return names.join(QStringLiteral(", "));
}

void PaintStack(QPainter& painter, const Layout& layout, const Sensor& sensor)
{
    const QRect& area = layout.stack;
    painter.setFont(PictureTextFont());
    const QFontMetrics metrics(painter.font());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(area.left(), area.top() + metrics.ascent()),
        QStringLiteral("stack-up (not to scale)"));

    std::vector<Slab> slabs;
    if (sensor.finger && sensor.finger->hoverMm > 0)
        slabs.push_back({ QStringLiteral("air: %1 mm (hover)").arg(Mm(sensor.finger->hoverMm)),
            sensor.finger->hoverMm, 1.0, true });
    // Walked backwards, so the last cover layer in the list is drawn topmost and the first lies on
    // the top copper.
    for (auto layer = sensor.cover.rbegin(); layer != sensor.cover.rend(); ++layer)
        slabs.push_back(
            { QStringLiteral("cover: %1 mm, %2")
                    .arg(Mm(layer->thicknessMm), Permittivity(layer->relativePermittivity)),
                layer->thicknessMm, layer->relativePermittivity, false });
    const std::size_t substrate = slabs.size();
    slabs.push_back({ QStringLiteral("substrate: %1 mm, %2")
                          .arg(Mm(sensor.substrate.thicknessMm),
                              Permittivity(sensor.substrate.relativePermittivity)),
        sensor.substrate.thicknessMm, sensor.substrate.relativePermittivity, false });

    // Each layer at least LeastLayer high, the rest shared by thickness.
    double total = 0.0;
    for (const Slab& slab : slabs)
        total += slab.thicknessMm;
    int y = area.top() + StackCaption + (sensor.finger ? FingerBlock : 0);
    const int room = area.bottom() - 8 - y;
    // With a finger and two layers, 300 px leave 243 for the column, 36 go to the least heights
    // and 207 are shared: a cover of 1 mm gets 18 + 69 = 87 and a substrate of 2 mm 18 + 138 =
    // 156.
    const int spare = std::max(0, room - LeastLayer * static_cast<int>(slabs.size()));
    const int column = area.left() + CopperNamesWidth;
    const int labels = column + ColumnWidth + 8;
    const int labelWidth = area.right() - labels;
    if (sensor.finger) {
        const QRect block(
            column + ColumnWidth / 5, y - FingerBlock + 2, ColumnWidth * 3 / 5, FingerBlock - 2);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(QColor(235, 205, 185));
        painter.drawRoundedRect(block, 5, 5);
        painter.setPen(Qt::black);
        painter.drawText(QRect(labels, block.top(), labelWidth, block.height()),
            Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(
                QStringLiteral("finger %1 mm, %2")
                    .arg(Mm(sensor.finger->diameterMm),
                        QString::fromStdString(FingerModelText(sensor.finger->model))),
                Qt::ElideRight, labelWidth));
    }
    const auto copperLine = [&](int at, const QString& caption, CopperLayer layer) {
        painter.setPen(QPen(CopperColour, 4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(column - 6, at, column + ColumnWidth + 6, at);
        painter.setPen(Qt::black);
        const QString names = CopperNames(sensor, layer);
        const QRect rect(
            area.left(), at - metrics.height(), CopperNamesWidth - 10, 2 * metrics.height());
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter,
            caption + QStringLiteral("\n")
                + metrics.elidedText(names.isEmpty() ? QStringLiteral("(none)") : names,
                    Qt::ElideRight, rect.width()));
    };
    for (std::size_t i = 0; i < slabs.size(); ++i) {
        const Slab& slab = slabs[i];
        // The guard avoids dividing by zero when no layer has a thickness; each then keeps its
        // least height.
        const int height = LeastLayer
            + static_cast<int>(std::lround(total > 0 ? spare * slab.thicknessMm / total : 0.0));
        const QRect rect(column, y, ColumnWidth, height);
        painter.setPen(QPen(Qt::gray, 1, slab.air ? Qt::DashLine : Qt::SolidLine));
        painter.setBrush(slab.air ? QBrush(Qt::white) : QBrush(DielectricColour(slab.er)));
        painter.drawRect(rect);
        painter.setPen(Qt::black);
        painter.drawText(QRect(labels, y, labelWidth, height), Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(slab.text, Qt::ElideRight, labelWidth));
        // Drawn after the substrate's box, which would cover half of the line, and before y moves
        // on, while it is still the box's upper edge.
        if (i == substrate)
            copperLine(y, QStringLiteral("top copper"), CopperLayer::Top);
        y += height;
    }
    copperLine(y, QStringLiteral("bottom copper"), CopperLayer::Bottom);
}

void PaintLegend(QPainter& painter, const Layout& layout, const Sensor& sensor,
    const std::vector<QColor>& colours)
{
    const QRect& area = layout.legend;
    painter.setFont(PictureTextFont());
    const QFontMetrics metrics(painter.font());
    // A height of 100 px holds 5 rows: with 5 electrodes all are named, with 8 the first 4 are and
    // the last row says 4 more.
    const int rows = area.height() / LegendRow;
    const std::size_t count = sensor.electrodes.size();
    // Where not every electrode has a row, the last says how many are left.
    const std::size_t shown
        = static_cast<int>(count) <= rows ? count : static_cast<std::size_t>(std::max(0, rows - 1));
    for (std::size_t i = 0; i < shown; ++i) {
        const Electrode& electrode = sensor.electrodes[i];
        const int y = area.top() + static_cast<int>(i) * LegendRow;
        const QRect swatch(area.left(), y + 2, 14, 14);
        SetCopperBrush(painter, colours[i], electrode.layer, false);
        painter.drawRect(swatch);
        if (electrode.layer == CopperLayer::Bottom) {
            SetCopperBrush(painter, colours[i], electrode.layer, true);
            painter.drawRect(swatch);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.drawText(QPoint(swatch.right() + 8, y + 2 + metrics.ascent()),
            metrics.elidedText(QStringLiteral("%1: %2, %3 copper")
                                   .arg(QString::fromStdString(electrode.name),
                                       QString::fromLatin1(RoleName(electrode.role)),
                                       QString::fromLatin1(LayerName(electrode.layer))),
                Qt::ElideRight, area.width() - 24));
    }
    if (shown < count) {
        painter.setPen(Qt::black);
        painter.drawText(
            QPoint(area.left(),
                area.top() + static_cast<int>(shown) * LegendRow + 2 + metrics.ascent()),
            QStringLiteral("… and %1 more").arg(count - shown));
    }
}

void PaintSensorPicture(QPainter& painter, const Sensor& sensor, const QString& title,
    const QSize& size, FingerPlace finger)
{
    const Layout layout = LaidOut(sensor, title, size, finger);
    // Worked out once and handed to the plan, the names and the legend, so that an electrode has
    // one colour throughout.
    const std::vector<QColor> colours = ColoursOf(sensor);
    painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintHeading(painter, layout);
    painter.save();
    painter.setClipRect(layout.plan);
    // Bottom before top, as the top copper hides what lies under it; the names come after both to
    // stay readable.
    PaintLayer(painter, layout, sensor, colours, CopperLayer::Bottom);
    PaintLayer(painter, layout, sensor, colours, CopperLayer::Top);
    PaintNames(painter, layout, sensor, colours);
    if (sensor.finger)
        PaintFinger(painter, layout, *sensor.finger);
    // The clip ends here, since the scales and the right column lie outside the plan.
    painter.restore();
    PaintScales(painter, layout);
    PaintStack(painter, layout, sensor);
    PaintLegend(painter, layout, sensor, colours);
}

} // namespace

QPointF SensorPlan::At(Point mm) const
{
    // Pixels grow downwards and y upwards, so y is measured from the bottom edge. With the
    // extent's corner at (0, 0), 10 px a mm, left 70 and bottom 400, (2, 3) lands on (90, 370).
    return { pixels.left() + (mm.x - extent.lo.x) * pxPerMm,
        pixels.bottom() - (mm.y - extent.lo.y) * pxPerMm };
}

Point SensorPlan::MmAt(const QPointF& pixel) const
{
    // The inverse of At: (90, 370) gives (2, 3) again. Pixels outside the plan aren't held back
    // and give places beyond the extent.
    return { extent.lo.x + (pixel.x() - pixels.left()) / pxPerMm,
        extent.lo.y + (pixels.bottom() - pixel.y()) / pxPerMm };
}

SensorPlan SensorPlanOf(
    const Sensor& sensor, const QString& title, const QSize& logical, FingerPlace finger)
{
    // Lays everything out anew, so title, size and finger place must be those the picture is
    // painted with: the title's line count alone moves the plan.
    return LaidOut(sensor, title, logical, finger).Plan();
}

PictureDrawing SensorPictureDrawing(const Sensor& sensor, const QString& title, FingerPlace finger)
{
    // Holds the sensor by reference and the title by value, so the sensor has to outlive the
    // drawing. The empty size asks for the natural one; when painting, the layout is made again
    // for the size that is then given.
    return { LaidOut(sensor, title, {}, finger).size, LeastSize,
        [&sensor, title, finger](QPainter& painter, const QSize& logical) {
            PaintSensorPicture(painter, sensor, title, logical, finger);
        },
        title };
}

bool WriteSensorPicture(const Sensor& sensor, const std::string& title,
    const PictureOptions& options, const std::string& path, std::string& error)
{
    // Comes first, because laying out the drawing measures fonts, which Qt needs a GUI application
    // for.
    EnsureGuiApplication();
    // Folders in the title are dropped: "boards/pad.json" becomes "pad.json — sensor".
    const QString name
        = QFileInfo(QString::fromStdString(title)).fileName() + QStringLiteral(" — sensor");
    return WritePicture(SensorPictureDrawing(sensor, name), options, path, error);
}
