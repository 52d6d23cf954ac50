/*
 * Parses DXF text in stages, each relying on the one before. CheckGroups bounds the raw text;
 * dxflib then walks it and calls back into Collector, which sorts entities by layer into closed
 * pieces, loose pieces and hatches. ParseDxf settles the units, Join links loose pieces into
 * closed ones, and Flattened makes each closed piece a polygon in mm. Coordinates stay in drawing
 * units up to Flattened, so Join's tolerance is converted to those units. One point budget runs
 * through the whole drawing, and a problem found at one stage ends the import with a message, not
 * with a partial drawing.
 */
#include "interop/dxf_reader.h"

#include "interop/copper_layer.h"
#include "interop/zeroed_dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <set>

namespace quorvane::interop {

namespace {

// Bounds that keep a hostile file's cost in time and memory small: dxflib
// allocates what a count asks for, arcs of a huge radius flatten to many
// points, and joining loose lines and arcs compares each with each.
constexpr long LargestCount = 1'000'000;
constexpr std::size_t LargestPointCount = 1'000'000;
constexpr std::size_t LargestLooseCount = 5'000; // lines, arcs and open polylines of a layer
constexpr double FarthestMm = 1e6; // 1 km from the origin
constexpr std::size_t LongestLine = 1000;
// Ends closer than this (mm) are one point: CAD programs write an arc's
// ends from its centre and angles, a little off its neighbours'.
constexpr double JoinToleranceMm = 1e-5;

// A positive bulge turns counter-clockwise, a negative one clockwise, and 0 is a straight segment.
// A quarter turn has tan(22.5 degrees), about 0.414; a half turn has 1.
struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0; // of the segment to the next vertex: tan(sweep / 4)
};

// A run of vertices as an entity gives it, in drawing units.
struct Piece {
    // In a closed piece the last vertex's bulge belongs to the segment back to the first. In an
    // open piece it has no segment, and Join overwrites it when another piece is attached.
    std::vector<Vertex> vertices;
    bool closed = false;
    int line = 0;
    std::string kind; // the entity's name, for messages
};

struct HatchPieces {
    int line = 0;
    // Edges are kept loop by loop so that Join cannot link an edge of one loop to an edge of
    // another.
    std::vector<std::vector<Piece>> loops;
};

struct LayerPieces {
    std::vector<Piece> closed;
    std::vector<Piece> loose;
    std::vector<HatchPieces> hatches;
};

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The counts dxflib allocates by: vertices, knots, control and fit points,
// loops and edges.
bool IsCountCode(int code)
{
    return code == 72 || code == 73 || code == 74 || (code >= 90 && code <= 93);
}

// Checks what dxflib takes on trust: every group code a whole number, lines
// of a sane length, counts it allocates by within bounds. Reports whether
// the text has a section at all.
std::optional<Problem> CheckGroups(std::string_view text, const std::string& where, bool& sections)
{
    sections = false;
    int lineNumber = 0;
    int code = 0;
    std::string section;
    bool sectionName = false;
    for (std::size_t at = 0; at < text.size();) {
        // On a last line without a newline, find gives npos and min cuts it to the text's size;
        // `at` then passes the size and the loop ends.
        const auto end = std::min(text.find('\n', at), text.size());
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string here = where + ":" + std::to_string(lineNumber) + ": ";
        if (raw.size() > LongestLine)
            return Problem { here + "the line is longer than " + std::to_string(LongestLine)
                + " characters; this is no DXF text." };
        const std::string value = Trimmed(raw);
        // Lines come in pairs: odd ones hold a group code, even ones the value it labels. `code`
        // therefore outlives the iteration that reads it.
        if (lineNumber % 2 == 1) {
            const auto [rest, error]
                = std::from_chars(value.data(), value.data() + value.size(), code);
            // from_chars stops without an error at the first character that is no digit, so `rest`
            // must also have reached the end: "10abc" is refused, not read as 10.
            if (error != std::errc() || rest != value.data() + value.size() || value.empty())
                return Problem { here + "a group code must be a whole number, not \""
                    + value.substr(0, 40) + "\" (a binary DXF, or no DXF at all?)." };
            continue;
        }
        // A section's name is the code 2 value that follows a "0 SECTION" pair. `sectionName` is
        // true only in between, so that later code 2 values, such as block names, do not change
        // `section`.
        if (code == 0) {
            sectionName = value == "SECTION";
            sections = sections || sectionName;
        } else if (code == 2 && sectionName) {
            section = value;
            sectionName = false;
        } else if (IsCountCode(code) && (section == "ENTITIES" || section == "BLOCKS")) {
            // As dxflib reads it: the leading number, a sign allowed, the
            // rest left out.
            std::string_view digits = value;
            // from_chars accepts a leading minus but no plus.
            if (digits.starts_with('+'))
                digits.remove_prefix(1);
            long count = 0;
            const auto error
                = std::from_chars(digits.data(), digits.data() + digits.size(), count).ec;
            // A value with no leading number passes, as it asks for no count; a number too large
            // for a long is refused like one beyond the bound.
            if (error == std::errc::result_out_of_range
                || (error == std::errc() && (count < 0 || count > LargestCount)))
                return Problem { here + "a count of " + value + " is out of bounds (0 to "
                    + std::to_string(LargestCount) + ")." };
        }
    }
    return std::nullopt;
}

// Receives dxflib's entities and keeps their outlines, layer by layer, with
// the line each entity starts on.
class Collector : public DL_CreationAdapter {
public:
    std::optional<int> insunits;
    // The map below is sorted by name, so the order in which layers are first drawn on is kept
    // apart.
    std::vector<std::string> layerOrder;
    std::map<std::string, LayerPieces> layers;
    std::optional<Problem> problem;

