/*
 * Turns a KiCad footprint into a sensor whose electrodes are its copper. The text is parsed into a
 * tree, which Footprint walks once: pads become electrodes merged by name and layer, while drawn
 * copper is gathered per layer and split into islands after the walk. Coordinates stay in the
 * footprint's y-down frame until Placement turns and flips them. Whatever Footprint cannot accept
 * is thrown as a Refusal and returned as a Problem, so a caller gets no half-built sensor, and the
 * finished sensor is checked as a whole before it is returned.
 */
#include "interop/kicad_import.h"

#include "interop/bounded_read.h"
#include "interop/copper_layer.h"
#include "interop/gerber_import.h"
#include "interop/sexpr_reader.h"
#include "sensor/lengths.h"
#include "sensor/sensor_checks.h"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;
using sensor::Shape;

// Applied by ImportKicadFootprint when it reads the file; ParseKicadFootprint sets no limit of its
// own on the text it is given.
constexpr std::size_t LargestFileMiB = 16;
// Coordinates and sizes beyond a metre are no touch sensor's.
constexpr double LargestMm = 1000.0;
// Outline points over the whole footprint: far more than a touch
// footprint has, few enough that a hostile file is refused before it costs
// time (the sensor file's reader checks each outline against itself, in
// time growing with the square of its points).
constexpr std::size_t MostPoints = 100'000;

// A refusal inside the reader, carried to ParseKicadFootprint.
struct Refusal {
    // Complete as shown to the user: name, line and reason, ending in a full stop.
    std::string message;
};

// Where a pad's own coordinates go: turned by its angle about its
// position, all in the footprint's y-down frame, then seen in the sensor's.
struct Placement {
    // In the footprint's frame, with y still pointing down; the flip comes after the turn and the
    // shift.
    Point at;
    double degrees = 0.0;

    // With the pad at (10, 5) turned by 90 degrees, the local point (1, 0) turns to (0, -1), moves
    // to (10, 4) and is seen at (10, -4), which is 1 mm above the pad's centre at (10, -5).
    Point operator()(Point local) const
    {
        const double turn = degrees * std::numbers::pi / 180.0;
        const double c = std::cos(turn);
        const double s = std::sin(turn);
        // Counter-clockwise as seen on a y-down screen.
        const Point turned { local.x * c + local.y * s, -local.x * s + local.y * c };
        // To the nanometre, KiCad's own unit: what a turn adds beyond it is
        // rounding noise.
        const auto nm = [](double mm) { return std::round(mm * 1e6) / 1e6 + 0.0; };
        // The 0.0 added in nm turns a negative zero, which the sign flip readily produces, into a
        // plain zero.
        return { nm(at.x + turned.x), nm(-(at.y + turned.y)) };
    }
};

// Serves one reading of one footprint: construct it, then call Read once. It keeps references to
// the name and the sensor and the pointer to the pad number, so all of these must outlive it. The
// point count and the name map build up over the whole walk.
class Footprint {
public:
    // Electrodes go into `sensor`; with onlyPad, the pads of that number
    // alone, as one electrode (per layer) named by it.
    Footprint(const std::string& name, sensor::Sensor& sensor, const std::string* onlyPad = nullptr)
        : name_(name)
        , sensor_(sensor)
        , onlyPad_(onlyPad)
    { }

    // Does not return, so the code after a failed check may rely on what was checked. The reason
    // must come without a full stop, because one is added here.
    [[noreturn]] void Fail(const SexprNode& where, const std::string& reason) const
    {
        throw Refusal { name_ + ":" + std::to_string(where.line) + ": " + reason + "." };
    }

    // Index 0 is the node's own head, so the first value is at index 1.
    double Number(const SexprNode& node, std::size_t index, const char* what) const
    {
        if (index >= node.items.size() || node.items[index].isList)
            Fail(node, std::string("(") + node.Head() + ") lacks its " + what);
        const std::string& text = node.items[index].atom;
        double value = 0.0;
        // The whole atom must be a number: "1.5mm" leaves text over and is refused. from_chars
        // also accepts "inf" and "nan", which the finite test keeps out.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc {} || end != text.data() + text.size() || !std::isfinite(value))
            Fail(node.items[index], "\"" + text + "\" is no number");
        if (std::abs(value) > LargestMm)
            Fail(
                node.items[index], text + " lies beyond " + std::to_string(int(LargestMm)) + " mm");
        return value;
    }

