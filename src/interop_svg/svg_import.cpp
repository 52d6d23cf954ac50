/*
 * Turns SVG text into a sensor by rendering it one shape at a time. ReadDocument enforces the
 * limits, reads the scale and returns a copy of the document in which the shapes to draw carry
 * ids. ImportSvgText gives that copy to QSvgRenderer, renders each id on a FillRecorder of its
 * own, and has AddShapes turn the recorded fills into discs and polygons in mm. Shapes that end up
 * with the same name share one electrode, and the sensor must pass CheckSensor before it is
 * returned.
 */
#include "svg_import.h"

#include "fill_recorder.h"
#include "interop/copper_layer.h"
#include "interop/gerber_import.h"
#include "interop/svg_writer.h"
#include "sensor/sensor_checks.h"
#include "svg_size.h"

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace quorvane::interop {

namespace {

// Bounds that keep a hostile file's cost small whatever it holds.
constexpr qint64 LargestFile = qint64 { 64 } << 20;
constexpr int DeepestNesting = 256;
constexpr int MostElements = 200'000;
constexpr std::size_t MostOutlinePoints = 4'000'000;
// Curves are flattened in units this much finer than a mm, where Qt's
// flattening keeps within half a unit: a chord error of ChordErrorMm.
constexpr double FlatteningUnitsPerMm = 0.5 / sensor::ChordErrorMm;

const QString SyntheticIdPrefix = QStringLiteral("quorvane-unnamed-");

// One shape to render. The id addresses it in the renderer; it serves as a name only when `named`
// is set, so generated ids never reach an electrode.
struct ShapeElement {
    QString id;
    bool named = false; // its id is the file's own
    bool bottom = false;
    qint64 line = 0;
};

struct Document {
    QByteArray text; // the file, every shape given an id
    SvgScale scale;
    std::vector<ShapeElement> shapes;
};

// A "use" counts as a shape in its own right, since what it refers to may sit in a template and is
// drawn where the "use" stands.
bool IsShape(QStringView name)
{
    for (const char* shape : { "path", "rect", "circle", "ellipse", "polygon", "polyline", "use" })
        if (name == QLatin1String(shape))
            return true;
    return false;
}

// Elements whose content is drawn only where something refers to it.
bool IsTemplate(QStringView name)
{
    for (const char* holder : { "defs", "symbol", "clipPath", "mask", "pattern", "marker" })
        if (name == QLatin1String(holder))
            return true;
    return false;
}

// Formats a message as path, line and reason, for example "pad.svg:12: declares entities; not
// read."; the full stop is added here.
Problem At(const std::filesystem::path& path, qint64 line, const QString& reason)
{
    return Problem { path.string() + ":" + std::to_string(line) + ": " + reason.toStdString()
        + "." };
}

// One pass over the XML: its size, its shapes, and the same document with an
// id on every shape, so that each can be drawn on its own.
Result<Document> ReadDocument(const std::filesystem::path& path, const QByteArray& bytes)
{
    Document document;
    QXmlStreamReader reader(bytes);
    QXmlStreamWriter writer(&document.text);
    // What an element passes down to its children. The stack has one entry per open element, so
    // its size is the nesting depth.
    struct Open {
        bool inTemplate;
        bool bottom;
    };
    std::vector<Open> open;
    int elements = 0;
    bool rooted = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        // Nested entities can expand to far more text than the file holds, so declaring one ends
        // the import. A DOCTYPE without entities passes.
        if (reader.isDTD() && !reader.entityDeclarations().isEmpty())
            return At(path, reader.lineNumber(), QStringLiteral("declares entities; not read"));
        if (reader.isStartElement()) {
            if (++elements > MostElements)
                return At(path, reader.lineNumber(),
                    QStringLiteral("more than %1 elements, too many to import").arg(MostElements));
            // Tested before the push: 256 elements may be open at once, and the next one inside
            // them is refused.
            if (open.size() >= static_cast<std::size_t>(DeepestNesting))
                return At(path, reader.lineNumber(),
                    QStringLiteral("nested deeper than %1 elements").arg(DeepestNesting));
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString id = attributes.value(QStringLiteral("id")).toString();
            if (!rooted) {
                rooted = true;
                if (name != QLatin1String("svg"))
                    return At(path, reader.lineNumber(), QStringLiteral("is not an SVG document"));
                QString problem;
                const auto scale = SvgDocumentScale(attributes, problem);
                if (!scale)
                    return At(path, reader.lineNumber(), problem);
                document.scale = *scale;
            }
            const Open parent = open.empty() ? Open { false, false } : open.back();
            // Both flags are inherited, so a shape at any depth below the bottom group is on the
            // bottom, and one at any depth inside a template is skipped.
            const Open here { parent.inTemplate || IsTemplate(name),
                parent.bottom
                    || (name == QLatin1String("g") && id == QLatin1String(SvgBottomGroupId)) };
            open.push_back(here);
            // The writer keeps a start tag open until the next token, which is why the id can
            // still be added below, after the element's own attributes.
            writer.writeCurrentToken(reader);
            if (IsShape(name) && !here.inTemplate) {
                ShapeElement shape { id, !id.isEmpty(), here.bottom, reader.lineNumber() };
                if (id.isEmpty()) {
                    // The number is the shape's position in the list: an unnamed third shape
                    // becomes "quorvane-unnamed-2".
                    shape.id = SyntheticIdPrefix + QString::number(document.shapes.size());
                    writer.writeAttribute(QStringLiteral("id"), shape.id);
                }
                document.shapes.push_back(shape);
            }
            continue;
        }
        if (reader.isEndElement() && !open.empty())
            open.pop_back();
        writer.writeCurrentToken(reader);
    }
    // An error before any root element, as with an empty file, falls through to the message that
    // this is no SVG document.
    if (reader.hasError() && rooted)
        return At(path, reader.lineNumber(), reader.errorString());
    if (!rooted)
        return Problem { path.string() + ": is not an SVG document (no <svg> element)." };
    return document;
}

// The tolerance is relative, so it works at any scale; two zeros pass because 0 <= 0.
bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * (std::abs(a) + std::abs(b));
}

