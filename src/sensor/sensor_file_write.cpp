/*
 * Builds a sensor's TOML text by joining strings: small helpers turn points, layers and shapes
 * into inline values, and SensorFileText sets them under their keys. Keys for the whole file come
 * before the first table header, since TOML gives a key after a header to that table. Numbers are
 * written out through ShownNumber, and no [parameters], repeat or from key is produced.
 */
#include "sensor/sensor_file_write.h"

#include "sensor/lengths.h"

#include <sstream>

namespace quorvane::sensor {

namespace {

std::string Pt(Point p)
{
    return "[" + ShownNumber(p.x) + ", " + ShownNumber(p.y) + "]";
}

// The separator goes before each point but the first, so an empty polygon gives "[]" and no comma
// trails.
std::string Points(const Polygon& points)
{
    std::string text = "[";
    for (std::size_t i = 0; i < points.size(); ++i)
        text += (i ? ", " : "") + Pt(points[i]);
    return text + "]";
}

std::string Layer(const DielectricLayer& layer)
{
    return "{ thickness_mm = " + ShownNumber(layer.thicknessMm)
        + ", er = " + ShownNumber(layer.relativePermittivity) + " }";
}

// Gives one `key = { ... }` pair for a shape, without the outer braces, which Shapes adds. The
// pair stays on one line, as an inline table should.
struct ShapeText {
    std::string operator()(const RectShape& s) const
    {
        return "rect = { from = " + Pt(s.from) + ", to = " + Pt(s.to) + " }";
    }
    std::string operator()(const DiscShape& s) const
    {
        return "disc = { centre = " + Pt(s.centre) + ", diameter = " + ShownNumber(s.diameter)
            + " }";
    }
    std::string operator()(const RingShape& s) const
    {
        return "ring = { centre = " + Pt(s.centre)
            + ", inner_diameter = " + ShownNumber(s.innerDiameter)
            + ", outer_diameter = " + ShownNumber(s.outerDiameter) + " }";
    }
    std::string operator()(const PolygonShape& s) const
    {
        std::string text = "polygon = { points = " + Points(s.points);
        // The key is left out when there are no holes. Otherwise each hole is a list of points of
        // its own, so holes nests one level deeper than points.
        if (!s.holes.empty()) {
            text += ", holes = [";
            for (std::size_t i = 0; i < s.holes.size(); ++i)
                text += (i ? ", " : "") + Points(s.holes[i]);
            text += "]";
        }
        return text + " }";
    }
    std::string operator()(const TraceShape& s) const
    {
        return "trace = { points = " + Points(s.points) + ", width = " + ShownNumber(s.width)
            + " }";
    }
    std::string operator()(const HatchShape& s) const
    {
        return "hatch = { from = " + Pt(s.from) + ", to = " + Pt(s.to)
            + ", line = " + ShownNumber(s.line) + ", spacing = " + ShownNumber(s.spacing)
            + ", angle = " + ShownNumber(s.angle) + " }";
    }
};

// Puts each shape on its own line; a TOML array allows both the line breaks and the comma after
// the last entry.
std::string Shapes(const std::vector<Shape>& shapes)
{
    std::string text = "[\n";
    for (const Shape& shape : shapes)
        text += "    { " + std::visit(ShapeText {}, shape) + " },\n";
    return text + "]";
}

} // namespace

std::string SensorFileText(const Sensor& sensor, const std::string& header)
{
    std::ostringstream out;
    if (!header.empty()) {
        // Splitting first gives every header line its own #; a line without one would be read as
        // TOML.
        std::istringstream lines(header);
        for (std::string line; std::getline(lines, line);)
            out << "# " << line << "\n";
        out << "\n";
    }
    out << "margin_mm = " << ShownNumber(sensor.marginMm) << "\n";
    out << "substrate = " << Layer(sensor.substrate) << "\n";
    out << "cover = [";
    for (std::size_t i = 0; i < sensor.cover.size(); ++i)
        out << (i ? ", " : " ") << Layer(sensor.cover[i]);
    out << " ]\n";
    // Must stay above the electrodes: written after an [[electrode]] header, layout would become a
    // key of that electrode.
    if (sensor.layout)
        out << "layout = { pat = \"" << sensor.layout->path
            << "\", pitch_mm = " << ShownNumber(sensor.layout->pitchMm)
            << ", channels = " << (sensor.layout->channels ? "true" : "false") << " }\n";
    for (const Electrode& electrode : sensor.electrodes) {
        out << "\n[[electrode]]\nname = \"" << electrode.name << "\"\nrole = \""
            << RoleName(electrode.role) << "\"\nlayer = \"" << LayerName(electrode.layer) << "\"\n";
        out << "shapes = " << Shapes(electrode.shapes) << "\n";
        // An electrode's shapes key is written even when its list is empty, but subtract only when
        // there are cut-outs.
        if (!electrode.cutOuts.empty())
            out << "subtract = " << Shapes(electrode.cutOuts) << "\n";
    }
    if (sensor.finger) {
        out << "\n[finger]\ndiameter_mm = " << ShownNumber(sensor.finger->diameterMm)
            << "\nat = " << Pt(sensor.finger->at) << "\nmodel = \""
            << FingerModelText(sensor.finger->model)
            << "\"\nhover_mm = " << ShownNumber(sensor.finger->hoverMm) << "\n";
    }
    return out.str();
}

} // namespace quorvane::sensor
