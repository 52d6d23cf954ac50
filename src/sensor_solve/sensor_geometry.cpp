#include "sensor_solve/sensor_geometry.h"

#include "physics/graded_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvane::sensor {

namespace {

// Coordinates closer than this are one plane (mm): far below any step, far
// above the rounding of coordinates that should coincide.
constexpr double PlaneToleranceMm = 1e-9;
// A point this far off a node in each diagonal tells on which sides of an
// outline through the node the copper lies.
constexpr double NudgeMm = 1e-7;
// How far to each side of an outline's edge its copper is looked for.
constexpr double EdgeSideMm = 1e-6;

struct OutlinePlanes {
    std::vector<double> xPlanes, yPlanes;
    std::vector<AxisPlan::Span> xSpans, ySpans;

    void AddEdge(Point a, Point b)
    {
        const double dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        if (dx <= PlaneToleranceMm && dy <= PlaneToleranceMm)
            return;
        if (dx <= PlaneToleranceMm) {
            xPlanes.push_back(a.x);
        } else if (dy <= PlaneToleranceMm) {
            yPlanes.push_back(a.y);
        } else {
            xSpans.push_back({ std::min(a.x, b.x), std::max(a.x, b.x) });
            ySpans.push_back({ std::min(a.y, b.y), std::max(a.y, b.y) });
        }
    }

    // The edges of the shapes that bound the electrode's copper. Where an
    // electrode's shapes overlap (a pad and the anchor disc inside it, as a
    // footprint's pads come), an edge with copper on both sides bounds
    // nothing: it would put node planes and fine steps where the field has
    // no edge, and move the figures more than their estimate says.
    void AddShapes(const std::vector<Shape>& shapes, const ElectrodeArea& area, bool overlapping)
    {
        for (const Shape& shape : shapes)
            for (const Region& region : Regions(shape))
                for (const Polygon& outline : region)
                    for (std::size_t n = 0; n < outline.size(); ++n) {
                        const Point a = outline[n], b = outline[(n + 1) % outline.size()];
                        if (!overlapping || Bounds(area, a, b))
                            AddEdge(a, b);
                    }
    }

    // Whether the edge a-b has copper on one side of its middle only.
    static bool Bounds(const ElectrodeArea& area, Point a, Point b)
    {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= PlaneToleranceMm)
            return false;
        const Point mid { (a.x + b.x) / 2.0, (a.y + b.y) / 2.0 };
        const Point normal { -(b.y - a.y) / length * EdgeSideMm,
            (b.x - a.x) / length * EdgeSideMm };
        return area.Contains({ mid.x + normal.x, mid.y + normal.y })
            != area.Contains({ mid.x - normal.x, mid.y - normal.y });
    }
};

// Whether two of the electrode's shapes (or cut-outs) overlap in their
// boxes: only then can an edge of one lie inside another's copper.
bool ShapesOverlap(const Electrode& electrode)
{
    std::vector<Box> boxes;
    for (const auto* shapes : { &electrode.shapes, &electrode.cutOuts })
        for (const Shape& shape : *shapes) {
            Box box;
            for (const Region& region : Regions(shape))
                for (const Polygon& outline : region)
                    for (const Point p : outline)
                        box.Add(p);
            boxes.push_back(box);
        }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (boxes[i].Overlaps(boxes[j]))
                return true;
    return false;
}

std::vector<double> DistinctPlanes(std::vector<double> planes)
{
    std::sort(planes.begin(), planes.end());
    std::vector<double> distinct;
    for (double p : planes)
        if (distinct.empty() || p - distinct.back() > PlaneToleranceMm)
            distinct.push_back(p);
    return distinct;
}

// Overlapping or touching spans as one.
std::vector<AxisPlan::Span> MergedSpans(std::vector<AxisPlan::Span> spans)
{
    std::sort(spans.begin(), spans.end(),
        [](const AxisPlan::Span& a, const AxisPlan::Span& b) { return a.low < b.low; });
    std::vector<AxisPlan::Span> merged;
    for (const AxisPlan::Span& s : spans) {
        if (!merged.empty() && s.low <= merged.back().high + PlaneToleranceMm)
            merged.back().high = std::max(merged.back().high, s.high);
        else
            merged.push_back(s);
    }
    return merged;
}

