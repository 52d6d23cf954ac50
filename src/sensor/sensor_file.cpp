/*
 * Turns a sensor's TOML text into a Sensor, or into a Problem naming the source and the line.
 * ReadSensorFile loads the bytes and ParseSensor parses them; ReadSensor then settles the
 * parameters first, because numbers read later may be expressions of them. A TableReader pairs a
 * table with those parameters and with the name it goes by in messages, and the Read functions
 * build the sensor's parts through it. The first fault ends the reading with a thrown FileFault,
 * which ParseSensor catches. CheckSensor judges the finished sensor last.
 */
#include "sensor/sensor_file.h"

#include "sensor/expression.h"
#include "sensor/lengths.h"
#include "sensor/sensor_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <toml++/toml.h>

namespace quorvane::sensor {

namespace {

// A fault in the file: its line and the reason. Thrown inside the reader
// only, and turned into the Problem at its edge.
struct FileFault {
    int line;
    std::string reason;
};

int LineOf(const toml::node& node)
{
    return static_cast<int>(node.source().begin.line);
}

// Never returns, so code after a failed test can use the value it has just checked, and a function
// may end in this call without returning anything.
[[noreturn]] void Fail(const toml::node& node, std::string reason)
{
    throw FileFault { LineOf(node), std::move(reason) };
}

// Text of the file (a value, or the TOML reader's description of what it
// saw) with its control characters written as escapes, so that a message
// stays one line.
std::string OneLine(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        // Compared as an unsigned byte: the bytes of a UTF-8 character are 0x80 and up, negative
        // where char is signed, and would otherwise pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            // Room for the backslash, the x, two digits and the closing zero: byte 0x1b is shown
            // as \x1b.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else
            shown += c;
    }
    return shown;
}

// A value of the file in a message, cut to a readable length.
std::string Quoted(std::string_view text)
{
    constexpr std::size_t Longest = 40;
    // The cut counts bytes of the file's text before escaping, so escapes can make the shown text
    // longer than 40.
    return "\"" + OneLine(text.substr(0, Longest)) + (text.size() > Longest ? "...\"" : "\"");
}

// Bounds that keep a hostile file's outlines to what memory and time allow;
// a real sensor stays far below them.
constexpr int MostHatchLines = 10000;
constexpr std::size_t MostOutlinePoints = 4'000'000;

// `where` names the value in messages: "electrode BTN: shape 1: disc".
class TableReader {
public:
    // Refers to the table and the parameters without copying them, so both must outlive the
    // reader: ParseSensor holds the root table and ReadSensor the parameters until the sensor is
    // built. Only the name is the reader's own.
    TableReader(const toml::table& table, std::string where, const ParameterValues& parameters)
        : table_(table)
        , where_(std::move(where))
        , parameters_(parameters)
    { }

    // A table inside this one, reading the same parameters.
    TableReader Inner(const toml::table& table, std::string where) const
    {
        return TableReader(table, std::move(where), parameters_);
    }
    const ParameterValues& Parameters() const { return parameters_; }

    // Faults the first key that is not listed. Without this call a misspelt optional key, say
    // "hover" for "hover_mm", would go unnoticed and leave the default in force, so every new key
    // must also be added to its table's list.
    void OnlyKeys(std::initializer_list<std::string_view> known) const
    {
        for (const auto& [key, value] : table_) {
            if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
                std::string list;
                for (const std::string_view name : known)
                    list += (list.empty() ? "" : ", ") + std::string(name);
                Fail(
                    value, Where() + "unknown key " + Quoted(key.str()) + " (known: " + list + ")");
            }
        }
    }

    const toml::node* Find(std::string_view key) const { return table_.get(key); }

    // A missing key has no node to point to, so the message gives the line of the table that lacks
    // it.
    const toml::node& Need(std::string_view key) const
    {
        const toml::node* node = table_.get(key);
        if (!node)
            Fail(table_, Where() + "the key " + Quoted(key) + " is missing");
        return *node;
    }

