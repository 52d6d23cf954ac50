/*
 * Turns a sensor's electrodes into SVG text, and maps roles to fill colours and back.
 * SvgLayoutText gathers every electrode's islands and their common bounding box first and writes
 * paths afterwards, because the root element that carries the page size and view box precedes
 * them. Both colour lookups read the same table, so a colour written for one of its roles reads
 * back as that role.
 */
#include "interop/svg_writer.h"

#include "interop/copper_layer.h"

#include <array>
#include <charconv>
#include <sstream>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;

struct RoleColour {
    sensor::Role role;
    const char* colour;
};

// Colours must stay distinct and in lower case: RoleOfSvgColour compares the text exactly. The
// first entry also serves as SvgRoleColour's fallback.
constexpr std::array<RoleColour, 4> RoleColours { {
    { sensor::Role::Sense, "#b87333" },
    { sensor::Role::Drive, "#c0392b" },
    { sensor::Role::Ground, "#4f6272" },
    { sensor::Role::Floating, "#8e8e8e" },
} };

// The shortest text that reads back as the same double.
std::string Number(double value)
{
    // Negative zero compares equal to 0.0, so it is caught here; Contour makes one whenever it
    // negates a y of 0.
    if (value == 0.0)
        value = 0.0; // no "-0"
    std::array<char, 32> text {};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return { text.data(), end };
}

// Writes one closed subpath: the points (0,0), (2,0), (2,1) give "M0,0 L2,0 L2,-1 Z". Z draws the
// last edge, so the first point is not repeated.
void Contour(std::ostringstream& out, const Polygon& contour)
{
    for (std::size_t i = 0; i < contour.size(); ++i)
        out << (i == 0 ? "M" : " L") << Number(contour[i].x) << ',' << Number(-contour[i].y);
    out << " Z";
}

// XML's five special characters as references.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    // Building a second string character by character keeps the "&" of a reference just written
    // from being escaped again.
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

const char* SvgRoleColour(sensor::Role role)
{
    for (const RoleColour& entry : RoleColours)
        if (entry.role == role)
            return entry.colour;
    return RoleColours.front().colour;
}

std::optional<sensor::Role> RoleOfSvgColour(const std::string& colour)
{
    for (const RoleColour& entry : RoleColours)
        if (colour == entry.colour)
            return entry.role;
    return std::nullopt;
}

std::string SvgLayoutText(const sensor::Sensor& sensor, const std::string& comment)
{
    struct Drawn {
        const sensor::Electrode* electrode;
        std::vector<Island> islands;
    };
    std::vector<Drawn> drawn;
    sensor::Box box;
    for (const sensor::Electrode& electrode : sensor.electrodes) {
        Drawn entry { &electrode, ElectrodeIslands(electrode) };
        for (const Island& island : entry.islands)
            box.Add(sensor::BoundingBox(island.outline));
        drawn.push_back(std::move(entry));
    }
    // With no copper at all the page still needs a positive size; the unit square grown by the
    // margin gives 3 by 3 mm.
    if (box.Empty())
        box = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    // A millimetre of paper around the copper.
    box = box.Grown(1.0);
    const double width = box.hi.x - box.lo.x;
    const double height = box.hi.y - box.lo.y;

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!comment.empty()) {
        // The search starts over after each replacement because a run of hyphens leaves a new
        // pair: "---" becomes "- --" and then "- - -".
        std::string text = comment;
        // "--" ends a comment early.
        for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--"))
            text.replace(at, 2, "- -");
        out << "<!-- " << text << " -->\n";
    }
    // Negating y makes the box's highest y the view box's top. Copper from (0,0) to (10,5) grows
    // to (-1,-1) and (11,6), which gives 12mm by 7mm and the view box "-1 -6 12 7".
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Number(width)
        << "mm\" height=\"" << Number(height) << "mm\" viewBox=\"" << Number(box.lo.x) << ' '
        << Number(-box.hi.y) << ' ' << Number(width) << ' ' << Number(height) << "\">\n";
    // The bottom first, so the top copper lies over it as seen from above.
    for (const auto layer : { sensor::CopperLayer::Bottom, sensor::CopperLayer::Top }) {
        // Collected apart from the document so that a layer without copper gets no group.
        std::ostringstream paths;
        for (const Drawn& entry : drawn) {
            if (entry.electrode->layer != layer || entry.islands.empty())
                continue;
            paths << "  <path id=\"" << Escaped(entry.electrode->name) << "\" fill=\""
                  << SvgRoleColour(entry.electrode->role) << "\" fill-rule=\"evenodd\" d=\"";
            bool first = true;
            for (const Island& island : entry.islands) {
                if (!first)
                    paths << ' ';
                first = false;
                Contour(paths, island.outline);
                // Holes are further subpaths of the same path; the even-odd rule leaves them
                // unfilled whichever way they run.
                for (const Polygon& hole : island.holes) {
                    paths << ' ';
                    Contour(paths, hole);
                }
            }
            paths << "\"/>\n";
        }
        if (paths.tellp() > 0)
            out << " <g id=\""
                << (layer == sensor::CopperLayer::Top ? SvgTopGroupId : SvgBottomGroupId) << "\">\n"
                << paths.str() << " </g>\n";
    }
    out << "</svg>\n";
    return out.str();
}

} // namespace quorvane::interop