AxisPlan LateralPlan(
    double low, double high, std::vector<double> planes, std::vector<AxisPlan::Span> spans)
{
    AxisPlan plan;
    plan.low = low;
    plan.high = high;
    plan.fixed = DistinctPlanes(std::move(planes));
    plan.fine = plan.fixed;
    plan.spans = MergedSpans(std::move(spans));
    plan.fineStep = SensorEdgeStepMm;
    plan.spanStep = SensorOutlineStepMm;
    plan.growth = SensorMeshGrowth;
    return plan;
}

int NodeIndexOf(const std::vector<double>& axis, double coordinate)
{
    const auto at = std::min_element(axis.begin(), axis.end(),
        [&](double a, double b) { return std::abs(a - coordinate) < std::abs(b - coordinate); });
    return static_cast<int>(at - axis.begin()) - 1;
}

double Overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Mean relative permittivity of the stack between heights z0 and z1.
double MeanPermittivity(const Sensor& sensor, double z0, double z1)
{
    double weighted = Overlap(z0, z1, -sensor.substrate.thicknessMm, 0.0)
        * sensor.substrate.relativePermittivity;
    double covered = Overlap(z0, z1, -sensor.substrate.thicknessMm, 0.0);
    double bottom = 0.0;
    for (const DielectricLayer& layer : sensor.cover) {
        const double overlap = Overlap(z0, z1, bottom, bottom + layer.thicknessMm);
        weighted += overlap * layer.relativePermittivity;
        covered += overlap;
        bottom += layer.thicknessMm;
    }
    return (weighted + (z1 - z0 - covered)) / (z1 - z0);
}

// Whether the area holds p or a point next to it: a node on an outline
// belongs to the copper on either side, so an electrode bounded by node
// planes keeps its true size.
bool HoldsNear(const ElectrodeArea& area, Point p)
{
    const Box& box = area.Bounds();
    if (p.x < box.lo.x - NudgeMm || p.x > box.hi.x + NudgeMm || p.y < box.lo.y - NudgeMm
        || p.y > box.hi.y + NudgeMm)
        return false;
    if (area.Contains(p))
        return true;
    for (const Point d : { Point { NudgeMm, NudgeMm }, Point { -NudgeMm, NudgeMm },
             Point { NudgeMm, -NudgeMm }, Point { -NudgeMm, -NudgeMm } })
        if (area.Contains({ p.x + d.x, p.y + d.y }))
            return true;
    return false;
}

// How far along the link from `from` (a node of the area's copper) toward
// `to` the copper ends, as a share of the link: 0 when it ends at `from`
// (an edge on a node plane) or when `to` is on the copper too. Bisection
// to a millionth of the link.
double CopperShare(const ElectrodeArea& area, Point from, Point to)
{
    if (HoldsNear(area, to))
        return 0.0;
    double inside = 0.0, outside = 1.0;
    for (int step = 0; step < 20; ++step) {
        const double t = 0.5 * (inside + outside);
        if (area.Contains({ from.x + t * (to.x - from.x), from.y + t * (to.y - from.y) }))
            inside = t;
        else
            outside = t;
    }
    return inside;
}

// The same for the finger's disc, from a node inside it.
double DiscShare(Point centre, double radius, Point from, Point to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double fx = from.x - centre.x, fy = from.y - centre.y;
    const double a = dx * dx + dy * dy, b = 2.0 * (fx * dx + fy * dy);
    const double c = fx * fx + fy * fy - radius * radius;
    const double t = (-b + std::sqrt(std::max(0.0, b * b - 4.0 * a * c))) / (2.0 * a);
    return std::clamp(t, 0.0, 1.0);
}

// Below this share off the copper a link's coupling is no longer raised:
// a node that close to an outline is as good as on it.
constexpr double LeastFreeShare = 0.05;
// A share this close to 1 is a link the outline does not cross.
constexpr double WholeLink = 1.0 - 1e-6;