    const SexprNode& Required(const SexprNode& node, const char* head) const
    {
        const SexprNode* child = node.Child(head);
        if (!child)
            Fail(node, "(" + node.Head() + ") has no (" + head + ")");
        return *child;
    }

    Point Pair(const SexprNode& node) const
    {
        return { Number(node, 1, "x"), Number(node, 2, "y") };
    }

    // The width stands either directly in the item or inside its (stroke). With neither it is 0,
    // which Copper later takes as no stroke at all.
    double Width(const SexprNode& node) const
    {
        const SexprNode* width = node.Child("width");
        if (!width)
            width = node.Child("stroke") ? node.Child("stroke")->Child("width") : nullptr;
        const double value = width ? Number(*width, 1, "width") : 0.0;
        // Only a width that was found can be negative, so the pointer is not null here.
        if (value < 0.0)
            Fail(*width, "a negative width");
        return value;
    }

    // Filled unless the item says otherwise: pad polygons are always filled
    // in older files, and fp_poly without (fill) was filled.
    static bool Filled(const SexprNode& node, bool byDefault)
    {
        const SexprNode* fill = node.Child("fill");
        if (!fill || fill->items.size() < 2)
            return byDefault;
        // Any word but yes and solid, such as none, means unfilled.
        const std::string& how = fill->items[1].atom;
        return how == "yes" || how == "solid";
    }

    // Adds to a total for the whole footprint, not for one outline, so many small outlines reach
    // the limit just as one large outline does.
    void Count(std::size_t points, const SexprNode& where)
    {
        points_ += points;
        if (points_ > MostPoints)
            Fail(where, "more than " + std::to_string(MostPoints) + " outline points");
    }

    // A point placed, within the sensor's reach.
    Point At(const Placement& place, Point local, const SexprNode& where) const
    {
        const Point p = place(local);
        for (const double c : { p.x, p.y })
            if (const std::string problem = sensor::CoordinateProblem(c); !problem.empty())
                Fail(where, "copper " + problem);
        return p;
    }

    Polygon Placed(const Polygon& local, const Placement& place, const SexprNode& where)
    {
        // Counted before the copy is made, so an outline over the limit is refused before memory
        // is reserved for it.
        Count(local.size(), where);
        Polygon placed;
        placed.reserve(local.size());
        for (const Point p : local)
            placed.push_back(At(place, p, where));
        return placed;
    }

    // A length the sensor takes: false for one too small to be copper, a
    // refusal for one too large.
    bool Copper(double mm, const SexprNode& where) const
    {
        if (mm < sensor::ShortestLengthMm)
            return false;
        // Fail adds its own full stop, so the last character of the problem's text is cut.
        if (const std::string problem = ::LengthProblem("copper", mm); !problem.empty())
            Fail(where, problem.substr(0, problem.size() - 1));
        return true;
    }

    // A filled outline as the islands it makes: one may touch itself (as
    // one carrying holes by cut-ins does), repeat points or enclose nothing.
    void Fill(const Polygon& local, const Placement& place, const SexprNode& where,
        std::vector<Shape>& shapes)
    {
        // A scratch electrode with the outline as its only shape lets ElectrodeIslands sort out
        // the crossings. One outline may therefore add several shapes, or none.
        sensor::Electrode filled;
        filled.shapes.push_back(sensor::PolygonShape { Placed(local, place, where), {} });
        for (Island& island : ElectrodeIslands(filled))
            shapes.push_back(
                sensor::PolygonShape { std::move(island.outline), std::move(island.holes) });
    }

    // A stroke along the points (closed: back to the first) of the width.
    void Stroke(std::vector<Point> points, bool closed, double width, const Placement& place,
        const SexprNode& where, std::vector<Shape>& shapes)
    {
        // Checked before the points are placed, so an item without a width, such as a filled
        // polygon with no border, adds no trace and costs no points.
        if (!Copper(width, where))
            return;
        // Needs at least one point; the closed outlines passed in have three or more.
        if (closed)
            points.push_back(points.front());
        shapes.push_back(sensor::TraceShape { Placed(points, place, where), width });
    }

