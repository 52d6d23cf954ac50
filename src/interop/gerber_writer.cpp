/*
 * Writes a sensor's electrodes as Gerber text, one layer per call, and its bounds as a board
 * outline. Each electrode is split into islands, each island's outline and holes become one
 * contour, and that contour is written as a filled region. The header has to come first, since it
 * sets the units, number format and linear mode that the coordinates rely on.
 */
#include "interop/gerber_writer.h"

#include "interop/copper_layer.h"
#include "sensor/electrode_area.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;

// FSLAX46Y46: millimetres with six decimals, nanometres.
std::string Coordinates(Point p)
{
    // Rounds to whole nanometres: 1.5 and -0.25 mm give X1500000Y-250000. Two signed 64-bit
    // numbers and their letters take at most 42 characters, so the buffer holds them.
    char text[64];
    std::snprintf(
        text, sizeof text, "X%lldY%lld", std::llround(p.x * 1e6), std::llround(p.y * 1e6));
    return text;
}

Polygon Oriented(Polygon outline, bool counterClockwise)
{
    if ((sensor::SignedArea(outline) > 0.0) != counterClockwise)
        std::reverse(outline.begin(), outline.end());
    return outline;
}

void Region(std::ostringstream& out, const Polygon& contour)
{
    // The contour must have a point to start from. D02 moves there without drawing, and the last
    // D01 returns to it, closing the region.
    out << "G36*\n" << Coordinates(contour.front()) << "D02*\n";
    for (std::size_t i = 1; i < contour.size(); ++i)
        out << Coordinates(contour[i]) << "D01*\n";
    out << Coordinates(contour.front()) << "D01*\nG37*\n";
}

std::string Header(const std::string& function, const std::string& comment)
{
    std::ostringstream out;
    std::istringstream lines(comment);
    // Each line gets a G04 of its own, since a line break does not end the command. An empty
    // comment writes none.
    for (std::string line; std::getline(lines, line);) {
        // A comment ends at '*'.
        std::replace(line.begin(), line.end(), '*', '_');
        out << "G04 " << line << "*\n";
    }
    out << "%TF.GenerationSoftware,Quorvane,quorvane-calc*%\n"
        << "%TF.FileFunction," << function << "*%\n"
        << "%TF.FilePolarity,Positive*%\n"
        << "%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\nG01*\n";
    return out.str();
}

} // namespace

Polygon WithCutIns(const Polygon& outline, const std::vector<Polygon>& holes)
{
    // With the outline counter-clockwise and the holes clockwise, copper stays on the left all
    // along the joined contour.
    Polygon merged = Oriented(outline, true);
    std::vector<Polygon> pending;
    for (const Polygon& hole : holes)
        pending.push_back(Oriented(hole, false));
    // Holes farthest right first: the bridge from a hole's rightmost vertex
    // runs right to the nearest edge, which is then the outline's or that of
    // a hole already joined, and crosses nothing on its way.
    const auto rightmost = [](const Polygon& p) {
        return static_cast<std::size_t>(std::max_element(p.begin(), p.end(), [](Point a, Point b) {
            return a.x < b.x;
        }) - p.begin());
    };
    std::sort(pending.begin(), pending.end(),
        [&](const Polygon& a, const Polygon& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
    for (const Polygon& hole : pending) {
        const std::size_t m = rightmost(hole);
        const Point from = hole[m];
        double nearest = 1e300;
        std::size_t edge = 0;
        Point to;
        for (std::size_t i = 0, n = merged.size(); i < n; ++i) {
            const Point a = merged[i];
            const Point b = merged[(i + 1) % n];
            // An end at the ray's own height counts as below it. Horizontal edges therefore drop
            // out, which keeps the division from being by zero, and a ray through a vertex between
            // two rising edges meets one of them, not both.
            if ((a.y > from.y) == (b.y > from.y))
                continue;
            const double t = (from.y - a.y) / (b.y - a.y);
            const double x = a.x + t * (b.x - a.x);
            if (x >= from.x && x - from.x < nearest) {
                nearest = x - from.x;
                edge = i;
                to = { x, from.y };
            }
        }
        if (nearest == 1e300)
            continue; // a hole outside the outline: not a hole of it
        // ... a, to, from, the hole round to from again, to, b ...
        Polygon joined(merged.begin(), merged.begin() + static_cast<long>(edge) + 1);
        joined.push_back(to);
        // Goes one step past the hole's size to come back to its first vertex. A square with one
        // square hole ends up with 4 + 5 + 2 = 11 points.
        for (std::size_t k = 0; k <= hole.size(); ++k)
            joined.push_back(hole[(m + k) % hole.size()]);
        joined.push_back(to);
        joined.insert(joined.end(), merged.begin() + static_cast<long>(edge) + 1, merged.end());
        merged = std::move(joined);
    }
    return merged;
}

std::string GerberCopperText(
    const sensor::Sensor& sensor, sensor::CopperLayer layer, const std::string& comment)
{
    const bool top = layer == sensor::CopperLayer::Top;
    std::ostringstream out;
    out << Header(top ? "Copper,L1,Top" : "Copper,L2,Bot", comment);
    for (const sensor::Electrode& electrode : sensor.electrodes) {
        if (electrode.layer != layer)
            continue;
        out << "%TO.N," << electrode.name << "*%\n";
        for (const Island& island : ElectrodeIslands(electrode))
            Region(out, WithCutIns(island.outline, island.holes));
        // Clears the net attribute, which would otherwise carry over to the objects that follow.
        out << "%TD*%\n";
    }
    out << "M02*\n";
    return out.str();
}

std::string GerberProfileText(const sensor::Sensor& sensor, double borderMm)
{
    const sensor::Box box = sensor::SensorBounds(sensor).Grown(borderMm);
    std::ostringstream out;
    // The profile is a stroke, not a region, so an aperture must be defined and selected before
    // the first draw.
    out << Header("Profile,NP", {}) << "%ADD10C,0.1*%\nD10*\n"
        << Coordinates(box.lo) << "D02*\n"
        << Coordinates({ box.hi.x, box.lo.y }) << "D01*\n"
        << Coordinates(box.hi) << "D01*\n"
        << Coordinates({ box.lo.x, box.hi.y }) << "D01*\n"
        << Coordinates(box.lo) << "D01*\nM02*\n";
    return out.str();
}

} // namespace quorvane::interop