// Scales the lateral links of plane k whose nodes belong to different
// conductors (or one to none) by 1 / the share of the link off their
// copper: copperShare(conductor, from, to) is the share of the link from
// `from` that the conductor's copper covers.
template <typename Share> void ScaleCrossedLinks(FieldGrid& grid, int k, Share copperShare)
{
    for (int j = 0; j < grid.ny; ++j) {
        for (int i = 0; i < grid.nx; ++i) {
            const std::size_t n = grid.Index(i, j, k);
            const Point p { grid.x[static_cast<std::size_t>(i) + 1],
                grid.y[static_cast<std::size_t>(j) + 1] };
            for (const bool alongX : { true, false }) {
                if (alongX ? i + 1 >= grid.nx : j + 1 >= grid.ny)
                    continue;
                const std::size_t m = alongX ? grid.Index(i + 1, j, k) : grid.Index(i, j + 1, k);
                const std::int8_t a = grid.conductor[n], b = grid.conductor[m];
                if (a == b)
                    continue;
                const Point q = alongX ? Point { grid.x[static_cast<std::size_t>(i) + 2], p.y }
                                       : Point { p.x, grid.y[static_cast<std::size_t>(j) + 2] };
                double share = 1.0;
                if (a != FreeNode)
                    share -= copperShare(a, p, q);
                if (b != FreeNode)
                    share -= copperShare(b, q, p);
                if (share >= WholeLink)
                    continue;
                std::vector<double>& scale = alongX ? grid.plusXScale : grid.plusYScale;
                if (scale.empty()) {
                    grid.plusXScale.assign(grid.NodeCount(), 1.0);
                    grid.plusYScale.assign(grid.NodeCount(), 1.0);
                }
                scale[n] = 1.0 / std::max(share, LeastFreeShare);
            }
        }
    }
}

} // namespace

SensorGeometry::SensorGeometry(const Sensor& sensor)
    : sensor_(sensor)
{
    OutlinePlanes outlines;
    bool bottomCopper = false;
    for (const Electrode& electrode : sensor.electrodes) {
        areas_.emplace_back(electrode);
        const bool overlapping = ShapesOverlap(electrode);
        outlines.AddShapes(electrode.shapes, areas_.back(), overlapping);
        outlines.AddShapes(electrode.cutOuts, areas_.back(), overlapping);
        bottomCopper = bottomCopper || electrode.layer == CopperLayer::Bottom;
    }
    if (sensor.finger) {
        const double r = sensor.finger->diameterMm / 2.0;
        const Point c = sensor.finger->at;
        outlines.xSpans.push_back({ c.x - r, c.x + r });
        outlines.ySpans.push_back({ c.y - r, c.y + r });
    }
    Box copper = SensorBounds(sensor);
    if (copper.Empty()) // no copper (a grid of the stack alone): about the origin
        copper.Add(Point {});
    const Box bounds = copper.Grown(sensor.marginMm);
    x_ = LateralPlan(bounds.lo.x, bounds.hi.x, outlines.xPlanes, outlines.xSpans);
    y_ = LateralPlan(bounds.lo.y, bounds.hi.y, outlines.yPlanes, outlines.ySpans);

    bottomZ_ = -sensor.substrate.thicknessMm;
    const double coverTop = CoverThicknessMm(sensor);
    fingerZ_ = coverTop + (sensor.finger ? sensor.finger->hoverMm : 0.0);
    z_.low = bottomZ_ - sensor.marginMm;
    z_.high = coverTop + sensor.marginMm;
    z_.fixed = { bottomZ_, 0.0 };
    double interface = 0.0;
    for (const DielectricLayer& layer : sensor.cover)
        z_.fixed.push_back(interface += layer.thicknessMm);
    z_.fixed.push_back(fingerZ_);
    z_.fixed = DistinctPlanes(z_.fixed);
    z_.fine = { 0.0, coverTop };
    if (bottomCopper)
        z_.fine.push_back(bottomZ_);
    if (fingerZ_ != coverTop)
        z_.fine.push_back(fingerZ_);
    z_.fineStep = SensorEdgeStepMm;
    z_.growth = SensorMeshGrowth;
}

int SensorGeometry::ConductorCount() const
{
    return static_cast<int>(sensor_.electrodes.size()) + (HasFinger() ? 1 : 0);
}

int SensorGeometry::FingerConductorNumber() const
{
    return static_cast<int>(sensor_.electrodes.size());
}

LayoutMesh SensorGeometry::Mesh(double density) const
{
    LayoutMesh mesh;
    mesh.x = GradedAxis(x_, density);
    mesh.y = GradedAxis(y_, density);
    mesh.z = GradedAxis(z_, density);
    mesh.planeK = NodeIndexOf(mesh.z, 0.0);
    mesh.fingerK = NodeIndexOf(mesh.z, fingerZ_);
    return mesh;
}