    // A number, or an expression of the parameters in quotes.
    double Number(const toml::node& node, std::string_view key) const
    {
        // Quoted text is taken as an expression, and its fault is reported with the text itself,
        // since the evaluator's message alone would not say which value it judged.
        if (const auto text = node.value<std::string>(); node.is_string() && text) {
            const Result<double> value = EvaluateExpression(*text, parameters_);
            if (!value)
                Fail(node,
                    Where() + Quoted(key) + " " + Quoted(*text) + ": " + value.Error().message);
            return *value;
        }
        // value<double> takes whole numbers as well, so 2 serves as 2.0. TOML's inf and nan also
        // pass here: judging the range is left to the callers.
        const auto value = node.value<double>();
        if (!node.is_number() || !value)
            Fail(node, Where() + Quoted(key) + " must be a number or an expression in quotes");
        return *value;
    }

    double Length(std::string_view key) const { return LengthOf(Need(key), key); }
    // The fallback is returned without a check; only a value from the file meets the length
    // limits.
    double LengthOr(std::string_view key, double fallback) const
    {
        const toml::node* node = Find(key);
        return node ? LengthOf(*node, key) : fallback;
    }
    // The limits are applied to the evaluated number, so an expression is held to the same range
    // as a number written out.
    double LengthOf(const toml::node& node, std::string_view key) const
    {
        const double mm = Number(node, key);
        if (const std::string problem = LengthProblem(Quoted(key).c_str(), mm); !problem.empty())
            Fail(node, Where() + problem);
        return mm;
    }

    Point PointAt(const toml::node& node, std::string_view key) const
    {
        const toml::array* pair = node.as_array();
        // Strings count as numeric because a coordinate may be an expression. The shape of the
        // pair is settled first, so that a list of three or a nested list is described as a bad
        // point and not as a bad number.
        const auto numeric = [](const toml::node& n) { return n.is_number() || n.is_string(); };
        if (!pair || pair->size() != 2 || !numeric((*pair)[0]) || !numeric((*pair)[1]))
            Fail(node, Where() + Quoted(key) + " must be a point [x, y] in mm");
        const Point p { Number((*pair)[0], key), Number((*pair)[1], key) };
        // x and y are judged separately, so the limit is a square about the origin, not a circle.
        for (const double c : { p.x, p.y })
            if (const std::string problem = CoordinateProblem(c); !problem.empty())
                Fail(node, Where() + Quoted(key) + " " + problem);
        return p;
    }
    Point PointOf(std::string_view key) const { return PointAt(Need(key), key); }

    std::vector<Point> Points(std::string_view key, std::size_t fewest) const
    {
        return PointsAt(Need(key), key, fewest);
    }
    // Takes a node beside the key because a polygon's holes are items of a list without keys of
    // their own; the key then serves the messages only.
    std::vector<Point> PointsAt(
        const toml::node& node, std::string_view key, std::size_t fewest) const
    {
        const toml::array* list = node.as_array();
        if (!list || list->size() < fewest)
            Fail(node,
                Where() + Quoted(key) + " must be a list of at least " + std::to_string(fewest)
                    + " points [x, y]");
        std::vector<Point> points;
        for (const toml::node& item : *list)
            points.push_back(PointAt(item, key));
        return points;
    }

    // An empty text passes. Callers that need more test for it themselves, as ValidName does for
    // names and ReadCopperSource for file paths.
    std::string Text(std::string_view key) const
    {
        const toml::node& node = Need(key);
        const auto text = node.value<std::string>();
        if (!node.is_string() || !text)
            Fail(node, Where() + Quoted(key) + " must be a text in quotes");
        return *text;
    }

    const toml::table& Table() const { return table_; }
    // Empty for the top table, whose messages then begin with the key itself.
    std::string Where() const { return where_.empty() ? "" : where_ + ": "; }
    const std::string& Name() const { return where_; }

private:
    const toml::table& table_;
    std::string where_;
    const ParameterValues& parameters_;
};

// The outer outline first, then the holes. These are pointers into the polygon, which must stay
// alive and unchanged while they are used.
std::vector<const Polygon*> OutlinesOf(const PolygonShape& polygon)
{
    std::vector<const Polygon*> outlines { &polygon.points };
    for (const Polygon& hole : polygon.holes)
        outlines.push_back(&hole);
    return outlines;
}

