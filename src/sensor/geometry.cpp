/*
 * Plane geometry for sensor shapes: boxes, arcs turned into polygons, hulls, and tests of
 * containment, distance and crossing. Circles and capsules both take their points from ArcPoints,
 * whose chord count comes from ChordsForCircle, so one tolerance governs curved outlines. A
 * polygon does not repeat its first point; the functions that walk its edges join the last point
 * to the first themselves. The two Cross helpers carry the crossing tests of SegmentsDistance and
 * SelfIntersects.
 */
#include "sensor/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane::sensor {

void Box::Add(Point p)
{
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
}

void Box::Add(const Box& other)
{
    // Adding an empty box must leave this one as it was, so its corners are not taken as points.
    if (other.Empty())
        return;
    Add(other.lo);
    Add(other.hi);
}

Box Box::Grown(double d) const
{
    if (Empty())
        return *this;
    return Box { { lo.x - d, lo.y - d }, { hi.x + d, hi.y + d } };
}

bool Box::Overlaps(const Box& other) const
{
    // The comparisons include equality, so boxes that merely touch overlap.
    return !Empty() && !other.Empty() && lo.x <= other.hi.x && other.lo.x <= hi.x
        && lo.y <= other.hi.y && other.lo.y <= hi.y;
}

int ChordsForCircle(double radiusMm)
{
    // A chord subtending angle t lies r (1 - cos(t/2)) from the arc.
    if (!(radiusMm > ChordErrorMm))
        return 8;
    // Solves r (1 - cos(half)) = ChordErrorMm for half a chord's angle; a full turn then takes pi
    // / half chords. A radius of 100 times the error gives half = 0.1415 and 22.2, rounded up to
    // 23.
    const double half = std::acos(1.0 - ChordErrorMm / radiusMm);
    const double chords = std::ceil(std::numbers::pi / half);
    // Clamped while still a double, because a huge radius can make the quotient too large for an
    // int, or infinite.
    return static_cast<int>(std::clamp(chords, 8.0, 1e6));
}

std::vector<Point> ArcPoints(Point centre, double radiusMm, double start, double end)
{
    const double sweep = std::abs(end - start);
    const int full = ChordsForCircle(radiusMm);
    // The arc's share of a full circle, rounded up: half a turn where the circle takes 23 gives
    // 12. An arc without sweep still gets one chord, so the division by chords below holds.
    const int chords
        = std::max(1, static_cast<int>(std::ceil(full * sweep / (2.0 * std::numbers::pi))));
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(chords) + 1);
    // Both ends are included, which makes chords + 1 points. An end below start runs clockwise.
    for (int i = 0; i <= chords; ++i) {
        const double t = start + (end - start) * i / chords;
        points.push_back({ centre.x + radiusMm * std::cos(t), centre.y + radiusMm * std::sin(t) });
    }
    return points;
}

Polygon CirclePolygon(Point centre, double radiusMm)
{
    auto points = ArcPoints(centre, radiusMm, 0.0, 2.0 * std::numbers::pi);
    points.pop_back(); // the end repeats the start
    return points;
}

Polygon CapsulePolygon(Point a, Point b, double radiusMm)
{
    const double along = std::atan2(b.y - a.y, b.x - a.x);
    const double half = std::numbers::pi / 2.0;
    // The cap around b, then the cap around a. The straight sides need no points of their own,
    // being the joins from one arc's end to the other's start.
    Polygon outline = ArcPoints(b, radiusMm, along - half, along + half);
    const auto back = ArcPoints(a, radiusMm, along + half, along + 3.0 * half);
    outline.insert(outline.end(), back.begin(), back.end());
    return outline;
}

Polygon ConvexHull(std::vector<Point> points)
{
    // Andrew's monotone chain.
    std::sort(points.begin(), points.end(),
        [](Point p, Point q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    // Positive when o, a, b turn left, zero when they lie on a line.
    const auto turn = [](Point o, Point a, Point b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    Polygon hull(2 * points.size());
    std::size_t k = 0;
    for (const Point p : points) {
        // Using <= also drops points on a straight edge: of (0,0), (1,0), (2,0) the middle one
        // goes.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // Comes back for the upper chain, starting at the last point but one since the last is already
    // in the hull. lower stops the popping from eating into the finished lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the starting point, so that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

double SignedArea(const Polygon& polygon)
{
    double twice = 0.0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice;
}

Box BoundingBox(const Polygon& polygon)
{
    Box box;
    for (const Point p : polygon)
        box.Add(p);
    return box;
}

bool InsideEvenOdd(const std::vector<Polygon>& outlines, Point p)
{
    bool inside = false;
    for (const Polygon& polygon : outlines) {
        for (std::size_t i = 0, n = polygon.size(), j = n - 1; i < n; j = i++) {
            const Point a = polygon[i];
            const Point b = polygon[j];
            // Counts crossings to the right of p. One end must be above p.y and the other not, so
            // a ray through a vertex where the outline passes on upwards counts once, and a
            // horizontal edge never reaches the division.
            if ((a.y > p.y) != (b.y > p.y)) {
                const double crossX = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (p.x < crossX)
                    inside = !inside;
            }
        }
    }
    return inside;
}

double SegmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the nearest place along the segment, held to 0 to 1. For p (5,4) and a segment from
    // (0,0) to (2,0), 2.5 becomes 1 and the distance is 5. A segment of no length keeps t at 0 and
    // measures to a.
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

namespace {

double Cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Cross(Point a, Point b, Point c, Point d)
{
    const double d1 = Cross(c, d, a);
    const double d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c);
    const double d4 = Cross(a, b, d);
    // Each segment's ends must lie strictly on opposite sides of the other, so touching or
    // collinear segments do not count as crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

double SegmentsDistance(Point a, Point b, Point c, Point d)
{
    if (Cross(a, b, c, d))
        return 0.0;
    // Segments that do not cross are closest at an end of one of them, so four point distances are
    // enough. Touching ones come out as 0 here, up to rounding.
    return std::min({ SegmentDistance(a, c, d), SegmentDistance(b, c, d), SegmentDistance(c, a, b),
        SegmentDistance(d, a, b) });
}

bool SelfIntersects(const Polygon& polygon)
{
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // A repeated vertex counts as an intersection, next to its twin or not; the strict
            // Cross would miss an outline that only touches itself there.
            if (polygon[i] == polygon[j])
                return true;
            // Edges next to each other share a vertex by nature, and so do the last and the first.
            const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            if (!neighbours
                && Cross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

} // namespace quorvane::sensor