    // A graphic item (gr_* of a custom pad, fp_* of the footprint) as shapes.
    void Graphic(const SexprNode& item, const Placement& place, bool fillByDefault,
        std::vector<Shape>& shapes)
    {
        const std::string head = item.Head();
        // Both prefixes, gr_ and fp_, are three characters long, and the callers check for them
        // first, so the cut stays within the text.
        const std::string kind = head.substr(3);
        const double width = Width(item);
        if (kind == "poly") {
            Polygon points;
            const SexprNode& pts = Required(item, "pts");
            for (std::size_t i = 1; i < pts.items.size(); ++i) {
                const SexprNode& xy = pts.items[i];
                if (xy.Head() != "xy")
                    Fail(xy, "(" + head + ") outlines of arcs are not read; only (xy x y) points");
                points.push_back(Pair(xy));
            }
            if (points.size() < 3)
                Fail(item, "(" + head + ") of fewer than 3 points");
            if (Filled(item, fillByDefault))
                Fill(points, place, item, shapes);
            // The border is added to the fill, not used in its place: a filled polygon with a 0.1
            // mm width reaches 0.05 mm beyond its points. Unfilled, only the border is copper.
            Stroke(points, true, width, place, item, shapes);
        } else if (kind == "rect") {
            const Point a = Pair(Required(item, "start"));
            const Point b = Pair(Required(item, "end"));
            const Polygon corners { a, { b.x, a.y }, b, { a.x, b.y } };
            // Rectangles and circles need an explicit fill, whatever default the caller passes;
            // that default applies to polygons only.
            if (Filled(item, false))
                Fill(corners, place, item, shapes);
            Stroke(corners, true, width, place, item, shapes);
        } else if (kind == "circle") {
            const Point centre = Pair(Required(item, "center"));
            const Point end = Pair(Required(item, "end"));
            const double radius = std::hypot(end.x - centre.x, end.y - centre.y);
            // Discs and rings hold no outline points of their own here, so the chords their outer
            // edge would take are charged to the limit instead.
            Count(sensor::ChordsForCircle(radius + width / 2.0), item);
            // The stroke lies half on each side of the circle: radius 1 and width 0.2 give an
            // outer diameter of 2.2 and an inner one of 1.8.
            const double outer = 2.0 * radius + width;
            const double inner = 2.0 * radius - width;
            if (!Copper(outer, item))
                return;
            // A stroke as wide as the circle leaves no hole: a disc.
            if (Filled(item, false) || inner < sensor::ShortestLengthMm)
                shapes.push_back(sensor::DiscShape { At(place, centre, item), outer });
            else if (Copper(width, item))
                shapes.push_back(sensor::RingShape { At(place, centre, item), inner, outer });
        } else if (kind == "line") {
            Stroke({ Pair(Required(item, "start")), Pair(Required(item, "end")) }, false, width,
                place, item, shapes);
        } else {
            Fail(item,
                "(" + head
                    + ") is not read; draw the copper with polygons, circles, "
                      "lines or rectangles");
        }
    }

