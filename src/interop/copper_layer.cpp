#include "interop/copper_layer.h"

#include "physics/stack_up.h"

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

namespace quorvane::interop {

namespace {

// Clipper works on integers: nanometres.
constexpr double UnitsPerMm = 1e6;

// Clipper throws for coordinates beyond about 4.6e18 of its units. No copper
// lies a kilometre out: a hostile file's points are held within that, and
// what they make is refused later by the sensor's own bounds.
constexpr double LargestMm = 1e6;

ClipperLib::cInt ToUnits(double mm)
{
    const double held = std::isfinite(mm) ? std::clamp(mm, -LargestMm, LargestMm) : 0.0;
    return static_cast<ClipperLib::cInt>(std::llround(held * UnitsPerMm));
}

ClipperLib::Path ToPath(const sensor::Polygon& outline)
{
    ClipperLib::Path path;
    path.reserve(outline.size());
    for (const sensor::Point p : outline)
        path.push_back({ ToUnits(p.x), ToUnits(p.y) });
    return path;
}

sensor::Polygon ToPolygon(const ClipperLib::Path& path)
{
    sensor::Polygon outline;
    outline.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        outline.push_back(
            { static_cast<double>(p.X) / UnitsPerMm, static_cast<double>(p.Y) / UnitsPerMm });
    return outline;
}

ClipperLib::Paths Combine(
    const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType operation)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(operation, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

// One object's copper: its pieces in order, each adding or taking away.
ClipperLib::Paths ObjectCopper(const GerberObject& object)
{
    ClipperLib::Paths copper;
    for (const GerberPiece& piece : object.pieces) {
        ClipperLib::Path path = ToPath(piece.outline);
        // Each piece fills its own inside, whichever way it runs.
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        copper = Combine(
            copper, { path }, piece.adds ? ClipperLib::ctUnion : ClipperLib::ctDifference);
    }
    return copper;
}

// Whether an outline encloses what a sensor takes: no less than a square
// of the shortest length's side, the sensor file's own rule (a sliver left
// by clipping is no copper and no hole).
bool Encloses(const ClipperLib::Path& contour)
{
    const double mm2 = std::abs(ClipperLib::Area(contour)) / (UnitsPerMm * UnitsPerMm);
    return std::sqrt(mm2 / 2.0) >= MinLengthMm;
}

void CollectIslands(const ClipperLib::PolyNode& node, std::vector<Island>& islands)
{
    for (const ClipperLib::PolyNode* child : node.Childs) {
        // Children of the root and of holes are outlines; their children holes.
        if (!Encloses(child->Contour))
            continue;
        Island island { ToPolygon(child->Contour), {} };
        for (const ClipperLib::PolyNode* hole : child->Childs) {
            if (Encloses(hole->Contour))
                island.holes.push_back(ToPolygon(hole->Contour));
            CollectIslands(*hole, islands);
        }
        islands.push_back(std::move(island));
    }
}

// Regions each filled even-odd (a ring's hole), joined.
ClipperLib::Paths RegionsCopper(const std::vector<sensor::Region>& regions)
{
    ClipperLib::Paths copper;
    for (const sensor::Region& region : regions) {
        ClipperLib::Paths outlines;
        for (const sensor::Polygon& outline : region)
            outlines.push_back(ToPath(outline));
        ClipperLib::Clipper clipper;
        clipper.AddPaths(outlines, ClipperLib::ptSubject, true);
        ClipperLib::Paths filled;
        clipper.Execute(
            ClipperLib::ctUnion, filled, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        copper.insert(copper.end(), filled.begin(), filled.end());
    }
    return Combine(copper, {}, ClipperLib::ctUnion);
}

// A shape's copper: the regions of all its shapes.
ClipperLib::Paths ShapesCopper(const std::vector<sensor::Shape>& shapes)
{
    std::vector<sensor::Region> regions;
    for (const sensor::Shape& shape : shapes)
        for (sensor::Region& region : sensor::Regions(shape))
            regions.push_back(std::move(region));
    return RegionsCopper(regions);
}

std::vector<Island> Islands(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper clipper;
    // Outlines that touch themselves at a point are split there: a sensor's
    // polygon may not repeat a point.
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<Island> islands;
    CollectIslands(tree, islands);
    return islands;
}

} // namespace

std::vector<Island> ElectrodeIslands(const sensor::Electrode& electrode)
{
    return Islands(Combine(
        ShapesCopper(electrode.shapes), ShapesCopper(electrode.cutOuts), ClipperLib::ctDifference));
}

std::vector<NetCopper> CopperByNet(const GerberImage& image)
{
    std::vector<std::string> names;
    std::vector<ClipperLib::Paths> nets;
    // Objects of one polarity and net in a row are combined first: one
    // clipping operation for a run instead of one for each object.
    for (std::size_t first = 0; first < image.objects.size();) {
        const GerberObject& head = image.objects[first];
        std::size_t last = first;
        ClipperLib::Paths run;
        while (last < image.objects.size() && image.objects[last].dark == head.dark
            && image.objects[last].net == head.net) {
            const ClipperLib::Paths copper = ObjectCopper(image.objects[last]);
            run.insert(run.end(), copper.begin(), copper.end());
            ++last;
        }
        if (head.dark) {
            std::size_t index = 0;
            while (index < names.size() && names[index] != head.net)
                ++index;
            if (index == names.size()) {
                names.push_back(head.net);
                nets.emplace_back();
            }
            nets[index] = Combine(nets[index], run, ClipperLib::ctUnion);
        } else {
            for (ClipperLib::Paths& net : nets)
                net = Combine(net, run, ClipperLib::ctDifference);
        }
        first = last;
    }
    std::vector<NetCopper> copper;
    for (std::size_t i = 0; i < names.size(); ++i) {
        NetCopper net { names[i], Islands(nets[i]) };
        if (!net.islands.empty())
            copper.push_back(std::move(net));
    }
    return copper;
}

std::vector<Island> FilledIslands(const std::vector<sensor::Polygon>& contours, bool evenOdd)
{
    ClipperLib::Paths paths;
    for (const sensor::Polygon& contour : contours)
        paths.push_back(ToPath(contour));
    const auto rule = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, rule, rule);
    std::vector<Island> islands;
    CollectIslands(tree, islands);
    return islands;
}

std::vector<Island> RegionIslands(const std::vector<sensor::Region>& regions)
{
    return Islands(RegionsCopper(regions));
}

bool IsSimpleOutline(const sensor::Polygon& outline)
{
    const ClipperLib::Path path = ToPath(outline);
    const double area = std::abs(ClipperLib::Area(path));
    if (!(area > 0.0))
        return false;
    // Filled by the non-zero rule the outline covers just its own area when
    // it is simple. Where it crosses itself, the regions about a crossing
    // wind -1, 0 and +1 times, or 0, 1 and 2: what is covered is then no
    // longer what the signed area counts (a bow tie's halves cancel, a loop
    // wound twice counts twice).
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    ClipperLib::Paths covered;
    clipper.Execute(ClipperLib::ctUnion, covered, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double coveredArea = 0.0;
    for (const ClipperLib::Path& part : covered)
        coveredArea += std::abs(ClipperLib::Area(part));
    return std::abs(coveredArea - area) <= 1e-9 * area;
}

double IslandArea(const Island& island)
{
    double area = std::abs(sensor::SignedArea(island.outline)) / 2.0;
    for (const sensor::Polygon& hole : island.holes)
        area -= std::abs(sensor::SignedArea(hole)) / 2.0;
    return area;
}

const Island* IslandAt(const std::vector<NetCopper>& copper, sensor::Point at, std::string* net)
{
    for (const NetCopper& candidate : copper)
        for (const Island& island : candidate.islands) {
            std::vector<sensor::Polygon> outlines { island.outline };
            outlines.insert(outlines.end(), island.holes.begin(), island.holes.end());
            if (sensor::InsideEvenOdd(outlines, at)) {
                if (net)
                    *net = candidate.net;
                return &island;
            }
        }
    return nullptr;
}

} // namespace quorvane::interop
