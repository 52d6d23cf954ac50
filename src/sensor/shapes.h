#pragma once
// The shapes a sensor's electrodes are made of, in millimetres, and their
// outlines. A shape fills its outlines by the even-odd rule, so a ring is its
// outer circle with the inner one as a hole; an electrode is the union of its
// shapes less the union of its cut-outs.

#include "sensor/geometry.h"

#include <variant>
#include <vector>

namespace quorvane::sensor {

struct RectShape {
    Point from;
    Point to;
};

struct DiscShape {
    Point centre;
    double diameter = 0.0;
};

struct RingShape {
    Point centre;
    double innerDiameter = 0.0;
    double outerDiameter = 0.0;
};

// An outline with optional holes (outlines inside it), filled by the
// even-odd rule.
struct PolygonShape {
    Polygon points;
    std::vector<Polygon> holes;
};

// A polyline of the given width with round ends and joints, as a PCB track.
struct TraceShape {
    std::vector<Point> points;
    double width = 0.0;
};

// Parallel lines of width `line`, centre to centre `spacing` apart, at
// `angle` degrees from the x axis, clipped to the box from-to: a hatched
// ground.
struct HatchShape {
    Point from;
    Point to;
    double line = 0.0;
    double spacing = 0.0;
    double angle = 45.0;
};

using Shape = std::variant<RectShape, DiscShape, RingShape, PolygonShape, TraceShape, HatchShape>;

// A shape as filled regions: each region is a set of outlines filled by the
// even-odd rule; the shape covers a point covered by any of its regions.
using Region = std::vector<Polygon>;
std::vector<Region> Regions(const Shape& shape);

// The smallest box that holds the shape.
Box ShapeBox(const Shape& shape);

// The shape moved by (dx, dy).
Shape Shifted(const Shape& shape, Point offset);

// About how many outline points Regions(shape) makes, without making them.
std::size_t OutlinePointEstimate(const Shape& shape);

// The shape's name as a sensor file spells it ("rect", "disc", ...).
const char* ShapeName(const Shape& shape);

} // namespace quorvane::sensor