const toml::table& AsTable(const toml::node& node, const std::string& what)
{
    const toml::table* table = node.as_table();
    if (!table)
        Fail(node, what + " must be a table { ... }");
    return *table;
}

DielectricLayer ReadLayer(const TableReader& outer, const toml::node& node, const std::string& what)
{
    const TableReader layer = outer.Inner(AsTable(node, what), what);
    layer.OnlyKeys({ "thickness_mm", "er" });
    const double thickness = layer.Length("thickness_mm");
    const double er = layer.Number(layer.Need("er"), "er");
    // A permittivity has no unit and so does not go through the length limits. The isfinite test
    // is needed because a NaN would pass both comparisons.
    if (!std::isfinite(er) || er < 1.0 || er > 1e4)
        Fail(layer.Need("er"),
            layer.Where() + "\"er\" must be a relative permittivity of 1 to 10000, not "
                + ShownNumber(er));
    return { thickness, er };
}

// A shape is a table with a single key, the shape's name, whose value is the table of its
// measures, as in { disc = { centre = [0, 0], diameter = 8 } }. Each branch refuses unknown keys
// before it reads, then checks what the single values cannot show, such as a ring's width or a
// rect's sides.
Shape ReadShape(const TableReader& electrode, const toml::node& node, const std::string& what)
{
    const toml::table& outer = AsTable(node, what);
    if (outer.size() != 1)
        Fail(node,
            what + " must name one shape: { rect = {...} }, disc, ring, polygon, trace or hatch");
    const auto entry = *outer.begin(); // a pair of references, by value
    const std::string name(entry.first.str());
    const toml::node& body = entry.second;
    const TableReader shape
        = electrode.Inner(AsTable(body, what + ": " + name), what + ": " + name);
    if (name == "rect") {
        shape.OnlyKeys({ "from", "to" });
        RectShape rect { shape.PointOf("from"), shape.PointOf("to") };
        // The corners may be given in either order and are kept as written; only the sides'
        // lengths are judged. Corners (5, 3) and (1, 1) give sides of 4 and 2 mm.
        for (const double side :
            { std::abs(rect.to.x - rect.from.x), std::abs(rect.to.y - rect.from.y) })
            if (const std::string problem = LengthProblem("each side", side); !problem.empty())
                Fail(body, shape.Where() + problem);
        return rect;
    }
    if (name == "disc") {
        shape.OnlyKeys({ "centre", "diameter" });
        return DiscShape { shape.PointOf("centre"), shape.Length("diameter") };
    }
    if (name == "ring") {
        shape.OnlyKeys({ "centre", "inner_diameter", "outer_diameter" });
        RingShape ring { shape.PointOf("centre"), shape.Length("inner_diameter"),
            shape.Length("outer_diameter") };
        // Two valid diameters can still leave no ring between them. Outer 10 and inner 8 mm give a
        // width of 1 mm; an inner diameter as large as the outer gives 0 and is refused.
        if (const std::string problem = LengthProblem("the ring's width (outer less inner, halved)",
                (ring.outerDiameter - ring.innerDiameter) / 2.0);
            !problem.empty())
            Fail(body, shape.Where() + problem);
        return ring;
    }
    if (name == "polygon") {
        shape.OnlyKeys({ "points", "holes" });
        PolygonShape polygon { shape.Points("points", 3), {} };
        if (const toml::node* holes = shape.Find("holes")) {
            const toml::array* list = holes->as_array();
            if (!list)
                Fail(*holes, shape.Where() + "\"holes\" must be a list of outlines [[x, y], ...]");
            for (const toml::node& hole : *list)
                polygon.holes.push_back(shape.PointsAt(hole, "holes", 3));
        }
        // The holes are held to the same tests as the outer outline.
        for (const Polygon* outline : OutlinesOf(polygon)) {
            if (SelfIntersects(*outline))
                Fail(body, shape.Where() + "an outline crosses itself or repeats a point");
            // SignedArea is twice the area, so this is the side of a square of equal area, judged
            // as a length: an outline of 2 x 8 mm has a SignedArea of 32 and counts as 4 mm. The
            // absolute value lets outlines run either way round. Only whether there is a problem
            // matters here, hence the empty name.
            if (!LengthProblem("", std::sqrt(std::abs(SignedArea(*outline)) / 2.0)).empty())
                Fail(body, shape.Where() + "an outline's area is too small or too large");
        }
        return polygon;
    }
    if (name == "trace") {
        shape.OnlyKeys({ "points", "width" });
        return TraceShape { shape.Points("points", 1), shape.Length("width") };
    }
    if (name == "hatch") {
        shape.OnlyKeys({ "from", "to", "line", "spacing", "angle" });
        // The last value is the angle in degrees that holds when the file gives none.
        HatchShape hatch { shape.PointOf("from"), shape.PointOf("to"), shape.Length("line"),
            shape.Length("spacing"), 45.0 };
        if (const toml::node* angle = shape.Find("angle"))
            hatch.angle = shape.Number(*angle, "angle");
        if (!std::isfinite(hatch.angle))
            Fail(body, shape.Where() + "\"angle\" must be a finite number of degrees");
        if (hatch.line >= hatch.spacing)
            Fail(body,
                shape.Where() + "\"line\" must be narrower than \"spacing\" ("
                    + ShownNumber(hatch.line) + " and " + ShownNumber(hatch.spacing)
                    + " mm), or the hatch is a solid rect");
        // Lines at any angle span at most the box's diagonal, so diagonal / spacing bounds their
        // number. A box of 300 x 400 mm with a spacing of 0.04 mm gives 500 / 0.04 = 12500 and is
        // refused.
        const double diagonal = std::hypot(hatch.to.x - hatch.from.x, hatch.to.y - hatch.from.y);
        if (diagonal / hatch.spacing > MostHatchLines)
            Fail(body,
                shape.Where() + "more than " + std::to_string(MostHatchLines)
                    + " hatch lines: the spacing is too fine for the box");
        return hatch;
    }
    Fail(body,
        what + ": unknown shape " + Quoted(name)
            + " (known: rect, disc, ring, polygon, trace, hatch)");
}