FieldGrid SensorGeometry::Grid(bool withFinger, double density) const
{
    const LayoutMesh mesh = Mesh(density);
    FieldGrid grid(mesh.x, mesh.y, mesh.z);
    for (int layer = 0; layer <= grid.nz; ++layer) {
        const auto l = static_cast<std::size_t>(layer);
        grid.layerPermittivity[l] = MeanPermittivity(sensor_, grid.z[l], grid.z[l + 1]);
    }
    const int topK = mesh.planeK;
    const int bottomK = NodeIndexOf(mesh.z, bottomZ_);
    const double fingerRadius = sensor_.finger ? sensor_.finger->diameterMm / 2.0 : 0.0;
    for (int j = 0; j < grid.ny; ++j) {
        for (int i = 0; i < grid.nx; ++i) {
            const Point p { grid.x[static_cast<std::size_t>(i) + 1],
                grid.y[static_cast<std::size_t>(j) + 1] };
            // A node held by two electrodes' copper (where they would touch)
            // belongs to neither, so touching outlines never short them.
            std::array<int, 2> owner { -1, -1 }; // top, bottom
            std::array<bool, 2> shared { false, false };
            for (std::size_t e = 0; e < areas_.size(); ++e) {
                const std::size_t side = sensor_.electrodes[e].layer == CopperLayer::Top ? 0 : 1;
                if (!HoldsNear(areas_[e], p))
                    continue;
                shared[side] = shared[side] || owner[side] >= 0;
                owner[side] = static_cast<int>(e);
            }
            for (std::size_t side = 0; side < 2; ++side)
                if (owner[side] >= 0 && !shared[side])
                    grid.conductor[grid.Index(i, j, side == 0 ? topK : bottomK)]
                        = static_cast<std::int8_t>(owner[side]);
            if (!withFinger || !sensor_.finger)
                continue;
            const double dx = p.x - sensor_.finger->at.x, dy = p.y - sensor_.finger->at.y;
            if (dx * dx + dy * dy <= fingerRadius * fingerRadius)
                for (int k = mesh.fingerK; k < grid.nz; ++k)
                    grid.conductor[grid.Index(i, j, k)]
                        = static_cast<std::int8_t>(FingerConductorNumber());
        }
    }
    // The copper's outlines between nodes, on each copper plane.
    const int fingerNumber = FingerConductorNumber();
    const auto electrodeShare = [&](std::int8_t c, Point from, Point to) {
        return c == fingerNumber ? 0.0 : CopperShare(areas_[static_cast<std::size_t>(c)], from, to);
    };
    ScaleCrossedLinks(grid, topK, electrodeShare);
    if (bottomK != topK)
        ScaleCrossedLinks(grid, bottomK, electrodeShare);
    // The finger's outline on each of its planes, the same on all.
    if (withFinger && sensor_.finger) {
        const auto fingerShare = [&](std::int8_t c, Point from, Point to) {
            return c == fingerNumber ? DiscShare(sensor_.finger->at, fingerRadius, from, to) : 0.0;
        };
        ScaleCrossedLinks(grid, mesh.fingerK, fingerShare);
        if (!grid.plusXScale.empty())
            for (int k = mesh.fingerK + 1; k < grid.nz; ++k)
                for (std::size_t n = 0; n < static_cast<std::size_t>(grid.nx * grid.ny); ++n) {
                    const std::size_t from = grid.Index(0, 0, mesh.fingerK) + n;
                    const std::size_t to = grid.Index(0, 0, k) + n;
                    grid.plusXScale[to] = grid.plusXScale[from];
                    grid.plusYScale[to] = grid.plusYScale[from];
                }
    }
    return grid;
}

std::vector<std::size_t> SensorGeometry::ElectrodeNodes(const FieldGrid& grid, int electrodes)
{
    std::vector<std::size_t> nodes(static_cast<std::size_t>(electrodes), 0);
    for (const std::int8_t c : grid.conductor)
        if (c >= 0 && c < electrodes)
            ++nodes[static_cast<std::size_t>(c)];
    return nodes;
}

} // namespace quorvane::sensor