// A circle stays a circle under a transform that turns, mirrors and scales
// alike in every direction.
bool KeepsCircles(const QTransform& t)
{
    if (t.type() == QTransform::TxProject)
        return false;
    // The first case is a turn with scaling, the second the same with a mirror. A scale of 0.5 and
    // -0.5, as when y is turned upward, is of the second kind.
    return (Near(t.m11(), t.m22()) && Near(t.m12(), -t.m21()))
        || (Near(t.m11(), -t.m22()) && Near(t.m12(), t.m21()));
}

bool HasCurves(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            return true;
    return false;
}

// The path's contours in mm: straight edges mapped exactly, curves flattened.
std::vector<sensor::Polygon> Contours(const QPainterPath& path, const QTransform& toMm)
{
    std::vector<sensor::Polygon> contours;
    if (HasCurves(path)) {
        const double fine = FlatteningUnitsPerMm;
        // The path is enlarged before flattening and divided back afterwards. With a chord error
        // of 0.01 mm, say, a mm becomes 50 units, and Qt's half unit is 0.01 mm again.
        for (const QPolygonF& polygon :
            path.toSubpathPolygons(toMm * QTransform::fromScale(fine, fine))) {
            sensor::Polygon contour;
            for (const QPointF& p : polygon)
                contour.push_back({ p.x() / fine, p.y() / fine });
            contours.push_back(std::move(contour));
        }
    } else {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            // The test for an empty list guarantees that back() below has a contour to return.
            if (element.isMoveTo() || contours.empty())
                contours.emplace_back();
            const QPointF p = toMm.map(QPointF(element.x, element.y));
            contours.back().push_back({ p.x(), p.y() });
        }
    }
    // Contours close implicitly, so a repeated first point goes: a rectangle recorded with five
    // points keeps four. What then has fewer than three points encloses no area and is dropped.
    for (sensor::Polygon& contour : contours)
        if (contour.size() > 1 && contour.front() == contour.back())
            contour.pop_back();
    std::erase_if(contours, [](const sensor::Polygon& contour) { return contour.size() < 3; });
    return contours;
}