// With `required`, a missing key and an empty list are both faults; without it, both simply give
// no shapes. A value that is not a list is refused either way.
std::vector<Shape> ReadShapes(const TableReader& electrode, std::string_view key, bool required)
{
    std::vector<Shape> shapes;
    const toml::node* node = required ? &electrode.Need(key) : electrode.Find(key);
    if (!node)
        return shapes;
    const toml::array* list = node->as_array();
    if (!list || (required && list->empty()))
        Fail(*node, electrode.Where() + Quoted(key) + " must be a list of shapes [ { ... }, ... ]");
    int index = 0;
    // Numbered from 1 in messages, as in "electrode BTN: shapes 2: ring".
    for (const toml::node& item : *list)
        shapes.push_back(ReadShape(
            electrode, item, electrode.Where() + std::string(key) + " " + std::to_string(++index)));
    return shapes;
}

Role ReadRole(const TableReader& electrode)
{
    // Looked up before Text is called, so that the message for a missing role can list the
    // choices, which Need's would not.
    const toml::node* node = electrode.Find("role");
    if (!node)
        Fail(electrode.Table(),
            electrode.Where() + "the key \"role\" is missing (sense, drive, ground or floating)");
    const std::string text = electrode.Text("role");
    // Compared with RoleName's own words, so the file and the program's output cannot drift apart.
    // A new role must join this list to be readable.
    for (const Role role : { Role::Sense, Role::Drive, Role::Ground, Role::Floating })
        if (text == RoleName(role))
            return role;
    Fail(*node,
        electrode.Where() + "\"role\" must be sense, drive, ground or floating, not "
            + Quoted(text));
}