    explicit Collector(std::string where)
        : where_(std::move(where))
    { }

    void processCodeValuePair(unsigned int code, const std::string& value) override
    {
        ++pairs_;
        if (code == 0) {
            // dxflib reports an entity when the next one starts.
            entityLine_ = nextLine_;
            entityName_ = nextName_;
            nextLine_ = 2 * pairs_ - 1;
            nextName_ = value;
        }
    }

    void setVariableInt(const std::string& key, int value, int) override
    {
        if (key == "$INSUNITS")
            insunits = value;
    }

    void addBlock(const DL_BlockData&) override { inBlock_ = true; }
    void endBlock() override { inBlock_ = false; }

    void addPolyline(const DL_PolylineData& data) override
    {
        if (!Drawn())
            return;
        // Refusing before polyline_ is set means that addVertex drops the mesh's vertices.
        if (data.flags & (16 | 64))
            return Refuse("a mesh, not an outline");
        polyline_ = Piece { {}, (data.flags & 1) != 0, entityLine_, entityName_ };
        // Kept because the polyline may only be finished from Drawn, when the next entity is
        // reported and `attributes` already describes that one.
        polylineLayer_ = attributes.getLayer();
    }

    void addVertex(const DL_VertexData& data) override
    {
        if (polyline_)
            polyline_->vertices.push_back({ data.x, data.y, data.bulge });
    }

    void endSequence() override { FinishPolyline(); }

    void addCircle(const DL_CircleData& data) override
    {
        if (!Drawn())
            return;
        // Written as a negation so that a radius that is no number is refused too.
        if (!(data.radius > 0.0))
            return Refuse("a circle of no radius");
        // Two half circles: a bulge of 1 is a half turn.
        Add(Piece {
            { { data.cx + data.radius, data.cy, 1.0 }, { data.cx - data.radius, data.cy, 1.0 } },
            true, entityLine_, entityName_ });
    }

    void addArc(const DL_ArcData& data) override
    {
        if (!Drawn())
            return;
        // An ARC's angles come in degrees, while ArcPiece takes radians; the hatch edges below are
        // handed over unconverted.
        Add(ArcPiece(data.cx, data.cy, data.radius, data.angle1 * std::numbers::pi / 180.0,
            data.angle2 * std::numbers::pi / 180.0, true));
    }

    void addLine(const DL_LineData& data) override
    {
        if (!Drawn())
            return;
        Add(Piece { { { data.x1, data.y1, 0.0 }, { data.x2, data.y2, 0.0 } }, false, entityLine_,
            entityName_ });
    }