    // The pad's copper as shapes, and its hole.
    void PadShapes(const SexprNode& pad, const std::string& shape, const Placement& place,
        std::vector<Shape>& shapes, std::vector<Shape>& holes)
    {
        // Everything is built about the pad's own centre, with w and h as half sides, and goes
        // through the placement on its way into the shapes.
        const SexprNode& sizeNode = Required(pad, "size");
        const Point size = Pair(sizeNode);
        if (!Copper(size.x, sizeNode) || !Copper(size.y, sizeNode))
            Fail(sizeNode, "a pad's sides must be at least 1 µm");
        const double w = size.x / 2.0;
        const double h = size.y / 2.0;
        // Charged for every shape, also those without curves, as an allowance for the round ones,
        // whose chords are not counted elsewhere.
        Count(sensor::ChordsForCircle(std::max(w, h)), pad);
        const auto rectangle = [&] {
            const Polygon corners { { -w, -h }, { w, -h }, { w, h }, { -w, h } };
            if (std::fmod(std::abs(place.degrees), 90.0) == 0.0) {
                const Polygon placed = Placed(corners, place, pad);
                // A quarter turn changes which corner is lowest and swaps the sides, so the box is
                // taken again from the placed corners: a 2 by 1 mm pad at 90 degrees becomes 1
                // wide and 2 high.
                const sensor::Box box = sensor::BoundingBox(placed);
                shapes.push_back(sensor::RectShape { box.lo, box.hi });
            } else {
                Fill(corners, place, pad, shapes);
            }
        };
        const auto oval = [&](Point half, std::vector<Shape>& into) {
            // Sides this close would give a trace of almost no length, so a disc stands in for it.
            if (std::abs(half.x - half.y) < sensor::ShortestLengthMm / 2.0) {
                into.push_back(sensor::DiscShape { At(place, { 0.0, 0.0 }, pad), 2.0 * half.x });
                return;
            }
            // A 2 by 1 mm oval has r = 0.5 and runs from (-0.5, 0) to (0.5, 0) with a width of 1,
            // leaving 0.5 mm at each end for the rounding.
            const double r = std::min(half.x, half.y);
            const Point along
                = half.x > half.y ? Point { half.x - r, 0.0 } : Point { 0.0, half.y - r };
            into.push_back(sensor::TraceShape {
                { At(place, { -along.x, -along.y }, pad), At(place, along, pad) }, 2.0 * r });
        };
        if (shape == "rect") {
            rectangle();
        } else if (shape == "circle") {
            shapes.push_back(sensor::DiscShape { At(place, { 0.0, 0.0 }, pad), size.x });
        } else if (shape == "oval") {
            oval({ w, h }, shapes);
        } else if (shape == "roundrect") {
            const SexprNode* ratioNode = pad.Child("roundrect_rratio");
            const double ratio = ratioNode ? Number(*ratioNode, 1, "ratio") : 0.25;
            if (ratio < 0.0 || ratio > 0.5)
                Fail(*ratioNode, "a roundrect_rratio outside 0 to 0.5");
            // The ratio is of the shorter side. A 2 by 1 mm pad at 0.25 gets r = 0.25, with arc
            // centres at (±0.75, ±0.25).
            const double r = ratio * std::min(size.x, size.y);
            if (r == 0.0) {
                rectangle();
            } else {
                Polygon outline;
                const double quarter = std::numbers::pi / 2.0;
                // The order matters: each quarter arc ends where the straight side to the next one
                // begins, so joining the arcs end to end gives the whole outline. At a ratio of
                // 0.5 neighbouring arcs meet in one point, a repeat that Fill accepts.
                const Point corners[] = { { w - r, h - r }, { -w + r, h - r }, { -w + r, -h + r },
                    { w - r, -h + r } };
                for (int k = 0; k < 4; ++k) {
                    const auto arc
                        = sensor::ArcPoints(corners[k], r, k * quarter, (k + 1) * quarter);
                    outline.insert(outline.end(), arc.begin(), arc.end());
                }
                Fill(outline, place, pad, shapes);
            }
        } else if (shape == "custom") {
            // The anchor is copper too, and the primitives are added to it. Without an explicit
            // rect it is a disc with the first size as its diameter.
            const SexprNode* options = pad.Child("options");
            const SexprNode* anchor = options ? options->Child("anchor") : nullptr;
            if (anchor && anchor->items.size() > 1 && anchor->items[1].atom == "rect")
                rectangle();
            else
                shapes.push_back(sensor::DiscShape { At(place, { 0.0, 0.0 }, pad), size.x });
            if (const SexprNode* primitives = pad.Child("primitives"))
                for (std::size_t i = 1; i < primitives->items.size(); ++i) {
                    const SexprNode& item = primitives->items[i];
                    if (!item.Head().starts_with("gr_"))
                        Fail(item, "a pad's primitives are gr_poly, gr_circle, gr_line, gr_rect");
                    Graphic(item, place, true, shapes);
                }
        } else {
            Fail(pad,
                "pad shape \"" + shape
                    + "\" is not read; use rect, circle, oval, roundrect or custom");
        }
        if (const SexprNode* drill = pad.Child("drill")) {
            const bool isOval = drill->items.size() > 1 && drill->items[1].atom == "oval";
            // The word oval moves the numbers one place on: (drill 0.8) has its diameter at index
            // 1, (drill oval 1.2 0.8) has its sides at 2 and 3. A list in the first number's place
            // means no hole, and an oval with one number is round.
            const std::size_t first = isOval ? 2 : 1;
            if (drill->items.size() > first && !drill->items[first].isList) {
                const double across = Number(*drill, first, "diameter");
                const double other
                    = isOval && drill->items.size() > first + 1 && !drill->items[first + 1].isList
                    ? Number(*drill, first + 1, "height")
                    : across;
                if (Copper(across, *drill) && Copper(other, *drill))
                    oval({ across / 2.0, other / 2.0 }, holes);
            }
        }
    }

