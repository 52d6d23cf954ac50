/*
 * Measures how near the copper of two electrodes comes and finds the first fault of a sensor as a
 * whole. Each electrode's copper is reduced to short pieces of its edge: two electrodes overlap
 * when the middle of a piece of one lies in the other's copper, and otherwise their gap is the
 * smallest distance between pieces. NarrowGaps does this for pairs on one layer whose boxes come
 * near each other, and CheckSensor takes a gap below the shortest length as contact.
 */
#include "sensor/sensor_checks.h"

#include "sensor/electrode_area.h"
#include "sensor/lengths.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvane::sensor {

namespace {

struct Segment {
    Point a;
    Point b;
};

// The pieces of outline where the electrode's copper ends: a shape's outline
// where it is not inside a cut-out, and a cut-out's outline where it lies
// within the shapes' copper. Pieces are short enough for that to be judged
// at their middles.
std::vector<Segment> CopperEdges(const Electrode& electrode)
{
    // 50 µm, or coarser on a large board: at most about 10,000 pieces along
    // its box's longer side.
    const Box box = ElectrodeArea(electrode).Bounds();
    // A board 800 mm long is cut into pieces of 0.08 mm; up to 500 mm the 0.05 mm holds.
    const double pieceMm = std::max(0.05, std::max(box.hi.x - box.lo.x, box.hi.y - box.lo.y) / 1e4);
    // Shapes and cut-outs each become an area of their own, so that a middle can be tested against
    // one without the other.
    Electrode copperOnly;
    copperOnly.shapes = electrode.shapes;
    Electrode cutOutsAsCopper;
    cutOutsAsCopper.shapes = electrode.cutOuts;
    const ElectrodeArea copper(copperOnly);
    const ElectrodeArea cutOuts(cutOutsAsCopper);
    std::vector<Segment> edges;
    const auto addOutlines = [&](const std::vector<Shape>& shapes, bool cutOut) {
        for (const Shape& shape : shapes)
            for (const Region& region : Regions(shape))
                for (const Polygon& outline : region)
                    for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
                        const Point a = outline[i];
                        // The remainder joins the last point back to the first.
                        const Point b = outline[(i + 1) % n];
                        const double length = std::hypot(b.x - a.x, b.y - a.y);
                        // Rounded up, so that no piece is longer than pieceMm: an edge of 0.12 mm
                        // at 0.05 mm gives ceil(2.4) = 3 pieces of 0.04 mm.
                        const int pieces
                            = std::max(1, static_cast<int>(std::ceil(length / pieceMm)));
                        for (int k = 0; k < pieces; ++k) {
                            const double t0 = static_cast<double>(k) / pieces;
                            const double t1 = static_cast<double>(k + 1) / pieces;
                            const Segment piece { { a.x + (b.x - a.x) * t0,
                                                      a.y + (b.y - a.y) * t0 },
                                { a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1 } };
                            const Point middle { (piece.a.x + piece.b.x) / 2.0,
                                (piece.a.y + piece.b.y) / 2.0 };
                            if (cutOut ? copper.Contains(middle) : !cutOuts.Contains(middle))
                                edges.push_back(piece);
                        }
                    }
    };
    addOutlines(electrode.shapes, false);
    addOutlines(electrode.cutOuts, true);
    return edges;
}

bool AnyEdgeInside(const std::vector<Segment>& edges, const ElectrodeArea& other)
{
    return std::any_of(edges.begin(), edges.end(), [&](const Segment& s) {
        return other.Contains({ (s.a.x + s.b.x) / 2.0, (s.a.y + s.b.y) / 2.0 });
    });
}

Box SegmentBox(const Segment& s)
{
    Box box;
    box.Add(s.a);
    box.Add(s.b);
    return box;
}

// The pieces of `pieces` that reach into the box of `other` grown by
// `within`: only they can lie nearer than `within` to any of `other`.
std::vector<Segment> PiecesNear(
    const std::vector<Segment>& pieces, const std::vector<Segment>& other, double within)
{
    Box box;
    for (const Segment& t : other)
        box.Add(SegmentBox(t));
    box = box.Grown(within);
    std::vector<Segment> near;
    for (const Segment& s : pieces)
        if (SegmentBox(s).Overlaps(box))
            near.push_back(s);
    return near;
}