    void addHatch(const DL_HatchData&) override
    {
        if (!Drawn())
            return;
        LayerPieces& layer = PiecesOf(attributes.getLayer());
        layer.hatches.push_back({ entityLine_, {} });
        // The pointer holds only until the next reported entity. Another hatch on this layer could
        // move the vector's elements, but addHatch calls Drawn first, which clears the pointer.
        hatch_ = &layer.hatches.back();
    }

    void addHatchLoop(const DL_HatchLoopData&) override
    {
        if (hatch_)
            hatch_->loops.emplace_back();
    }

    void addHatchEdge(const DL_HatchEdgeData& edge) override
    {
        // Edges of a hatch that was passed over, as in a block definition, arrive with no hatch
        // open and are dropped.
        if (!hatch_ || hatch_->loops.empty())
            return;
        Piece piece;
        // A polyline loop is closed in itself; a line or an arc is one loose edge, which ParseDxf
        // later joins with the rest of its loop.
        switch (edge.type) {
        case 0: // a polyline loop: x, y and a bulge where the loop has them
            piece.closed = true;
            for (const std::vector<double>& v : edge.vertices)
                if (v.size() >= 2)
                    piece.vertices.push_back({ v[0], v[1], v.size() >= 3 ? v[2] : 0.0 });
            break;
        case 1:
            piece.vertices = { { edge.x1, edge.y1, 0.0 }, { edge.x2, edge.y2, 0.0 } };
            break;
        case 2: {
            // dxflib stores the flag's number as it stands in the file (any
            // value, or none): read as a byte, not as a bool.
            unsigned char ccw = 0;
            std::memcpy(&ccw, &edge.ccw, 1);
            // A clockwise edge keeps its angles as measured the other way round.
            piece = ccw != 0
                ? ArcPiece(edge.cx, edge.cy, edge.radius, edge.angle1, edge.angle2, true)
                : ArcPiece(edge.cx, edge.cy, edge.radius, -edge.angle1, -edge.angle2, false);
            break;
        }
        default:
            return Refuse(
                "a hatch bounded by an ellipse or a spline; convert its boundary to polylines");
        }
        // A hatch's pieces carry the line of the hatch, so that messages from Join and Flattened
        // point at the entity itself.
        piece.line = hatch_->line;
        piece.kind = "HATCH";
        hatch_->loops.back().push_back(std::move(piece));
    }

    void addEllipse(const DL_EllipseData&) override
    {
        RefuseDrawn("an ellipse; convert it to a polyline");
    }
    void addSpline(const DL_SplineData&) override
    {
        RefuseDrawn("a spline; convert it to a polyline");
    }
    void addSolid(const DL_SolidData&) override
    {
        RefuseDrawn("a SOLID; draw it as a closed polyline");
    }
    void addInsert(const DL_InsertData&) override
    {
        RefuseDrawn("a block reference, which is not expanded; explode it first");
    }

    // What is still open when the file ends.
    void Finish() { FinishPolyline(); }

private:
    std::string where_;
    int pairs_ = 0;
    int entityLine_ = 0;
    int nextLine_ = 0;
    std::string entityName_;
    std::string nextName_;
    bool inBlock_ = false;
    std::optional<Piece> polyline_;
    std::string polylineLayer_;
    // Borrowed from `layers`: the hatch now being filled, or null when loops and edges are to be
    // ignored.
    HatchPieces* hatch_ = nullptr;

    // Whether the entity now reported is drawn (block definitions are not)
    // and still worth reading; ends what came before it.
    bool Drawn()
    {
        // Done even when the entity is then passed over; otherwise the vertices or loops of a
        // block's entity would be added to the last one drawn outside it.
        FinishPolyline();
        hatch_ = nullptr;
        return !inBlock_ && !problem;
    }

    void Refuse(const std::string& what)
    {
        // The first problem is the one reported. Reading goes on after it, but Drawn then answers
        // false and later entities are skipped.
        if (!problem)
            problem = Problem { where_ + ":" + std::to_string(entityLine_) + ": the " + entityName_
                + " on layer \"" + attributes.getLayer() + "\" is " + what + "." };
    }

    void RefuseDrawn(const std::string& what)
    {
        // An unsupported shape inside a block definition does not stop the import: it could only
        // reach the drawing through a block reference, and addInsert refuses those.
        if (Drawn())
            Refuse(what);
    }

