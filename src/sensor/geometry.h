#pragma once
// Plane geometry of a sensor's copper, in millimetres: points, boxes and
// polygons, filled by the even-odd rule as CAD programs fill nested outlines.
// Every round shape is flattened to a polygon whose chords stray from the
// true curve by at most ChordErrorMm, far below what any mesh resolves.

#include <vector>

namespace quorvane::sensor {

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// An axis-aligned box; an empty one (no point added yet) has lo > hi.
struct Box {
    Point lo { 1e300, 1e300 };
    Point hi { -1e300, -1e300 };

    bool Empty() const { return lo.x > hi.x || lo.y > hi.y; }
    void Add(Point p);
    void Add(const Box& other);
    // The box grown by d on every side.
    Box Grown(double d) const;
    bool Overlaps(const Box& other) const;
    bool operator==(const Box&) const = default;
};

using Polygon = std::vector<Point>; // a closed outline, the last point joins the first

// The largest distance a flattened arc's chord lies from the true arc.
inline constexpr double ChordErrorMm = 1e-4;

// How many equal chords a full circle of this radius needs to stay within
// ChordErrorMm of it (at least 8).
int ChordsForCircle(double radiusMm);

// The circle as a polygon of ChordsForCircle vertices, counter-clockwise,
// inscribed (its vertices lie on the circle).
Polygon CirclePolygon(Point centre, double radiusMm);

// The arc from `start` to `end` (radians, counter-clockwise when end >
// start) about `centre`, as points from start to end inclusive.
std::vector<Point> ArcPoints(Point centre, double radiusMm, double start, double end);

// A straight segment of the given radius's round-ended track: two half
// circles joined by the segment's sides.
Polygon CapsulePolygon(Point a, Point b, double radiusMm);

// The convex hull of the points, counter-clockwise, without collinear
// points.
Polygon ConvexHull(std::vector<Point> points);

// Twice the signed area: positive for counter-clockwise outlines.
double SignedArea(const Polygon& polygon);

Box BoundingBox(const Polygon& polygon);

// Even-odd: p lies inside when a ray from it crosses the outlines an odd
// number of times. A point exactly on an edge may fall either way.
bool InsideEvenOdd(const std::vector<Polygon>& outlines, Point p);

// The distance from p to the segment ab.
double SegmentDistance(Point p, Point a, Point b);

// The smallest distance between two segments (0 when they cross).
double SegmentsDistance(Point a, Point b, Point c, Point d);

// True when an edge of the polygon crosses another edge that is not its
// neighbour, or two vertices coincide.
bool SelfIntersects(const Polygon& polygon);

} // namespace quorvane::sensor