    // Which copper layers the item's (layers ...) or (layer ...) names.
    std::set<sensor::CopperLayer> Layers(const SexprNode& item) const
    {
        // Stays empty when no copper layer is named, as for a pad with paste alone, and the
        // callers then add no copper. Being a set, it holds a layer once even if the item names it
        // twice.
        std::set<sensor::CopperLayer> layers;
        const SexprNode* list = item.Child("layers");
        if (!list)
            list = item.Child("layer");
        if (!list)
            return layers;
        for (std::size_t i = 1; i < list->items.size(); ++i) {
            const std::string& layer = list->items[i].atom;
            if (layer == "F.Cu" || layer == "*.Cu" || layer == "F&B.Cu")
                layers.insert(sensor::CopperLayer::Top);
            if (layer == "B.Cu" || layer == "*.Cu" || layer == "F&B.Cu")
                layers.insert(sensor::CopperLayer::Bottom);
        }
        return layers;
    }

    void Pad(const SexprNode& pad)
    {
        if (pad.items.size() < 4 || pad.items[1].isList || pad.items[2].isList
            || pad.items[3].isList)
            Fail(pad, "a pad is (pad NUMBER TYPE SHAPE ...)");
        const std::string& number = pad.items[1].atom;
        const std::string& type = pad.items[2].atom;
        if (type == "np_thru_hole")
            return; // a bare hole, no copper
        // Compared with the number as written in the file, before ElectrodeName changes it.
        if (onlyPad_ && number != *onlyPad_)
            return;
        // Asked before the shape is read, so a pad without copper is not refused for a shape this
        // reader does not know.
        const auto layers = Layers(pad);
        if (layers.empty())
            return;
        const SexprNode& at = Required(pad, "at");
        Placement place { Pair(at), at.items.size() > 3 ? Number(at, 3, "angle") : 0.0 };
        std::vector<Shape> shapes;
        std::vector<Shape> holes;
        PadShapes(pad, pad.items[3].atom, place, shapes, holes);
        // The net's name comes first, then the pad's number, then a generated E1, E2 and so on.
        // Pads of one net thus become one electrode, while each pad with neither takes a new
        // number. When a single pad is asked for, its net is passed over.
        std::string name;
        if (const SexprNode* net = pad.Child("net"); !onlyPad_ && net && net->items.size() > 2)
            name = ElectrodeName(net->items[2].atom);
        if (name.empty())
            name = ElectrodeName(number);
        if (name.empty())
            name = "E" + std::to_string(++unnamed_);
        for (const sensor::CopperLayer layer : layers) {
            // The size passed in is the index the new electrode is about to get; if the key is
            // already there, the stored index stays and the pad joins that electrode.
            auto [entry, added]
                = electrodeOf_.try_emplace({ name, layer }, sensor_.electrodes.size());
            if (added) {
                sensor::Electrode electrode;
                electrode.name = name;
                electrode.role = RoleFromName(name);
                electrode.layer = layer;
                // An electrode made of several pads keeps the line of its first one.
                electrode.sourceLine = pad.line;
                sensor_.electrodes.push_back(std::move(electrode));
            }
            // Taken only after the push_back, which may move the electrodes and leave an earlier
            // reference dangling.
            sensor::Electrode& electrode = sensor_.electrodes[entry->second];
            electrode.shapes.insert(electrode.shapes.end(), shapes.begin(), shapes.end());
            electrode.cutOuts.insert(electrode.cutOuts.end(), holes.begin(), holes.end());
        }
    }

