#include "field_section/field_section.h"

#include "physics/layout_grid.h"
#include "physics/potential_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

namespace {

// Room beside the electrodes along the default line, and above and below
// the stack in the window: as much as the stack is thick, at least this.
constexpr double LeastRoomMm = 2.0;

struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool Empty() const { return low > high; }
};

// The centre of the visible cells of one kind (their bounding box's), mm.
std::optional<PlanePointMm> KindCentreMm(const PatternGridData& layout, CellKind kind, double pitch)
{
    Extent columns, rows;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (layout.At(column, row) == kind) {
                columns.Add(column);
                rows.Add(row);
            }
    if (columns.Empty())
        return std::nullopt;
    return PlanePointMm { 0.5 * (columns.low + columns.high + 1) * pitch,
        0.5 * (rows.low + rows.high + 1) * pitch };
}

// Whether the line along the columns at y = at mm (along the rows at
// x = at mm) meets a Cin cell: the cells either side where it runs on
// their border.
bool CutsCin(const PatternGridData& layout, bool alongColumns, double at, double pitch)
{
    const auto [first, second] = CellsAt(at, pitch);
    for (int across : { first, second })
        for (int n = 0; n < (alongColumns ? GridColumns : VisibleRows); ++n) {
            const int column = alongColumns ? n : across;
            const int row = alongColumns ? across : n;
            if (column >= 0 && column < GridColumns && row >= 0 && row < VisibleRows
                && layout.At(column, row) == Cin)
                return true;
        }
    return false;
}

double BoxLow(const StackUp& stackUp)
{
    return -stackUp.marginMm;
}

double BoxHigh(int cells, const StackUp& stackUp)
{
    return cells * stackUp.pitchMm + stackUp.marginMm;
}

// The conductor around (x, y) in node plane k: one whose nodes make up a
// whole mesh cell of the plane that holds the point (either cell where the
// point lies on a node line); FreeNode where none does.
int ConductorAround(const FieldGrid& grid, int k, double x, double y)
{
    // The node intervals holding a coordinate: [i, i + 1] in node numbers.
    const auto cells = [](const std::vector<double>& axis, double at) {
        std::vector<int> found;
        const auto nodes = static_cast<int>(axis.size()) - 2;
        for (int i = 0; i + 1 < nodes; ++i) {
            const double low = axis[static_cast<std::size_t>(i) + 1];
            const double high = axis[static_cast<std::size_t>(i) + 2];
            if (low <= at && at <= high)
                found.push_back(i);
        }
        return found;
    };
    for (int i : cells(grid.x, x))
        for (int j : cells(grid.y, y)) {
            const std::int8_t c = grid.conductor[grid.Index(i, j, k)];
            if (c != FreeNode && grid.conductor[grid.Index(i + 1, j, k)] == c
                && grid.conductor[grid.Index(i, j + 1, k)] == c
                && grid.conductor[grid.Index(i + 1, j + 1, k)] == c)
                return c;
        }
    return FreeNode;
}

// The node plane at height z (mm), -1 when there is none.
int PlaneAt(const FieldGrid& grid, double z)
{
    const auto at = std::find(grid.z.begin() + 1, grid.z.end() - 1, z);
    return at == grid.z.end() - 1 ? -1 : static_cast<int>(at - grid.z.begin()) - 1;
}

// The conductors along the line: the sheets of the layout plane and the
// finger's column standing on the cover, each as the runs of points it
// holds, sampled every step.
std::vector<SectionConductor> CutConductors(
    const FieldGrid& grid, const SectionLine& line, const StackUp& stackUp, double zHigh, int steps)
{
    std::vector<SectionConductor> cut;
    const double length = line.LengthMm();
    const double step = length / steps;
    const auto runs = [&](int k, bool finger, double zLow, double zTop) {
        std::optional<SectionConductor> open;
        for (int n = 0; n <= steps; ++n) {
            const double s = n * step;
            const PlanePointMm p = line.At(s);
            int c = k < 0 ? FreeNode : ConductorAround(grid, k, p[0], p[1]);
            if ((c == FingerConductor) != finger)
                c = FreeNode;
            if (open && open->conductor != c) {
                cut.push_back(*open);
                open.reset();
            }
            if (c == FreeNode)
                continue;
            if (!open)
                open = SectionConductor { c, s, s, zLow, zTop };
            open->sHigh = s;
        }
        if (open)
            cut.push_back(*open);
    };
    runs(PlaneAt(grid, 0.0), false, 0.0, 0.0);
    const double cover = stackUp.cover.thicknessMm;
    runs(PlaneAt(grid, cover), true, cover, zHigh);
    return cut;
}