// An ellipse's outline with a chord error of ChordErrorMm (Qt draws an
// ellipse as four Bézier curves, 0.03 % off the true one).
sensor::Polygon EllipseOutline(const QRectF& box, const QTransform& toMm)
{
    // The radius in mm that sets the step: half the box's longer side times the larger stretch of
    // the two axes.
    const double largest
        = std::max({ std::hypot(toMm.m11(), toMm.m12()), std::hypot(toMm.m21(), toMm.m22()) })
        * std::max(box.width(), box.height()) / 2.0;
    // A chord spanning `step` strays from its arc by r(1 - cos(step / 2)); this solves that for
    // the allowed error. A radius of 5 mm and an error of 0.01 mm give a step of about 0.1265 and
    // 50 points. The max keeps acos in its range when the radius is smaller than the error, and
    // the clamp then sets 16 points.
    const double step = 2.0 * std::acos(std::max(0.0, 1.0 - sensor::ChordErrorMm / largest));
    const int count
        = std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / step)), 16, 1 << 16);
    sensor::Polygon outline;
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / count;
        const QPointF p = toMm.map(QPointF(box.center().x() + box.width() / 2.0 * std::cos(angle),
            box.center().y() + box.height() / 2.0 * std::sin(angle)));
        outline.push_back({ p.x(), p.y() });
    }
    return outline;
}

// Appends one fill's shapes in mm; the fill's transform already includes the scale to mm. `points`
// runs on over the whole document, so the limit applies to the drawing and not to one shape.
void AddShapes(const RecordedFill& fill, std::vector<sensor::Shape>& shapes, std::size_t& points)
{
    // A circle that stays one is stored exactly, by centre and diameter: a width of 4 units at 0.5
    // mm per unit makes a disc 2 mm across. It adds nothing to `points`.
    if (fill.ellipse && Near(fill.ellipse->width(), fill.ellipse->height())
        && KeepsCircles(fill.transform)) {
        const QPointF centre = fill.transform.map(fill.ellipse->center());
        const double scale = std::hypot(fill.transform.m11(), fill.transform.m12());
        shapes.push_back(
            sensor::DiscShape { { centre.x(), centre.y() }, fill.ellipse->width() * scale });
        return;
    }
    const auto contours = fill.ellipse
        ? std::vector<sensor::Polygon> { EllipseOutline(*fill.ellipse, fill.transform) }
        : Contours(fill.path, fill.transform);
    for (const sensor::Polygon& contour : contours)
        points += contour.size();
    // Leaves before the costly work on islands; the caller tests the same total and reports the
    // error.
    if (points > MostOutlinePoints)
        return;
    for (Island& island : FilledIslands(contours, fill.path.fillRule() == Qt::OddEvenFill))
        shapes.push_back(
            sensor::PolygonShape { std::move(island.outline), std::move(island.holes) });
}

std::string ColourName(const QColor& colour)
{
    // Drops the "#", so "#c0392b" becomes "fill_c0392b".
    return "fill_" + colour.name(QColor::HexRgb).mid(1).toStdString();
}

} // namespace

Result<sensor::Sensor> ImportSvg(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return Problem { path.string() + ": the file cannot be read." };
    if (file.size() > LargestFile)
        return Problem { path.string() + ": larger than 64 MiB, too large to import." };
    // Read to one byte beyond the limit, for a file that grows meanwhile.
    const QByteArray bytes = file.read(LargestFile + 1);
    // If the extra byte was there, the text is now over the limit and is refused by the size check
    // in ImportSvgText.
    return ImportSvgText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), path);
}