    void Read(const SexprNode& root)
    {
        if (root.Head() != "footprint" && root.Head() != "module")
            Fail(root, "not a footprint: the file starts with (" + root.Head() + ")");
        // Items wait here until the whole footprint is read, because two that touch, such as a
        // line ending on a circle, must become one electrode wherever they stand in the file.
        std::map<sensor::CopperLayer, sensor::Electrode> drawn;
        for (std::size_t i = 1; i < root.items.size(); ++i) {
            const SexprNode& item = root.items[i];
            if (item.Head() == "pad") {
                Pad(item);
            } else if (!onlyPad_
                && (item.Head() == "fp_poly" || item.Head() == "fp_rect"
                    || item.Head() == "fp_circle" || item.Head() == "fp_line")) {
                // Drawings use the footprint's own coordinates, so the empty placement does no
                // more than round them and flip y.
                for (const sensor::CopperLayer layer : Layers(item))
                    Graphic(item, Placement {}, true, drawn[layer].shapes);
            }
        }
        // Drawn copper of one layer falls into islands: one electrode each.
        for (auto& [layer, copper] : drawn)
            for (Island& island : ElectrodeIslands(copper)) {
                sensor::Electrode electrode;
                // Continues the count used for unnamed pads: after pads E1 and E2, the first
                // island is E3.
                electrode.name = "E" + std::to_string(++unnamed_);
                electrode.layer = layer;
                electrode.shapes.push_back(
                    sensor::PolygonShape { std::move(island.outline), std::move(island.holes) });
                sensor_.electrodes.push_back(std::move(electrode));
            }
        if (sensor_.electrodes.empty() && onlyPad_)
            Fail(root, "the footprint has no pad " + *onlyPad_ + " on F.Cu or B.Cu");
        if (sensor_.electrodes.empty())
            Fail(root, "the footprint has no copper (no pad or drawing on F.Cu or B.Cu)");
        // One name on both layers: two electrodes (vias are not modelled),
        // the bottom one marked.
        for (sensor::Electrode& electrode : sensor_.electrodes)
            if (electrode.layer == sensor::CopperLayer::Bottom
                && electrodeOf_.contains({ electrode.name, sensor::CopperLayer::Top }))
                electrode.name += "_B";
    }

private:
    const std::string& name_;
    sensor::Sensor& sensor_;
    const std::string* onlyPad_;
    // Maps a name and layer to an index into the sensor's electrodes, an index because that vector
    // grows. Only pads are entered, and the keys keep their names when Read adds _B to a bottom
    // electrode.
    std::map<std::pair<std::string, sensor::CopperLayer>, std::size_t> electrodeOf_;
    // Shared by pads and drawn islands, so no generated number is given out twice.
    int unnamed_ = 0;
    std::size_t points_ = 0;
};

} // namespace

// With onlyPad null, every pad and drawing is read; otherwise only the pads of that number.
Result<sensor::Sensor> ParseKicadFootprint(
    std::string_view text, const std::string& name, const std::string* onlyPad)
{
    const auto root = ParseSexpr(text, name);
    if (!root)
        return root.Error();
    sensor::Sensor sensor;
    try {
        Footprint(name, sensor, onlyPad).Read(*root);
    } catch (const Refusal& refusal) {
        return Problem { refusal.message };
    }
    // Covers what no single item can show; such a fault is reported with the name but without a
    // line.
    if (const sensor::SensorFault fault = sensor::CheckSensor(sensor); !fault.reason.empty())
        return Problem { name + ": " + fault.reason + "." };
    return sensor;
}

// The path serves as the name, so messages start with it.
Result<sensor::Sensor> ImportKicadFootprint(
    const std::filesystem::path& path, const std::string* onlyPad)
{
    const auto text = ReadBoundedFile(path, LargestFileMiB);
    if (!text)
        return text.Error();
    return ParseKicadFootprint(*text, path.string(), onlyPad);
}

} // namespace quorvane::interop