std::vector<SectionLayer> CutLayers(const StackUp& stackUp, double zLow, double zHigh)
{
    const double substrate = -stackUp.substrate.thicknessMm;
    const double cover = stackUp.cover.thicknessMm;
    std::vector<SectionLayer> layers;
    if (zLow < substrate)
        layers.push_back({ "air", zLow, substrate, 1.0 });
    layers.push_back(
        { "substrate", std::max(zLow, substrate), 0.0, stackUp.substrate.relativePermittivity });
    layers.push_back({ "cover", 0.0, std::min(zHigh, cover), stackUp.cover.relativePermittivity });
    if (zHigh > cover)
        layers.push_back({ "air", cover, zHigh, 1.0 });
    return layers;
}

// Where a raster's sample lies in the section.
struct RasterPlaces {
    double length, zHigh, ds, dz;
    SectionPoint At(double column, double row) const
    {
        return { (column + 0.5) * ds, zHigh - (row + 0.5) * dz };
    }
};

// The pieces of the level's equipotential by marching squares over the
// raster's samples, each piece one crossing of a square: a saddle square
// is split as its centre's mean says.
std::vector<SectionPolyline> Contour(const FieldSection& f, const RasterPlaces& at, double level)
{
    std::vector<SectionPolyline> pieces;
    for (int r = 0; r + 1 < f.rows; ++r)
        for (int c = 0; c + 1 < f.columns; ++c) {
            // Corners clockwise from the top left, in raster steps.
            const std::array<std::array<double, 2>, 4> corner { { { 0, 0 }, { 1, 0 }, { 1, 1 },
                { 0, 1 } } };
            std::array<double, 4> v {};
            for (std::size_t n = 0; n < 4; ++n)
                v[n] = f.Value(
                    c + static_cast<int>(corner[n][0]), r + static_cast<int>(corner[n][1]));
            // The crossing on the edge from corner a to the next.
            const auto crossing = [&](std::size_t a) {
                const std::size_t b = (a + 1) % 4;
                const double t = (level - v[a]) / (v[b] - v[a]);
                return at.At(c + corner[a][0] + t * (corner[b][0] - corner[a][0]),
                    r + corner[a][1] + t * (corner[b][1] - corner[a][1]));
            };
            std::vector<std::size_t> edges;
            for (std::size_t a = 0; a < 4; ++a)
                if ((v[a] >= level) != (v[(a + 1) % 4] >= level))
                    edges.push_back(a);
            if (edges.size() == 2) {
                pieces.push_back({ crossing(edges[0]), crossing(edges[1]) });
            } else if (edges.size() == 4) {
                // Corners 0 and 2 on one side: the centre decides whether
                // they are joined (cut off 1 and 3) or apart.
                const bool centreHigh = 0.25 * (v[0] + v[1] + v[2] + v[3]) >= level;
                const bool joined = (v[0] >= level) == centreHigh;
                if (joined) {
                    pieces.push_back({ crossing(0), crossing(1) });
                    pieces.push_back({ crossing(2), crossing(3) });
                } else {
                    pieces.push_back({ crossing(3), crossing(0) });
                    pieces.push_back({ crossing(1), crossing(2) });
                }
            }
        }
    return pieces;
}

// Traces field lines from Cin's sheets in the section along -grad V, each
// from a seed placed where the flux leaving Cin has grown by fluxPerLine.
class FieldLineTracer {
public:
    FieldLineTracer(const FieldGrid& grid, std::span<const double> potential,
        const FieldSection& section, const StackUp& stackUp)
        : grid_(grid)
        , potential_(potential)
        , section_(section)
        , stackUp_(stackUp)
        , step_((section.zHigh - section.zLow) / 400.0)
    { }

    // The flux leaving Cin per side and sheet, sampled, and its total.
    double Flux()
    {
        double total = 0.0;
        for (const SectionConductor& c : section_.conductors) {
            if (c.conductor != CinConductor)
                continue;
            for (const double side : { 1.0, -1.0 }) {
                const double permittivity = side > 0 ? stackUp_.cover.relativePermittivity
                                                     : stackUp_.substrate.relativePermittivity;
                const int samples = std::max(8, static_cast<int>((c.sHigh - c.sLow) / step_));
                const double ds = (c.sHigh - c.sLow) / samples;
                for (int n = 0; n < samples; ++n) {
                    const double s = c.sLow + (n + 0.5) * ds;
                    const SectionSample at = Sample(s, side * 1e-6);
                    const double flux = permittivity * std::abs(at.alongZ) * ds;
                    strips_.push_back({ s, side, flux });
                    total += flux;
                }
            }
        }
        return total;
    }