CopperLayer ReadCopperLayer(const TableReader& electrode)
{
    // The layer may be left out, unlike the role, and is then the top one.
    const toml::node* node = electrode.Find("layer");
    if (!node)
        return CopperLayer::Top;
    const std::string text = electrode.Text("layer");
    for (const CopperLayer layer : { CopperLayer::Top, CopperLayer::Bottom })
        if (text == LayerName(layer))
            return layer;
    Fail(*node, electrode.Where() + "\"layer\" must be top or bottom, not " + Quoted(text));
}

bool ValidName(std::string_view name)
{
    return !name.empty() && name.size() <= 64
        && std::all_of(name.begin(), name.end(), [](unsigned char c) {
               // Ranges spelt out accept ASCII alone whatever the locale, which isalnum does not
               // promise.
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                   || c == '_' || c == '-' || c == '.';
           });
}

// How `from` files are found and read.
struct CopperFiles {
    // May hold no function; ReadCopper tests it before calling. Both members are references to
    // ParseSensor's arguments and are good only while it runs.
    const CopperImporter& importer;
    const std::filesystem::path& folder;
};

struct FormatKey {
    CopperSource::Format format;
    std::string_view key; // the file's key, which is also the format's name
    std::string_view pick; // the key that picks the copper in the file
};
// ReadCopperSource finds the format by looking for these keys, so a new format needs a row here.
// The messages there spell out the four keys themselves and must be kept in step.
constexpr FormatKey FormatKeys[] = {
    { CopperSource::Format::Gerber, "gerber", "at" },
    { CopperSource::Format::Dxf, "dxf", "layer" },
    { CopperSource::Format::Svg, "svg", "id" },
    { CopperSource::Format::Kicad, "kicad", "pad" },
};

CopperSource ReadCopperSource(const toml::node& node, const TableReader& electrode)
{
    const TableReader from
        = electrode.Inner(AsTable(node, electrode.Where() + "from"), electrode.Where() + "from");
    const FormatKey* format = nullptr;
    // Goes on after a match, so that a second file key is met and refused and the table's order
    // never decides between two.
    for (const FormatKey& candidate : FormatKeys)
        if (from.Find(candidate.key)) {
            if (format)
                Fail(node, from.Where() + "one file, gerber, dxf, svg or kicad, not two");
            format = &candidate;
        }
    if (!format)
        Fail(node, from.Where() + "the file is missing: gerber, dxf, svg or kicad = \"FILE\"");
    // Units are a known key for DXF alone. The other formats refuse it here, so the later look for
    // "units" can only find it on a DXF source.
    if (format->format == CopperSource::Format::Dxf)
        from.OnlyKeys({ format->key, format->pick, "units" });
    else
        from.OnlyKeys({ format->key, format->pick });
    CopperSource source;
    source.format = format->format;
    source.path = from.Text(format->key);
    if (source.path.empty())
        Fail(*from.Find(format->key), from.Where() + Quoted(format->key) + " must name a file");
    // A Gerber's copper is picked by a point on it, the other formats' by a text: layer, id or
    // pad.
    if (format->format == CopperSource::Format::Gerber)
        source.at = from.PointOf("at");
    else
        source.pick = from.Text(format->pick);
    if (from.Find("units"))
        source.units = from.Text("units");
    return source;
}

// The electrode's shapes, and the copper of its `from` file when it has one.
void ReadCopper(const TableReader& electrode, const CopperFiles& files, Electrode& read)
{
    // Shapes must be listed only when there is no `from`. When both are given, the imported copper
    // is added to the listed shapes, and imported cut-outs to those of `subtract`.
    const toml::node* fromNode = electrode.Find("from");
    read.shapes = ReadShapes(electrode, "shapes", fromNode == nullptr);
    read.cutOuts = ReadShapes(electrode, "subtract", false);
    if (!fromNode)
        return;
    CopperSource source = ReadCopperSource(*fromNode, electrode);
    // Tested only once a `from` is met, so a sensor whose copper is all written out can be read
    // without an importer.
    if (!files.importer)
        Fail(*fromNode, electrode.Where() + "copper from a PCB file cannot be read here");
    // The importer gets the path joined to the sensor file's folder, while `source`, which the
    // electrode keeps, holds it as written. Joining leaves an absolute path as it is.
    CopperSource found = source;
    found.path = (files.folder / source.path).string();
    // Uses read.layer, so the electrode's layer must be read before its copper, as ReadElectrodes
    // does.
    const Result<ImportedCopper> copper = files.importer(found, read.layer);
    if (!copper)
        Fail(*fromNode, electrode.Where() + "from: " + OneLine(copper.Error().message));
    read.shapes.insert(read.shapes.end(), copper->shapes.begin(), copper->shapes.end());
    read.cutOuts.insert(read.cutOuts.end(), copper->cutOuts.begin(), copper->cutOuts.end());
    read.from = std::move(source);
}

