#include "interop/kicad_writer.h"

#include "interop/copper_layer.h"
#include "interop/gerber_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;

// The anchor's largest diameter (mm): small beside any electrode.
constexpr double AnchorMm = 0.1;
// Its smallest: a pad of no size is none to KiCad.
constexpr double MinimumAnchorMm = 0.001;

// Millimetres to the nanometre, as KiCad keeps them, without trailing zeros.
std::string Mm(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", std::round(value * 1e6) / 1e6);
    std::string shown = text;
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    return shown == "-0" ? "0" : shown;
}

// A string as KiCad quotes it.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c == '\n' ? ' ' : c;
    }
    return quoted + "\"";
}

struct Anchor {
    Point at;
    double diameter = 0.0;
};

// A point well inside the island: the middle of the widest span that a
// line across the middle of its outline crosses, and how large a circle
// about it stays inside.
Anchor InsidePoint(const Island& island)
{
    const sensor::Box box = sensor::BoundingBox(island.outline);
    // Off the exact middle, so the line meets no vertex of a regular shape.
    const double y = box.lo.y + (box.hi.y - box.lo.y) * 0.5004321;
    std::vector<Polygon> outlines { island.outline };
    outlines.insert(outlines.end(), island.holes.begin(), island.holes.end());
    std::vector<double> crossings;
    for (const Polygon& outline : outlines)
        for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
            const Point a = outline[i];
            const Point b = outline[(i + 1) % n];
            if ((a.y > y) != (b.y > y))
                crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
    std::sort(crossings.begin(), crossings.end());
    Point best { (box.lo.x + box.hi.x) / 2.0, y };
    double widest = -1.0;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (crossings[i + 1] - crossings[i] > widest) {
            widest = crossings[i + 1] - crossings[i];
            best = { (crossings[i] + crossings[i + 1]) / 2.0, y };
        }
    // To the micrometre, so the pad sits at a plain place.
    best = { std::round(best.x * 1e3) / 1e3, std::round(best.y * 1e3) / 1e3 };
    double clearance = 1e300;
    for (const Polygon& outline : outlines)
        for (std::size_t i = 0, n = outline.size(); i < n; ++i)
            clearance = std::min(
                clearance, sensor::SegmentDistance(best, outline[i], outline[(i + 1) % n]));
    return { best, std::clamp(clearance, MinimumAnchorMm, AnchorMm) };
}

// A sensor point in the footprint's y-down frame, relative to `origin`.
std::string Xy(Point p, Point origin)
{
    return Mm(p.x - origin.x) + " " + Mm(-(p.y - origin.y));
}

} // namespace

std::string KicadFootprintText(
    const sensor::Sensor& sensor, const std::string& name, const std::string& description)
{
    std::ostringstream out;
    out << "(footprint " << Quoted(name) << " (version 20211014) (generator quorvane)\n"
        << "  (layer \"F.Cu\")\n"
        << "  (descr " << Quoted(description) << ")\n"
        << "  (attr smd exclude_from_pos_files exclude_from_bom)\n"
        << "  (fp_text reference \"REF**\" (at 0 0) (layer \"F.SilkS\") hide\n"
        << "    (effects (font (size 1 1) (thickness 0.15))))\n"
        << "  (fp_text value " << Quoted(name) << " (at 0 0) (layer \"F.Fab\") hide\n"
        << "    (effects (font (size 1 1) (thickness 0.15))))\n";
    for (const sensor::Electrode& electrode : sensor.electrodes) {
        const std::vector<Island> islands = ElectrodeIslands(electrode);
        if (islands.empty())
            continue;
        const Anchor anchor = InsidePoint(islands.front());
        const bool top = electrode.layer == sensor::CopperLayer::Top;
        out << "  (pad " << Quoted(electrode.name) << " smd custom (at "
            << Xy(anchor.at, { 0.0, 0.0 }) << ") (size " << Mm(anchor.diameter) << " "
            << Mm(anchor.diameter) << ") (layers " << (top ? "\"F.Cu\"" : "\"B.Cu\"") << ")\n"
            << "    (options (clearance outline) (anchor circle))\n"
            << "    (primitives\n";
        for (const Island& island : islands) {
            out << "      (gr_poly (pts";
            const Polygon contour = WithCutIns(island.outline, island.holes);
            for (std::size_t i = 0; i < contour.size(); ++i)
                out << (i % 4 == 0 ? "\n        " : " ") << "(xy " << Xy(contour[i], anchor.at)
                    << ")";
            out << "\n        ) (width 0) (fill yes))\n";
        }
        out << "    ))\n";
    }
    out << ")\n";
    return out.str();
}

} // namespace quorvane::interop