    std::vector<SectionPolyline> Trace(double fluxPerLine)
    {
        std::vector<SectionPolyline> lines;
        if (!(fluxPerLine > 0.0))
            return lines;
        double passed = 0.0;
        double next = 0.5 * fluxPerLine;
        for (const Strip& strip : strips_) {
            passed += strip.flux;
            for (; next <= passed; next += fluxPerLine)
                lines.push_back(TraceFrom({ strip.s, strip.side * 0.5 * step_ }));
        }
        return lines;
    }

private:
    struct Strip {
        double s, side, flux;
    };

    SectionSample Sample(double s, double z) const
    {
        return SampleSection(grid_, potential_, section_.line, s, z);
    }

    // The unit direction of the field (down the potential) at p; none where
    // the field vanishes.
    std::optional<SectionPoint> Direction(const SectionPoint& p) const
    {
        const SectionSample at = Sample(p[0], p[1]);
        const double magnitude = std::hypot(at.alongS, at.alongZ);
        if (!(magnitude > 1e-12))
            return std::nullopt;
        return SectionPoint { -at.alongS / magnitude, -at.alongZ / magnitude };
    }

    bool Inside(const SectionPoint& p) const
    {
        return p[0] >= 0.0 && p[0] <= section_.LengthMm() && p[1] >= section_.zLow
            && p[1] <= section_.zHigh;
    }

    // The conductor the step from a to b runs into: crossing the layout
    // plane over a sheet, or entering the finger's column; the point where
    // it does.
    std::optional<SectionPoint> Hit(const SectionPoint& a, const SectionPoint& b) const
    {
        for (const SectionConductor& c : section_.conductors) {
            if (c.zLow == c.zHigh) {
                if ((a[1] > 0.0) == (b[1] > 0.0) || a[1] == b[1])
                    continue;
                const double t = a[1] / (a[1] - b[1]);
                const double s = a[0] + t * (b[0] - a[0]);
                if (s >= c.sLow && s <= c.sHigh)
                    return SectionPoint { s, 0.0 };
            } else if (b[0] >= c.sLow && b[0] <= c.sHigh && b[1] >= c.zLow) {
                return b;
            }
        }
        return std::nullopt;
    }

    // Midpoint steps until the line reaches a conductor, leaves the window
    // or runs into a place without field.
    SectionPolyline TraceFrom(SectionPoint p) const
    {
        SectionPolyline line { p };
        const int most = static_cast<int>(
            8.0 * (section_.LengthMm() + section_.zHigh - section_.zLow) / step_);
        for (int n = 0; n < most; ++n) {
            const auto first = Direction(p);
            if (!first)
                break;
            const SectionPoint half { p[0] + 0.5 * step_ * (*first)[0],
                p[1] + 0.5 * step_ * (*first)[1] };
            const auto second = Direction(half);
            if (!second)
                break;
            const SectionPoint next { p[0] + step_ * (*second)[0], p[1] + step_ * (*second)[1] };
            if (const auto hit = Hit(p, next)) {
                line.push_back(*hit);
                break;
            }
            if (!Inside(next))
                break;
            line.push_back(next);
            p = next;
        }
        return line;
    }

    const FieldGrid& grid_;
    std::span<const double> potential_;
    const FieldSection& section_;
    const StackUp& stackUp_;
    double step_;
    std::vector<Strip> strips_;
};

} // namespace

double SectionLine::LengthMm() const
{
    return std::hypot(to[0] - from[0], to[1] - from[1]);
}

PlanePointMm SectionLine::At(double s) const
{
    const double t = s / LengthMm();
    return { from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1]) };
}