void ReadElectrodes(
    const TableReader& top, const toml::node& node, const CopperFiles& files, Sensor& sensor)
{
    const toml::array* list = node.as_array();
    if (!list || !list->is_array_of_tables())
        Fail(node, "\"electrode\" must be written as [[electrode]] tables");
    int index = 0;
    for (const toml::node& item : *list) {
        ++index;
        // is_array_of_tables has made sure that each item is a table, so as_table cannot give null
        // here.
        const toml::table& table = *item.as_table();
        // Until the name has proved valid, messages go by the electrode's place in the list,
        // counted from 1; a second reader over the same table then goes by the name.
        const TableReader unnamed = top.Inner(table, "electrode " + std::to_string(index));
        unnamed.OnlyKeys({ "name", "role", "layer", "shapes", "subtract", "repeat", "from" });
        const std::string name = unnamed.Text("name");
        if (!ValidName(name))
            Fail(unnamed.Need("name"),
                unnamed.Where() + "the name " + Quoted(name)
                    + " must be 1 to 64 letters, digits, '_', '-' or '.' (it names a SPICE node)");
        const TableReader electrode = top.Inner(table, "electrode " + name);
        Electrode read;
        read.name = name;
        read.role = ReadRole(electrode);
        read.layer = ReadCopperLayer(electrode);
        read.sourceLine = LineOf(table);
        ReadCopper(electrode, files, read);
        const toml::node* repeat = electrode.Find("repeat");
        if (!repeat) {
            sensor.electrodes.push_back(std::move(read));
            continue;
        }
        const TableReader copies = electrode.Inner(
            AsTable(*repeat, electrode.Where() + "repeat"), electrode.Where() + "repeat");
        copies.OnlyKeys({ "count", "step" });
        const toml::node& countNode = copies.Need("count");
        const auto count = countNode.value<std::int64_t>();
        // is_integer holds the file to a whole number as written: 3.0 is refused, and so is an
        // expression in quotes.
        if (!countNode.is_integer() || !count || *count < 1 || *count > 1000)
            Fail(countNode, copies.Where() + "\"count\" must be a whole number from 1 to 1000");
        const Point step = copies.PointOf("step");
        // The first copy stays in place and still gets a number. Name "K" with count 3 and step
        // [5, 0] gives K1 unmoved, K2 moved by 5 mm and K3 by 10 mm, and a count of 1 gives K1,
        // not K.
        for (std::int64_t k = 0; k < *count; ++k) {
            // Copied with its source line and `from`, so a fault in any copy points to the one
            // table in the file, and imported copper is read once however many copies there are.
            Electrode copy = read;
            copy.name = name + std::to_string(k + 1);
            const Point offset { step.x * static_cast<double>(k), step.y * static_cast<double>(k) };
            for (Shape& shape : copy.shapes)
                shape = Shifted(shape, offset);
            for (Shape& shape : copy.cutOuts)
                shape = Shifted(shape, offset);
            sensor.electrodes.push_back(std::move(copy));
        }
    }
}