// Each side's pieces near the other's box alone: a drive frame round a
// keypad's keys is measured against a key along the part of it next to the
// key, not all the way round.
double EdgesDistance(
    const std::vector<Segment>& first, const std::vector<Segment>& second, double within)
{
    const std::vector<Segment> nearFirst = PiecesNear(first, second, within);
    const std::vector<Segment> nearSecond = PiecesNear(second, first, within);
    // Stays this large when no pieces come near each other, which NarrowGaps takes as no narrow
    // gap.
    double nearest = 1e300;
    for (const Segment& s : nearFirst)
        for (const Segment& t : nearSecond)
            nearest = std::min(nearest, SegmentsDistance(s.a, s.b, t.a, t.b));
    return nearest;
}

} // namespace

double CopperGapMm(const Electrode& a, const Electrode& b, double within)
{
    const auto edgesA = CopperEdges(a);
    const auto edgesB = CopperEdges(b);
    // Asked both ways round: when one electrode lies wholly within the other's copper, only the
    // inner one's edges are inside anything.
    if (AnyEdgeInside(edgesA, ElectrodeArea(b)) || AnyEdgeInside(edgesB, ElectrodeArea(a)))
        return 0.0;
    return EdgesDistance(edgesA, edgesB, within);
}

std::vector<Gap> NarrowGaps(const Sensor& sensor, double withinMm)
{
    std::vector<Gap> gaps;
    const auto& electrodes = sensor.electrodes;
    // Starting j after i meets each pair once and never sets an electrode against itself.
    for (std::size_t i = 0; i < electrodes.size(); ++i)
        for (std::size_t j = i + 1; j < electrodes.size(); ++j) {
            if (electrodes[i].layer != electrodes[j].layer)
                continue;
            // Growing one of the two boxes by the whole distance is enough, and spares distant
            // pairs the cutting into pieces.
            const Box first = ElectrodeArea(electrodes[i]).Bounds().Grown(withinMm);
            if (!first.Overlaps(ElectrodeArea(electrodes[j]).Bounds()))
                continue;
            const double gap = CopperGapMm(electrodes[i], electrodes[j], withinMm);
            if (gap < withinMm)
                gaps.push_back({ electrodes[i].name, electrodes[j].name, gap });
        }
    // CheckSensor reports the first entry, so this order makes it name the worst pair.
    std::sort(gaps.begin(), gaps.end(), [](const Gap& x, const Gap& y) { return x.mm < y.mm; });
    return gaps;
}

SensorFault CheckSensor(const Sensor& sensor)
{
    // Repeated electrodes already carry their numbers here, so "K" repeated twice clashes with
    // another electrode named "K1".
    std::set<std::string> names;
    for (const Electrode& electrode : sensor.electrodes)
        if (!names.insert(electrode.name).second)
            return { electrode.sourceLine,
                "two electrodes are named \"" + electrode.name
                    + "\" (a repeated electrode adds 1, 2, ... to its name)" };
    // Dereferenced without a test: the names come from NarrowGaps over this same sensor, so one is
    // found, and the check above has made it the only one.
    const auto byName = [&](const std::string& name) -> const Electrode& {
        return *std::find_if(sensor.electrodes.begin(), sensor.electrodes.end(),
            [&](const Electrode& e) { return e.name == name; });
    };
    // Returns in its first pass, with the narrowest gap. The line reported is that of the
    // electrode later in the list.
    for (const Gap& gap : NarrowGaps(sensor, ShortestLengthMm)) {
        const Electrode& second = byName(gap.second);
        return { second.sourceLine,
            "the copper of electrodes \"" + gap.first + "\" and \"" + gap.second
                + (gap.mm == 0.0 ? "\" overlaps on the " : "\" touches on the ")
                + LayerName(second.layer)
                + " layer (electrodes of one net are one electrode with several shapes)" };
    }
    // A hover equal to the margin is refused too: with a margin of 10 mm, 9.9 fits and 10 does
    // not.
    if (sensor.finger && sensor.finger->hoverMm >= sensor.marginMm)
        return { sensor.finger->sourceLine,
            "the finger hovers " + ShownNumber(sensor.finger->hoverMm)
                + " mm above the cover, but the box's top is only margin_mm = "
                + ShownNumber(sensor.marginMm) + " mm above it: the finger does not fit" };
    return {};
}

} // namespace quorvane::sensor