SectionLine DefaultSectionLine(const PatternGridData& layout, const FieldSolveSetting& setting)
{
    const StackUp& stackUp = setting.stackUp;
    const double pitch = stackUp.pitchMm;
    std::optional<PlanePointMm> centre;
    if (setting.fingerDisc)
        centre = setting.fingerDisc->centreMm;
    if (!centre)
        centre = KindCentreMm(layout, Finger, pitch);
    if (!centre)
        centre = KindCentreMm(layout, Cin, pitch);
    if (!centre)
        centre = PlanePointMm { 0.5 * GridColumns * pitch, 0.5 * VisibleRows * pitch };
    // Along the columns, unless only the line along the rows meets Cin
    // (a finger beside a slider's pads).
    const bool alongColumns = CutsCin(layout, true, (*centre)[1], pitch)
        || !CutsCin(layout, false, (*centre)[0], pitch);
    const int along = alongColumns ? 0 : 1;
    // Across every electrode's cells and the finger's.
    Extent across;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (layout.At(column, row) >= Cin && layout.At(column, row) <= Finger) {
                const int cell = alongColumns ? column : row;
                across.Add(cell * pitch);
                across.Add((cell + 1) * pitch);
            }
    if (setting.fingerDisc) {
        across.Add(
            (*centre)[static_cast<std::size_t>(along)] - 0.5 * setting.fingerDisc->diameterMm);
        across.Add(
            (*centre)[static_cast<std::size_t>(along)] + 0.5 * setting.fingerDisc->diameterMm);
    }
    const int cells = alongColumns ? GridColumns : VisibleRows;
    if (across.Empty())
        across = { 0.0, cells * pitch };
    const double room
        = std::max(LeastRoomMm, stackUp.substrate.thicknessMm + stackUp.cover.thicknessMm);
    const double low = std::max(BoxLow(stackUp), across.low - room);
    const double high = std::min(BoxHigh(cells, stackUp), across.high + room);
    if (alongColumns)
        return { { low, (*centre)[1] }, { high, (*centre)[1] } };
    return { { (*centre)[0], low }, { (*centre)[0], high } };
}

std::string SectionLineProblem(const SectionLine& line, const StackUp& stackUp)
{
    const auto mm = [](double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    const double low = BoxLow(stackUp), right = BoxHigh(GridColumns, stackUp),
                 bottom = BoxHigh(VisibleRows, stackUp);
    for (const PlanePointMm& p : { line.from, line.to })
        if (!(p[0] >= low && p[0] <= right && p[1] >= low && p[1] <= bottom))
            return "the line must lie inside the grounded box, x from " + mm(low) + " to "
                + mm(right) + " mm and y from " + mm(low) + " to " + mm(bottom) + " mm";
    if (!(line.LengthMm() >= MinLengthMm))
        return "the line must be at least " + mm(MinLengthMm) + " mm long";
    return {};
}

SectionSample SampleSection(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, double s, double z)
{
    return SampleSectionAt(grid, potential, line, line.At(s), z);
}

SectionSample SampleSectionAt(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, const PlanePointMm& p, double z)
{
    const PotentialSample sample = SamplePotential(grid, potential, { p[0], p[1], z });
    const double length = line.LengthMm();
    const double ux = (line.to[0] - line.from[0]) / length;
    const double uy = (line.to[1] - line.from[1]) / length;
    return { sample.value, sample.gradient[0] * ux + sample.gradient[1] * uy, sample.gradient[2] };
}

FieldSection MakeFieldSection(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, const StackUp& stackUp, double fluxPerLine)
{
    FieldSection f;
    f.line = line;
    const double stack = stackUp.substrate.thicknessMm + stackUp.cover.thicknessMm;
    const double room = std::max(LeastRoomMm, stack);
    f.zLow = std::max(grid.z.front(), -stackUp.substrate.thicknessMm - 0.5 * room);
    f.zHigh = std::min(grid.z.back(), stackUp.cover.thicknessMm + room);
    const double length = line.LengthMm();
    const double height = f.zHigh - f.zLow;
    const double longer = std::max(length, height);
    f.columns = std::max(2, static_cast<int>(std::lround(SectionSamples * length / longer)));
    f.rows = std::max(2, static_cast<int>(std::lround(SectionSamples * height / longer)));
    const RasterPlaces at { length, f.zHigh, length / f.columns, height / f.rows };
    f.potential.reserve(static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows));
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.columns; ++c) {
            const SectionPoint p = at.At(c, r);
            f.potential.push_back(SampleSection(grid, potential, line, p[0], p[1]).value);
        }
    for (double volts : EquipotentialVolts)
        f.equipotentials.push_back({ volts, Contour(f, at, volts) });
    f.layers = CutLayers(stackUp, f.zLow, f.zHigh);
    f.conductors = CutConductors(grid, line, stackUp, f.zHigh, 4 * f.columns);
    FieldLineTracer tracer(grid, potential, f, stackUp);
    const double flux = tracer.Flux();
    f.fluxPerLine = fluxPerLine > 0.0 ? fluxPerLine : flux / FieldLinesWithoutFinger;
    f.fieldLines = tracer.Trace(f.fluxPerLine);
    return f;
}