Finger ReadFinger(const TableReader& top, const toml::node& node)
{
    const TableReader finger = top.Inner(AsTable(node, "finger"), "finger");
    finger.OnlyKeys({ "diameter_mm", "at", "model", "hover_mm" });
    Finger read;
    read.sourceLine = LineOf(node);
    read.diameterMm = finger.Length("diameter_mm");
    read.at = finger.PointOf("at");
    // Without this key the finger keeps FingerModel's default.
    if (finger.Find("model")) {
        const ParsedFingerModel model = ParseFingerModel(finger.Text("model"));
        if (!model.problem.empty())
            Fail(*finger.Find("model"), finger.Where() + model.problem);
        read.model = model.model;
    }
    if (const toml::node* hover = finger.Find("hover_mm")) {
        read.hoverMm = finger.Number(*hover, "hover_mm");
        // Zero, a finger resting on the cover, is valid although it is below the shortest length,
        // so only other values go through the length limits, where a negative hover is refused.
        if (read.hoverMm != 0.0)
            read.hoverMm = finger.LengthOf(*hover, "hover_mm");
    }
    return read;
}

// Records where the layout is and how to take it, without opening the .pat. The path stays as
// written until ReadSensorFile joins it to the folder.
PatternLayout ReadLayout(const TableReader& top, const toml::node& node)
{
    const TableReader layout = top.Inner(AsTable(node, "layout"), "layout");
    layout.OnlyKeys({ "pat", "pitch_mm", "channels" });
    PatternLayout read { layout.Text("pat"), layout.Length("pitch_mm"), false };
    if (const toml::node* channels = layout.Find("channels")) {
        if (!channels->is_boolean())
            Fail(*channels, "layout: \"channels\" must be true or false");
        read.channels = *channels->value<bool>();
    }
    return read;
}

// The [parameters] table's values, with the overrides (a sweep's values)
// in place of those they name.
ParameterValues ReadParameters(const toml::table& root, const ParameterValues& overrides)
{
    ParameterValues values;
    const toml::node* node = root.get("parameters");
    const toml::table* table = node ? node->as_table() : nullptr;
    if (node && !table)
        Fail(*node, "\"parameters\" must be a table of names and numbers: [parameters]");
    if (table)
        for (const auto& [key, value] : *table) {
            const std::string name(key.str());
            if (!IsParameterName(name))
                Fail(value,
                    "parameters: the name " + Quoted(name)
                        + " must be a letter or '_' then letters, digits or '_' (up to 64)");
            // Numbers only: a parameter cannot be an expression of other parameters, so their
            // order in the table does not matter. Infinity and NaN are refused here, before any
            // expression could use them.
            const auto number = value.value<double>();
            if (!value.is_number() || !number || !std::isfinite(*number))
                Fail(value, "parameters: " + Quoted(name) + " must be a number");
            values.emplace(name, *number);
        }
    // An override replaces a value the file gives and never adds one, so a misspelt name in a
    // sweep is refused instead of changing nothing. The message points to the [parameters] table
    // or, without one, to the root.
    for (const auto& [name, value] : overrides) {
        const auto found = values.find(name);
        if (found == values.end())
            Fail(node ? *node : static_cast<const toml::node&>(root),
                "no parameter " + Quoted(name) + " to give a value to"
                    + (values.empty() ? std::string(": the file has no [parameters]")
                                      : std::string(" (the file's: ") +
                                [&] {
                                    std::string list;
                                    for (const auto& [known, v] : values)
                                        list += (list.empty() ? "" : ", ") + known;
                                    return list;
                                }()
                                + ")"));
        found->second = value;
    }
    return values;
}

