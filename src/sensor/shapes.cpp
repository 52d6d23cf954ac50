/*
 * Turns shapes into outlines and answers questions about them. Each public function hands the
 * shape variant to a visitor with one overload per shape type, so a new type needs an overload in
 * every visitor here. Regions does the geometry, and ShapeBox measures its result, while
 * OutlinePointEstimate works from the dimensions alone and builds no outline.
 */
#include "sensor/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::sensor {

namespace {

// The corners may be given in any order: from (3, 1) to (0, 2) gives (0, 1), (3, 1), (3, 2), (0,
// 2). The turning direction is therefore the same for every rectangle.
Polygon RectPolygon(Point from, Point to)
{
    const double x0 = std::min(from.x, to.x);
    const double x1 = std::max(from.x, to.x);
    const double y0 = std::min(from.y, to.y);
    const double y1 = std::max(from.y, to.y);
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

// Clips a convex polygon to the half plane where n·p <= limit (one step of
// Sutherland and Hodgman's algorithm).
Polygon ClipHalfPlane(const Polygon& polygon, Point n, double limit)
{
    Polygon out;
    for (std::size_t i = 0, count = polygon.size(); i < count; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % count];
        const double da = n.x * a.x + n.y * a.y - limit;
        const double db = n.x * b.x + n.y * b.y - limit;
        // A point exactly on the limit is kept here, and the crossing test below asks for strictly
        // opposite signs, so such a point is not added twice and da - db is never zero there. With
        // da = -1 and db = 3, t is 0.25, a quarter of the way from a to b.
        if (da <= 0.0)
            out.push_back(a);
        if ((da < 0.0 && db > 0.0) || (da > 0.0 && db < 0.0)) {
            const double t = da / (da - db);
            out.push_back({ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
        }
    }
    return out;
}

// Fills the box with parallel strips, each cut to the box by two half planes. At angle 0 the lines
// run along x and are stacked along y.
std::vector<Region> HatchRegions(const HatchShape& hatch)
{
    const Polygon box = RectPolygon(hatch.from, hatch.to);
    const double angle = hatch.angle * std::numbers::pi / 180.0;
    const Point along { std::cos(angle), std::sin(angle) };
    const Point across { -along.y, along.x };
    // The corners' extent across the lines tells which of them can meet the box.
    double lowest = 1e300;
    double highest = -1e300;
    for (const Point p : box) {
        const double offset = across.x * p.x + across.y * p.y;
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    std::vector<Region> regions;
    // Written as negated comparisons so that NaN is refused too. A spacing of zero would divide by
    // zero below and never advance the loop.
    if (!(hatch.spacing > 0.0) || !(hatch.line > 0.0))
        return regions;
    // Lines centred on offsets k * spacing, the first one the lowest that
    // reaches into the box.
    const double first = std::ceil((lowest - hatch.line / 2.0) / hatch.spacing);
    for (double k = first; k * hatch.spacing - hatch.line / 2.0 < highest; k += 1.0) {
        const double centre = k * hatch.spacing;
        Polygon strip = ClipHalfPlane(box, across, centre + hatch.line / 2.0);
        // Negating both the normal and the limit turns "at most" into "at least", which keeps the
        // side above the line's lower edge.
        strip = ClipHalfPlane(strip, { -across.x, -across.y }, -(centre - hatch.line / 2.0));
        // A line that only touches the box leaves a point or an edge, and a box without width or
        // height leaves no area; neither becomes a region.
        if (strip.size() >= 3 && std::abs(SignedArea(strip)) > 0.0)
            regions.push_back({ std::move(strip) });
    }
    return regions;
}

// Within a region the outer outline comes first and the holes follow.
struct RegionsOf {
    std::vector<Region> operator()(const RectShape& s) const
    {
        return { { RectPolygon(s.from, s.to) } };
    }
    std::vector<Region> operator()(const DiscShape& s) const
    {
        return { { CirclePolygon(s.centre, s.diameter / 2.0) } };
    }
    std::vector<Region> operator()(const RingShape& s) const
    {
        return { { CirclePolygon(s.centre, s.outerDiameter / 2.0),
            CirclePolygon(s.centre, s.innerDiameter / 2.0) } };
    }
    std::vector<Region> operator()(const PolygonShape& s) const
    {
        Region region { s.points };
        region.insert(region.end(), s.holes.begin(), s.holes.end());
        return { region };
    }
    std::vector<Region> operator()(const TraceShape& s) const
    {
        std::vector<Region> regions;
        const double radius = s.width / 2.0;
        // A single point has no segment, so it becomes a disc as wide as the trace. Otherwise n
        // points give n - 1 capsules, neighbours sharing an end point, each a region of its own.
        if (s.points.size() == 1)
            regions.push_back({ CirclePolygon(s.points.front(), radius) });
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
            regions.push_back({ CapsulePolygon(s.points[i], s.points[i + 1], radius) });
        return regions;
    }
    std::vector<Region> operator()(const HatchShape& s) const { return HatchRegions(s); }
};

Point Plus(Point p, Point offset)
{
    return { p.x + offset.x, p.y + offset.y };
}

// Each overload takes its shape by value and moves that copy, so the caller's shape stays as it
// was. Only positions change, not sizes or angles.
struct ShiftBy {
    Point offset;
    Shape operator()(RectShape s) const
    {
        s.from = Plus(s.from, offset);
        s.to = Plus(s.to, offset);
        return s;
    }
    Shape operator()(DiscShape s) const
    {
        s.centre = Plus(s.centre, offset);
        return s;
    }
    Shape operator()(RingShape s) const
    {
        s.centre = Plus(s.centre, offset);
        return s;
    }
    Shape operator()(PolygonShape s) const
    {
        for (Point& p : s.points)
            p = Plus(p, offset);
        for (Polygon& hole : s.holes)
            for (Point& p : hole)
                p = Plus(p, offset);
        return s;
    }
    Shape operator()(TraceShape s) const
    {
        for (Point& p : s.points)
            p = Plus(p, offset);
        return s;
    }
    Shape operator()(HatchShape s) const
    {
        s.from = Plus(s.from, offset);
        s.to = Plus(s.to, offset);
        return s;
    }
};

struct PointEstimate {
    std::size_t operator()(const RectShape&) const { return 4; }
    std::size_t operator()(const DiscShape& s) const
    {
        return static_cast<std::size_t>(ChordsForCircle(s.diameter / 2.0));
    }
    std::size_t operator()(const RingShape& s) const
    {
        return static_cast<std::size_t>(
            ChordsForCircle(s.outerDiameter / 2.0) + ChordsForCircle(s.innerDiameter / 2.0));
    }
    std::size_t operator()(const PolygonShape& s) const
    {
        std::size_t points = s.points.size();
        for (const Polygon& hole : s.holes)
            points += hole.size();
        return points;
    }
    std::size_t operator()(const TraceShape& s) const
    {
        // Counts one capsule per point, one more than there are segments, which also covers the
        // single-point disc.
        return s.points.size() * static_cast<std::size_t>(ChordsForCircle(s.width / 2.0) + 2);
    }
    std::size_t operator()(const HatchShape& s) const
    {
        if (!(s.spacing > 0.0))
            return 0;
        // Takes the box diagonal as the extent across the lines, whatever the angle: a 30 by 40
        // box at spacing 5 gives 50 / 5 + 1 = 11 lines, so 66 points. A rectangle cut by two
        // parallel lines has at most six corners. The cap keeps a tiny spacing from giving a
        // number too large to convert.
        const double lines = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y) / s.spacing + 1.0;
        return static_cast<std::size_t>(std::min(lines, 1e12)) * 6;
    }
};

struct NameOf {
    const char* operator()(const RectShape&) const { return "rect"; }
    const char* operator()(const DiscShape&) const { return "disc"; }
    const char* operator()(const RingShape&) const { return "ring"; }
    const char* operator()(const PolygonShape&) const { return "polygon"; }
    const char* operator()(const TraceShape&) const { return "trace"; }
    const char* operator()(const HatchShape&) const { return "hatch"; }
};

} // namespace

std::vector<Region> Regions(const Shape& shape)
{
    return std::visit(RegionsOf {}, shape);
}

// Measures the outlines themselves, so a hatch's box can be smaller than its from and to corners
// when no line reaches an edge. A shape without regions leaves the box as constructed.
Box ShapeBox(const Shape& shape)
{
    Box box;
    for (const Region& region : Regions(shape))
        for (const Polygon& outline : region)
            box.Add(BoundingBox(outline));
    return box;
}

Shape Shifted(const Shape& shape, Point offset)
{
    return std::visit(ShiftBy { offset }, shape);
}

std::size_t OutlinePointEstimate(const Shape& shape)
{
    return std::visit(PointEstimate {}, shape);
}

const char* ShapeName(const Shape& shape)
{
    return std::visit(NameOf {}, shape);
}

} // namespace quorvane::sensor