Result<sensor::Sensor> ImportSvgText(std::string_view text, const std::filesystem::path& path)
{
    if (text.size() > static_cast<std::size_t>(LargestFile))
        return Problem { path.string() + ": larger than 64 MiB, too large to import." };
    // Wraps the caller's text without copying it. That holds because ReadDocument writes its
    // result into a buffer of its own.
    const QByteArray bytes
        = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    auto document = ReadDocument(path, bytes);
    if (!document)
        return document.Error();

    // Must load the rewritten text: the generated ids exist only there.
    QSvgRenderer renderer(document->text);
    if (!renderer.isValid())
        return Problem { path.string() + ": Qt SVG cannot read the drawing." };
    // The user space in mm, y upward.
    const QTransform toMm(
        document->scale.xMmPerUnit, 0.0, 0.0, -document->scale.yMmPerUnit, 0.0, 0.0);

    sensor::Sensor sensor;
    // Maps a name to an index and not a pointer, since the electrode list reallocates as it grows.
    std::map<std::string, std::size_t> byName;
    std::size_t points = 0;
    for (const ShapeElement& element : document->shapes) {
        if (!renderer.elementExists(element.id))
            continue;
        // A new recorder for each shape ties the fills to its name and line. The inner block ends
        // the painter before the fills are taken and before its device goes.
        FillRecorder recorder;
        {
            QPainter painter(&recorder);
            // Qt applies the left factor first: the transforms of the element's parents, then the
            // scale to mm. The element's own transform is not in this matrix; render applies it.
            painter.setWorldTransform(renderer.transformForElement(element.id) * toMm);
            // Drawn in its own bounds: no scaling to a page.
            renderer.render(&painter, element.id, renderer.boundsOnElement(element.id));
        }
        const std::vector<RecordedFill> fills = recorder.TakeFills();
        if (fills.empty())
            continue;
        std::vector<sensor::Shape> shapes;
        for (const RecordedFill& fill : fills)
            AddShapes(fill, shapes, points);
        if (points > MostOutlinePoints)
            return At(path, element.line,
                QStringLiteral("more than %1 outline points, too many to import")
                    .arg(MostOutlinePoints));
        if (shapes.empty())
            continue;
        // An id from which ElectrodeName makes nothing is treated like a missing one and falls
        // back to the colour.
        std::string name = element.named ? ElectrodeName(element.id.toStdString()) : "";
        if (name.empty())
            name = ColourName(fills.front().colour);
        // The index offered is the one a new electrode would get; for a known name the stored
        // index stays. Two unnamed shapes filled "#c0392b" thus become one electrode whose role,
        // layer and line come from the first of them.
        auto [entry, added] = byName.try_emplace(name, sensor.electrodes.size());
        if (added) {
            sensor::Electrode electrode;
            electrode.name = name;
            // A colour of the export's own table decides the role, whatever the name says.
            electrode.role
                = RoleOfSvgColour(fills.front().colour.name(QColor::HexRgb).toStdString())
                      .value_or(RoleFromName(name));
            electrode.layer
                = element.bottom ? sensor::CopperLayer::Bottom : sensor::CopperLayer::Top;
            electrode.sourceLine = static_cast<int>(element.line);
            sensor.electrodes.push_back(std::move(electrode));
        }
        auto& target = sensor.electrodes[entry->second].shapes;
        target.insert(target.end(), shapes.begin(), shapes.end());
    }
    if (sensor.electrodes.empty())
        return Problem { path.string()
            + ": draws no filled shapes (paths, rects, circles, ellipses or polygons)." };
    // An empty reason means that no fault was found.
    if (const sensor::SensorFault fault = sensor::CheckSensor(sensor); !fault.reason.empty())
        return Problem { path.string() + ": " + fault.reason + "." };
    return sensor;
}

} // namespace quorvane::interop