Sensor ReadSensor(
    const toml::table& root, const ParameterValues& overrides, const CopperFiles& files)
{
    const ParameterValues parameters = ReadParameters(root, overrides);
    const TableReader top(root, "", parameters);
    top.OnlyKeys(
        { "margin_mm", "substrate", "cover", "electrode", "finger", "layout", "parameters" });
    Sensor sensor;
    // Kept with the overrides in place, so the sensor tells which values it was built with.
    sensor.parameters = parameters;
    sensor.marginMm = top.LengthOr("margin_mm", sensor.marginMm);
    if (const toml::node* substrate = top.Find("substrate"))
        sensor.substrate = ReadLayer(top, *substrate, "substrate");
    if (const toml::node* cover = top.Find("cover")) {
        // A cover in the file replaces the default one and does not add to it. It may be a list of
        // layers or a single table for one layer.
        sensor.cover.clear();
        if (const toml::array* layers = cover->as_array()) {
            int index = 0;
            for (const toml::node& layer : *layers)
                sensor.cover.push_back(ReadLayer(top, layer, "cover " + std::to_string(++index)));
            if (layers->empty())
                Fail(*cover, "\"cover\" must list at least one layer");
        } else {
            sensor.cover.push_back(ReadLayer(top, *cover, "cover"));
        }
    }
    const toml::node* electrodes = top.Find("electrode");
    const toml::node* layout = top.Find("layout");
    if (electrodes && layout)
        Fail(*layout, "a sensor takes either [[electrode]] tables or a \"layout\", not both");
    if (!electrodes && !layout)
        Fail(root, "the sensor has no [[electrode]] table and no \"layout\"");
    if (electrodes) {
        ReadElectrodes(top, *electrodes, files, sensor);
        // Counted after the repeats are expanded: 1000 copies of a shape of 5000 points make
        // 5,000,000 and are refused, though one copy is far below the limit. This must come before
        // CheckSensor, which cuts every outline into pieces.
        std::size_t points = 0;
        for (const Electrode& electrode : sensor.electrodes)
            for (const auto* shapes : { &electrode.shapes, &electrode.cutOuts })
                for (const Shape& shape : *shapes)
                    points += OutlinePointEstimate(shape);
        if (points > MostOutlinePoints)
            Fail(*electrodes,
                "the electrodes' outlines would have more than " + std::to_string(MostOutlinePoints)
                    + " points: too many shapes or repeats for one sensor");
    } else
        sensor.layout = ReadLayout(top, *layout);
    if (const toml::node* finger = top.Find("finger"))
        sensor.finger = ReadFinger(top, *finger);
    return sensor;
}

Problem FaultProblem(std::string_view source, int line, const std::string& reason)
{
    std::string message = std::string(source) + ":" + std::to_string(line) + ": " + reason;
    if (!message.empty() && message.back() != '.')
        message += '.';
    return Problem { std::move(message) };
}

} // namespace

Result<Sensor> ParseSensor(std::string_view text, std::string_view source,
    const SensorReading& reading, const std::filesystem::path& folder)
{
    try {
        const toml::table root = toml::parse(text, source);
        Sensor sensor
            = ReadSensor(root, reading.overrides, CopperFiles { reading.importer, folder });
        // CheckSensor works on the finished sensor, without TOML nodes, so it returns its fault
        // with the line kept in sourceLine and does not throw.
        if (const SensorFault fault = CheckSensor(sensor); !fault.reason.empty())
            return FaultProblem(source, fault.line, fault.reason);
        return sensor;
    } catch (const toml::parse_error& error) {
        // The parser's description can quote characters of the file, hence OneLine. Exceptions
        // other than these two kinds are left to the caller.
        return FaultProblem(
            source, static_cast<int>(error.source().begin.line), OneLine(error.description()));
    } catch (const FileFault& fault) {
        return FaultProblem(source, fault.line, fault.reason);
    }
}

Result<Sensor> ReadSensorFile(const std::filesystem::path& path, const SensorReading& reading)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Problem { path.string() + ": the file cannot be read." };
    // One byte more than the limit is asked for, so a file that is too large shows itself by
    // filling it, without its size being asked beforehand.
    constexpr std::size_t Largest = 64u << 20;
    std::string text(Largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's eof and fail bits, which is the usual case
    // here; only bad means that reading itself went wrong.
    if (in.bad())
        return Problem { path.string() + ": the file cannot be read." };
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > Largest)
        return Problem { path.string() + ": larger than 64 MiB, too large for a sensor file." };
    Result<Sensor> sensor = ParseSensor(text, path.string(), reading, path.parent_path());
    // Joined here and not in ParseSensor, which keeps the path as written. WithLayoutElectrodes
    // opens this path as it stands, so the folder must be in it by then.
    if (sensor && sensor->layout)
        sensor->layout->path = (path.parent_path() / sensor->layout->path).string();
    return sensor;
}

} // namespace quorvane::sensor