    LayerPieces& PiecesOf(const std::string& name)
    {
        // Must come before the lookup below, which creates the entry.
        if (!layers.contains(name))
            layerOrder.push_back(name);
        return layers[name];
    }

    void Add(Piece piece)
    {
        LayerPieces& layer = PiecesOf(attributes.getLayer());
        (piece.closed ? layer.closed : layer.loose).push_back(std::move(piece));
    }

    void FinishPolyline()
    {
        if (!polyline_)
            return;
        Piece piece = std::move(*polyline_);
        polyline_.reset();
        LayerPieces& layer = PiecesOf(polylineLayer_);
        (piece.closed ? layer.closed : layer.loose).push_back(std::move(piece));
    }

    // An arc from `start` to `end` (radians), as three vertices: two halves
    // keep the bulges finite for a whole turn.
    Piece ArcPiece(double cx, double cy, double radius, double start, double end, bool ccw) const
    {
        // Brings the sweep into the range above 0 up to a whole turn. From 350 to 10 degrees the
        // difference is -340, which fmod leaves and the added turn makes 20. Equal angles, or 0 to
        // 360, give 0 and so a whole turn.
        double sweep = ccw ? end - start : start - end;
        sweep = std::fmod(sweep, 2.0 * std::numbers::pi);
        if (!(sweep > 0.0))
            sweep += 2.0 * std::numbers::pi;
        if (!ccw)
            sweep = -sweep;
        // Each half covers sweep / 2 and a bulge is the tangent of a quarter of its sweep, hence
        // the 8. A whole turn gives tan(45 degrees) = 1 for each half, as addCircle writes it.
        const double bulge = std::tan(sweep / 8.0);
        const auto at = [&](double angle) {
            return Vertex { cx + radius * std::cos(angle), cy + radius * std::sin(angle), bulge };
        };
        Piece piece { { at(start), at(start + sweep / 2.0), at(start + sweep) }, false, entityLine_,
            entityName_ };
        piece.vertices.back().bulge = 0.0;
        return piece;
    }
};

std::string LineOf(const std::string& where, const Piece& piece)
{
    return where + ":" + std::to_string(piece.line) + ": ";
}

double Distance(const Vertex& a, const Vertex& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Turns an open piece round. A bulge belongs to the segment after its vertex, so it moves to that
// segment's other end and changes sign: A(b1) B(b2) C(0) becomes C(-b2) B(-b1) A(0).
Piece Reversed(const Piece& piece)
{
    Piece reversed = piece;
    const std::size_t n = piece.vertices.size();
    for (std::size_t k = 0; k < n; ++k) {
        reversed.vertices[k] = piece.vertices[n - 1 - k];
        reversed.vertices[k].bulge = k + 1 < n ? -piece.vertices[n - 2 - k].bulge : 0.0;
    }
    return reversed;
}

// Joins loose pieces end to end into closed outlines, added to `closed`.
std::optional<Problem> Join(std::vector<Piece> loose, double tolerance, const std::string& where,
    const std::string& layer, std::vector<Piece>& closed)
{
    // Grows one outline at a time from its back end until that meets the front. The first piece in
    // the list with a fitting end is taken, so where more than two ends meet in one point the
    // list's order decides the path.
    while (!loose.empty()) {
        Piece loop = std::move(loose.back());
        loose.pop_back();
        if (loop.vertices.empty())
            continue;
        for (;;) {
            // Two vertices alone would let a line shorter than the tolerance count as an outline.
            // An arc has three, so one of a whole turn closes by itself.
            if (loop.vertices.size() > 2
                && Distance(loop.vertices.front(), loop.vertices.back()) <= tolerance) {
                // The last vertex repeats the first. The one before it already carries the bulge
                // of the segment that now leads back to the start.
                loop.vertices.pop_back();
                loop.closed = true;
                closed.push_back(std::move(loop));
                break;
            }
            bool joined = false;
            for (std::size_t j = 0; j < loose.size() && !joined; ++j) {
                Piece& next = loose[j];
                if (next.vertices.empty())
                    continue;
                // A piece that touches with its far end is turned round in place, so that the test
                // below has just one case to handle.
                if (Distance(next.vertices.back(), loop.vertices.back()) <= tolerance)
                    next = Reversed(next);
                if (Distance(next.vertices.front(), loop.vertices.back()) <= tolerance) {
                    // The two ends become one vertex: the loop keeps its own position and takes
                    // over the bulge of the segment that follows, and the piece's first vertex is
                    // left out.
                    loop.vertices.back().bulge = next.vertices.front().bulge;
                    loop.vertices.insert(
                        loop.vertices.end(), next.vertices.begin() + 1, next.vertices.end());
                    loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
            if (!joined) {
                // The tolerance is JoinToleranceMm in drawing units, so dividing by it and
                // multiplying by JoinToleranceMm converts the gap to mm. In a drawing in inches, a
                // gap of 0.5 is reported as 12.7 mm.
                const double gap = Distance(loop.vertices.front(), loop.vertices.back());
                return Problem { LineOf(where, loop) + "the " + loop.kind + " on layer \"" + layer
                    + "\" is part of an outline that does not close (its ends are "
                    + std::to_string(gap / tolerance * JoinToleranceMm)
                    + " mm apart); every outline on a layer must be closed." };
            }
        }
    }
    return std::nullopt;
}

// A closed piece as a polygon in mm, its arcs flattened, within the point
// budget.
Result<sensor::Polygon> Flattened(
    const Piece& piece, double mmPerUnit, std::size_t& budget, const std::string& where)
{
    sensor::Polygon points;
    const auto add = [&](sensor::Point p) {
        // Drops a point equal to the one before it, so no edge of zero length arises inside the
        // run.
        if (points.empty() || p.x != points.back().x || p.y != points.back().y)
            points.push_back(p);
    };
    const std::size_t n = piece.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& from = piece.vertices[i];
        const Vertex& to = piece.vertices[(i + 1) % n];
        const sensor::Point a { from.x * mmPerUnit, from.y * mmPerUnit };
        const sensor::Point b { to.x * mmPerUnit, to.y * mmPerUnit };
        // Each vertex is `from` once, so testing `a` alone covers them all. The comparisons are
        // negated as a whole because they are false for a value that is no number.
        if (!(std::abs(a.x) <= FarthestMm && std::abs(a.y) <= FarthestMm
                && std::isfinite(from.bulge)))
            return Problem { LineOf(where, piece) + "the " + piece.kind
                + " has a point more than 1 km from the origin, or one that is no number." };
        add(a);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        // Nearly straight segments need no arc, and between equal points the formulas below would
        // divide by zero.
        if (std::abs(from.bulge) < 1e-12 || chord == 0.0)
            continue;
        const double sweep = 4.0 * std::atan(from.bulge);
        // From (0, 0) to (2, 0) with a bulge of 1 the sweep is pi, the chord 2, the radius 1 and
        // the offset practically 0: the centre is (1, 0) and the arc passes through (1, -1).
        const double radius = chord / (2.0 * std::abs(std::sin(sweep / 2.0)));
        // A positive offset puts the centre to the left of the way from a to b. The tangent's sign
        // moves it to the right for a clockwise arc, and changes sides again for more than a half
        // turn.
        const double offset = chord / 2.0 / std::tan(sweep / 2.0);
        const sensor::Point centre { (a.x + b.x) / 2.0 - (b.y - a.y) / chord * offset,
            (a.y + b.y) / 2.0 + (b.x - a.x) / chord * offset };
        // A bulge near a whole turn makes a huge circle of a short chord.
        if (!(std::abs(centre.x) + radius <= FarthestMm
                && std::abs(centre.y) + radius <= FarthestMm))
            return Problem { LineOf(where, piece) + "the " + piece.kind
                + " has an arc that reaches more than 1 km from the origin." };
        // The arc's share of a full circle's chords, rounded up: a quarter turn where the circle
        // takes 100 needs 25. It is tested against the budget before ArcPoints allocates the
        // points.
        const double chords = std::ceil(
            sensor::ChordsForCircle(radius) * std::abs(sweep) / (2.0 * std::numbers::pi));
        if (static_cast<double>(points.size()) + chords > static_cast<double>(budget))
            return Problem { LineOf(where, piece) + "the drawing's arcs flatten to more than "
                + std::to_string(LargestPointCount) + " points, more than this program reads." };
        const double start = std::atan2(a.y - centre.y, a.x - centre.x);
        const auto arc = sensor::ArcPoints(centre, radius, start, start + sweep);
        // The arc's own ends are left out. `a` has been added already and `b` is added as the next
        // vertex, so neighbouring segments share exactly the same point.
        for (std::size_t k = 1; k + 1 < arc.size(); ++k)
            add(arc[k]);
    }
    // Straight segments are not counted in the loop, so the total is tested here; this also keeps
    // the unsigned subtraction below from wrapping.
    if (points.size() > budget)
        return Problem { LineOf(where, piece) + "the drawing has more than "
            + std::to_string(LargestPointCount) + " points, more than this program reads." };
    budget -= points.size();
    // A polygon here does not repeat its first point at the end, and `add` compares only
    // successive points, never the last with the first.
    while (points.size() > 1 && points.back().x == points.front().x
        && points.back().y == points.front().y)
        points.pop_back();
    if (!IsSimpleOutline(points))
        return Problem { LineOf(where, piece) + "the " + piece.kind
            + " crosses itself or encloses no area; an outline must not." };
    return points;
}

// The length of a drawing unit in mm for a $INSUNITS code.
std::optional<double> InsunitsMm(int code)
{
    // Code 0, for no units, gives nullopt just as an unknown code does; ParseDxf tells the two
    // apart by the code.
    switch (code) {
    case 1:
        return 25.4;
    case 2:
        return 304.8;
    case 4:
        return 1.0;
    case 5:
        return 10.0;
    case 6:
        return 1000.0;
    case 8:
        return 25.4e-6;
    case 9:
        return 0.0254;
    case 12:
        return 1e-6;
    case 13:
        return 1e-3;
    case 14:
        return 100.0;
    default:
        return std::nullopt;
    }
}

} // namespace

// Names must match exactly, case included. ParseDxf compares the result with InsunitsMm's by !=,
// so a unit known to both needs the same value in both, and DxfUnitNames must list the same names.
std::optional<double> DxfUnitMm(std::string_view name)
{
    if (name == "mm")
        return 1.0;
    if (name == "cm")
        return 10.0;
    if (name == "m")
        return 1000.0;
    if (name == "inch")
        return 25.4;
    if (name == "mil")
        return 0.0254;
    if (name == "um")
        return 1e-3;
    return std::nullopt;
}

const char* DxfUnitNames()
{
    return "mm, cm, m, inch, mil, um";
}

Result<DxfDrawing> ParseDxf(
    std::string_view text, const std::string& where, const std::string& unitsWhenNone)
{
    std::optional<double> given;
    // A misspelt unit is refused even when the file names its own units and the option would not
    // be needed.
    if (!unitsWhenNone.empty() && !(given = DxfUnitMm(unitsWhenNone)))
        return Problem { "--dxf-units: \"" + unitsWhenNone + "\" is none of " + DxfUnitNames()
            + "." };
    bool sections = false;
    // Has to run before dxflib sees the text, since it enforces the bounds dxflib does not. Past
    // the test for a SECTION the text is also known not to be empty, which the buffer for fmemopen
    // relies on.
    if (auto problem = CheckGroups(text, where, sections))
        return *problem;
    if (!sections)
        return Problem { where + ": the file has no SECTION; it is no DXF drawing." };

    Collector collector(where);
    try {
        // dxflib reports each group to processCodeValuePair, which counts the
        // lines, only when it reads a FILE: the text as a FILE in memory.
        std::string copy(text);
        // The stream reads from `copy`, which is declared first and therefore outlives it.
        const std::unique_ptr<FILE, int (*)(FILE*)> file(
            fmemopen(copy.data(), copy.size(), "r"), &std::fclose);
        if (!file)
            return Problem { where + ": the file cannot be read." };
        const DxfHandler dxf = ZeroedDxf();
        while (dxf->readDxfGroups(file.get(), &collector)) { }
        collector.Finish();
    } catch (const std::exception& error) {
        return Problem { where + ": the file cannot be read (" + error.what() + ")." };
    }
    if (collector.problem)
        return *collector.problem;

    // A file without $INSUNITS is treated like one that states 0: both leave the units to
    // `unitsWhenNone`.
    const int code = collector.insunits.value_or(0);
    const std::optional<double> fileMm = InsunitsMm(code);
    if (code != 0 && !fileMm)
        return Problem { where + ": $INSUNITS " + std::to_string(code)
            + " names units this program does not read; save the drawing in mm or inches." };
    if (!fileMm && !given)
        return Problem { where
            + ": the drawing names no units ($INSUNITS); say what it is drawn in "
            + "with --dxf-units (" + DxfUnitNames() + ")." };
    if (fileMm && given && *fileMm != *given)
        return Problem { where + ": the drawing is in units of " + std::to_string(*fileMm)
            + " mm ($INSUNITS " + std::to_string(code) + "), not in " + unitsWhenNone
            + " as --dxf-units says." };
    // At least one of the two is set by now, so the 1.0 is never used.
    const double mmPerUnit = fileMm.value_or(given.value_or(1.0));
    // In drawing units, as Join works on unscaled pieces: for inches 1e-5 / 25.4, about 3.9e-7.
    const double tolerance = JoinToleranceMm / mmPerUnit;

    DxfDrawing drawing;
    std::size_t budget = LargestPointCount;
    for (const std::string& name : collector.layerOrder) {
        LayerPieces& pieces = collector.layers[name];
        // Tested before Join, whose cost grows with the square of this count.
        if (pieces.loose.size() > LargestLooseCount)
            return Problem { where + ": layer \"" + name + "\" has more than "
                + std::to_string(LargestLooseCount)
                + " lines, arcs and open polylines to join; join them into polylines first." };
        // Joined outlines are appended to the layer's closed ones, so both kinds end up in the
        // same even-odd fill.
        if (auto problem = Join(std::move(pieces.loose), tolerance, where, name, pieces.closed))
            return *problem;
        DxfLayer layer { name, {} };
        // Makes one fill of the given pieces and appends it to the layer. It runs for the layer's
        // outlines first and then once per hatch, which gives the order DxfLayer promises.
        const auto fill = [&](const std::vector<Piece>& closed) -> std::optional<Problem> {
            DxfFill outlines;
            // A copy of an outline drawn over it (a slip CAD programs have a
            // command to clean up) is read once, not as its hole; Clipper
            // would also take a time of the square of its points to join the
            // two.
            std::set<std::vector<double>> seen;
            for (const Piece& piece : closed) {
                // Pieces count as copies when their vertices and bulges are equal, in the same
                // order and from the same start.
                std::vector<double> key;
                for (const Vertex& v : piece.vertices)
                    key.insert(key.end(), { v.x, v.y, v.bulge });
                if (!seen.insert(std::move(key)).second)
                    continue;
                auto outline = Flattened(piece, mmPerUnit, budget, where);
                if (!outline)
                    return outline.Error();
                outlines.push_back(std::move(*outline));
            }
            // So is a hatch drawn twice over.
            const bool again
                = std::find(layer.fills.begin(), layer.fills.end(), outlines) != layer.fills.end();
            if (!outlines.empty() && !again)
                layer.fills.push_back(std::move(outlines));
            return std::nullopt;
        };
        if (auto problem = fill(pieces.closed))
            return *problem;
        for (HatchPieces& hatch : pieces.hatches) {
            std::vector<Piece> closed;
            // Loops are joined one by one but filled together, so a loop inside another becomes
            // its hole.
            for (std::vector<Piece>& loop : hatch.loops) {
                std::vector<Piece> loose;
                for (Piece& piece : loop)
                    (piece.closed ? closed : loose).push_back(std::move(piece));
                if (loose.size() > LargestLooseCount)
                    return Problem { where + ":" + std::to_string(hatch.line)
                        + ": the HATCH has a boundary of too many edges." };
                if (auto problem = Join(std::move(loose), tolerance, where, name, closed))
                    return *problem;
            }
            if (auto problem = fill(closed))
                return *problem;
        }
        // A layer whose entities gave no outline, such as a hatch without loops, is left out.
        if (!layer.fills.empty())
            drawing.layers.push_back(std::move(layer));
    }
    if (drawing.layers.empty())
        return Problem { where + ": the drawing has no closed outlines to import." };
    return drawing;
}

} // namespace quorvane::interop
