// Reading a scan's JSON Lines back: every field checked for its type and
// range, the header's positions against its area, and each row against the
// header (in its shard, once, at the cell its index names), so that a
// damaged or foreign file is refused with the line and the field at fault
// rather than drawn wrongly.

#include "study/scan_json.h"

#include <istream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Thrown by the helpers below, which know the field but not the line: ReadScanRows adds the line
// number and ReadRowLine turns it into a std::runtime_error. It does not derive from
// std::exception, so a catch has to name it.
struct BadField {
    std::string message;
};

// The reference points into object, which must outlive it. On a value that is not an object find
// gives end(), so callers that skip their own check, as for "error" and "mesh", get "is missing"
// and not an exception from the library.
const Json& Field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw BadField { std::string("\"") + key + "\" is missing" };
    return *it;
}

// Always finite: the parser refuses a number beyond a double's range.
double Number(const Json& value, const std::string& what)
{
    // Whole numbers pass too: a double that was written as 3 reads back as 3.0.
    if (!value.is_number())
        throw BadField { what + " must be a number" };
    return value.get<double>();
}

// Non-negative whole numbers are parsed as unsigned 64-bit values: compared
// as such, since one beyond the signed range would wrap to a negative value.
bool InRange(const Json& value, int low, int high)
{
    // Read as signed, 18446744073709551615 would become -1 and pass for a stamp offset. A negative
    // high admits no unsigned value, and a low of 0 or less needs no test.
    if (value.is_number_unsigned())
        return high >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
            && (low <= 0 || value.get<std::uint64_t>() >= static_cast<std::uint64_t>(low));
    // What is left is a negative number, which the parser keeps as a signed 64-bit value.
    const std::int64_t number = value.get<std::int64_t>();
    return number >= low && number <= high;
}

int Integer(const Json& value, const std::string& what, int low, int high)
{
    // The type is tested first because InRange expects an integer; 3.0 is a floating-point number
    // to the parser and is refused. Both limits are ints, so the get<int> below cannot lose
    // anything.
    if (!value.is_number_integer() || !InRange(value, low, high))
        throw BadField { what + " must be a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) };
    return value.get<int>();
}

double NumberField(const Json& object, const char* key)
{
    return Number(Field(object, key), std::string("\"") + key + "\"");
}

int IntegerField(const Json& object, const char* key, int low, int high)
{
    return Integer(Field(object, key), std::string("\"") + key + "\"", low, high);
}

std::optional<double> OptionalNumberField(const Json& object, const char* key)
{
    // null means that there is no value, but the key itself has to be there.
    const Json& value = Field(object, key);
    if (value.is_null())
        return std::nullopt;
    return Number(value, std::string("\"") + key + "\"");
}

// A size of 0 accepts an array of any length; with another size the callers may index up to it
// without a check of their own.
const Json& ArrayField(const Json& object, const char* key, std::size_t size = 0)
{
    const Json& value = Field(object, key);
    if (!value.is_array() || (size != 0 && value.size() != size))
        throw BadField { std::string("\"") + key + "\" must be an array"
            + (size != 0 ? " of " + std::to_string(size) : std::string()) };
    return value;
}

// The limit for fields that need only fit an int; where a tighter rule exists, as for the area's
// corners, it is applied later.
constexpr int Big = std::numeric_limits<int>::max();

// The array must hold four elements, which both callers ensure through ArrayField: indexing a
// const array past its end is undefined. Whether the corners lie in the grid is left to
// AreaProblem.
CellRect CellsOf(const Json& array)
{
    return { Integer(array[0], "a corner", -Big, Big), Integer(array[1], "a corner", -Big, Big),
        Integer(array[2], "a corner", -Big, Big), Integer(array[3], "a corner", -Big, Big) };
}

// [a, b] as two numbers.
std::pair<double, double> NumberPair(const Json& object, const char* key)
{
    const Json& pair = ArrayField(object, key, 2);
    const std::string what = std::string("\"") + key + "\"";
    return { Number(pair[0], what), Number(pair[1], what) };
}

bool BoolField(const Json& object, const char* key)
{
    const Json& value = Field(object, key);
    if (!value.is_boolean())
        throw BadField { std::string("\"") + key + "\" must be true or false" };
    return value.get<bool>();
}

// Fills in what "capacitance" holds. The checksum and the version come from "setting", so the
// result is complete only after ReadHeaderSetting. "unit" is not looked at.
ScanFieldHeader ParseFieldHeader(const Json& json)
{
    if (!json.is_object())
        throw BadField { "\"capacitance\" must be an object" };
    ScanFieldHeader field;
    const Json& stackUp = Field(json, "stack_up");
    if (!stackUp.is_object())
        throw BadField { "\"stack_up\" must be an object" };
    StackUp& s = field.settings.setting.stackUp;
    s.pitchMm = NumberField(stackUp, "pitch_mm");
    std::tie(s.substrate.thicknessMm, s.substrate.relativePermittivity)
        = NumberPair(stackUp, "substrate");
    std::tie(s.cover.thicknessMm, s.cover.relativePermittivity) = NumberPair(stackUp, "cover");
    s.marginMm = NumberField(stackUp, "margin_mm");
    s.refinement = IntegerField(stackUp, "refine", MinRefinement, MaxRefinement);
    const Json& model = Field(json, "finger_model");
    if (!model.is_string())
        throw BadField { "\"finger_model\" must be a string" };
    // The parser of finger models reports trouble as text in problem, not by throwing, so it has
    // to be tested before the model is used.
    const ParsedFingerModel parsed = ParseFingerModel(model.get<std::string>());
    if (!parsed.problem.empty())
        throw BadField { "\"finger_model\": " + parsed.problem };
    field.settings.setting.fingerModel = parsed.model;
    // A null leaves fingerDisc empty, and HeaderSetting then counts the stamp's cells as the
    // finger.
    if (const auto round = OptionalNumberField(json, "finger_mm"))
        field.settings.setting.fingerDisc = FingerDisc { .diameterMm = *round, .centreMm = {} };
    field.settings.self = BoolField(json, "self");
    field.cm0 = NumberField(json, "cm_ff");
    field.cp = NumberField(json, "cp_ff");
    const Json& error = Field(json, "error");
    field.cm0Error = NumberField(error, "cm");
    field.cpError = NumberField(error, "cp");
    const Json& mesh = Field(json, "mesh");
    const Json& nodes = ArrayField(mesh, "nodes_per_axis", 3);
    for (std::size_t a = 0; a < 3; ++a)
        field.mesh.nodes[a] = Integer(nodes[a], "a mesh's nodes", 0, Big);
    field.mesh.smallestStepMm = NumberField(mesh, "smallest_step_mm");
    field.mesh.largestStepMm = NumberField(mesh, "largest_step_mm");
    return field;
}

// self comes from the header and decides whether each channel must have its self-capacitance keys.
// Without it they are not looked at, and RowJson would not write them again.
PositionCapacitance ParsePosition(const Json& json, std::size_t channelCount, bool self)
{
    if (!json.is_object())
        throw BadField { "\"capacitance\" must be an object" };
    PositionCapacitance c;
    std::tie(c.cm0, c.cm1) = NumberPair(json, "cm_ff");
    c.delta = NumberField(json, "delta_ff");
    const Json& error = Field(json, "error");
    std::tie(c.cm0Error, c.cm1Error) = NumberPair(error, "cm");
    c.deltaError = NumberField(error, "delta");
    const Json& channels = ArrayField(json, "channels");
    // Entries carry no name and belong to the header's channels by their place, so a different
    // count could not be matched up.
    if (channels.size() != channelCount)
        throw BadField { "\"capacitance\" must hold one entry per channel of the header" };
    for (const Json& entry : channels) {
        if (!entry.is_object())
            throw BadField { "each channel must be an object" };
        ChannelCapacitance channel;
        std::tie(channel.cm0, channel.cm1) = NumberPair(entry, "cm_ff");
        channel.delta = NumberField(entry, "delta_ff");
        channel.deltaError = NumberField(entry, "delta_error");
        if (self) {
            const auto [cp0, cp1] = NumberPair(entry, "cp_ff");
            channel.cp0 = cp0;
            channel.cp1 = cp1;
            channel.deltaCp = NumberField(entry, "delta_cp_ff");
            channel.deltaCpError = NumberField(entry, "delta_cp_error");
        }
        c.channels.push_back(channel);
    }
    // The range starts at 0, so the cast to an unsigned type keeps the value.
    c.nodes = static_cast<std::size_t>(IntegerField(json, "nodes", 0, Big));
    return c;
}

// The header's "setting" (from format 3 on): its checksum and version, and
// the rest the same as the header's other keys say.
void ReadHeaderSetting(const Json& json, ScanHeader& header)
{
    // Needs header.capacitance, file and stamp filled in already, since HeaderSetting builds its
    // record from them.
    ScanFieldHeader& field = header.capacitance.value();
    // Only a format below 3 may lack "setting"; from 3 on Field reports it missing. An older file
    // that does have one is checked like the rest.
    if (header.format < 3 && !json.contains("setting")) {
        field.version.clear(); // an older build's, not recorded
        return;
    }
    ResultSetting setting;
    try {
        setting = ReadSettingJson(Field(json, "setting"));
    } catch (const std::runtime_error& error) {
        // Field's own BadField is not a std::runtime_error and passes through with its message
        // unchanged.
        throw BadField { std::string("\"setting\": ") + error.what() };
    }
    // Both have to be stored before HeaderSetting is called, which copies them into told. They are
    // equal by construction then, as is the solver set below, so the comparison really tests the
    // file's name, the solve's setting and the finger's cell count.
    field.sha256 = setting.sha256;
    field.version = setting.version;
    // The header's own "solver" is the one a resume or a merge compares.
    ResultSetting told = HeaderSetting(header);
    told.solver = setting.solver;
    if (setting != told)
        throw BadField { "\"setting\" must say what the rest of the header says" };
}

// The order of the steps matters: the reason for absent point charges is read before the fields
// that depend on it, the area before its positions are counted, and the capacitance after the file
// and the stamp that its setting is compared with.
ScanHeader ParseHeader(const Json& json)
{
    ScanHeader header;
    // Rows files written before they had versions have neither.
    header.format = json.contains("format") ? IntegerField(json, "format", 1, Big) : 0;
    // Emptied first, so that a file without the key does not keep whatever value a new ScanHeader
    // starts with.
    header.solver.clear();
    if (json.contains("solver")) {
        const Json& solver = json["solver"];
        if (!solver.is_string() || solver.get<std::string>().empty())
            throw BadField { "\"solver\" must be a revision's name" };
        header.solver = solver.get<std::string>();
    }
    const Json& file = Field(json, "file");
    if (!file.is_string())
        throw BadField { "\"file\" must be a string" };
    header.file = file.get<std::string>();
    if (json.contains("point_charges_not_computed")) {
        const Json& why = json["point_charges_not_computed"];
        if (!why.is_string() || why.get<std::string>().empty())
            throw BadField { "\"point_charges_not_computed\" must say why" };
        header.pointChargesNotComputed = why.get<std::string>();
    }
    // The presence of a reason, not of the figures, decides: without one, "pass_result" and
    // "drive_coupling" are required, and with one they are not looked at here.
    const bool pointCharges = !header.pointChargesNotComputed;
    if (pointCharges) {
        header.passResult = NumberField(json, "pass_result");
        header.driveCoupling = NumberField(json, "drive_coupling");
    }
    for (const Json& cell : ArrayField(json, "stamp")) {
        if (!cell.is_array() || cell.size() != 2)
            throw BadField { "each cell of \"stamp\" must be [dc, dr]" };
        header.stamp.push_back({ Integer(cell[0], "a stamp offset", -Big, Big),
            Integer(cell[1], "a stamp offset", -Big, Big) });
    }
    for (const Json& channel : ArrayField(json, "channels")) {
        if (!channel.is_object())
            throw BadField { "each channel must be an object" };
        const Json& centroid = ArrayField(channel, "centroid", 2);
        header.channels.push_back({ IntegerField(channel, "cells", 1, GridCells),
            Number(centroid[0], "a centroid"), Number(centroid[1], "a centroid") });
        // The 0.0 is a placeholder that keeps this vector as long as channels, which HeaderJson
        // indexes with the same k.
        header.channelPassResults.push_back(
            pointCharges ? NumberField(channel, "pass_result") : 0.0);
    }
    header.positions = IntegerField(json, "positions", 0, Big);
    const Json& shard = ArrayField(json, "shard", 2);
    // The count is read first because it bounds the number: with n = 4, k may be 0 to 3.
    header.shard.n = Integer(shard[1], "the shard count", 1, Big);
    header.shard.k = Integer(shard[0], "the shard number", 0, header.shard.n - 1);
    header.area.step = IntegerField(json, "step", 1, Big);
    // A header with "line" is a line study and its "rect", if any, is not read; without "line" the
    // "rect" is required.
    if (json.contains("line")) {
        header.area.shape = ScanShape::Line;
        header.area.cells = CellsOf(ArrayField(json, "line", 4));
    } else {
        header.area.cells = CellsOf(ArrayField(json, "rect", 4));
    }
    // Must come before ScanPositions, which counts on a valid area. It also bounds the list:
    // corners that merely fit an int could ask for an enormous one.
    if (const auto problem = AreaProblem(header.area))
        throw BadField { "the scan area is wrong: " + *problem };
    // Counted afresh and not taken from the file: the whole grid with step 2 has 40 columns by 32
    // rows, so 1280 positions.
    const std::size_t positions = ScanPositions(header.area).size();
    if (static_cast<std::size_t>(header.positions) != positions)
        throw BadField { "\"positions\" must be " + std::to_string(positions)
            + ", the number of positions of this area" };
    const Json& layout = ArrayField(json, "layout", VisibleRows);
    for (int r = 0; r < VisibleRows; ++r) {
        const Json& row = layout[static_cast<std::size_t>(r)];
        if (!row.is_array() || row.size() != GridColumns)
            throw BadField { "each row of \"layout\" must hold 80 cells" };
        // A cell may hold any int, a negative one too; no check is made that it is a known kind.
        for (int c = 0; c < GridColumns; ++c)
            header.layout.At(c, r) = Integer(row[static_cast<std::size_t>(c)], "a layout cell",
                std::numeric_limits<int>::min(), Big);
    }
    // A scan must have at least one kind of figure, so a header that gives a reason for absent
    // point charges is refused when it has no "capacitance" either.
    if (json.contains("capacitance")) {
        header.capacitance = ParseFieldHeader(json["capacitance"]);
        ReadHeaderSetting(json, header);
    } else if (!pointCharges)
        throw BadField { "\"point_charges_not_computed\" is in a scan without field solves, "
                         "which would have no figures" };
    return header;
}

// The header a row is read against, with where each of its positions lies
// and the line of each position's row read so far.
struct ReadHeader {
    ScanHeader header;
    std::vector<ScanPosition> positions;
    std::vector<int> lineOfPosition; // 0 while no row holds it

    // Members are initialised in the order they are declared, so header has to stay first: the
    // positions are worked out from the member, because read has been moved from by then.
    explicit ReadHeader(ScanHeader read)
        : header(std::move(read))
        , positions(ScanPositions(header.area))
        , lineOfPosition(positions.size(), 0)
    { }
};

// A row's point-charge figures.
void ParsePointCharges(const Json& json, const ScanHeader& header, ScanRow& row)
{
    row.passResult = NumberField(json, "pass_result");
    row.rateOfChange = NumberField(json, "rate_of_change");
    row.sensitivity = NumberField(json, "sensitivity");
    const Json& channels = ArrayField(json, "channels");
    // The same rule as for "capacitance": a channel's entry is known only by its place in the
    // header's list.
    if (channels.size() != header.channels.size())
        throw BadField { "\"channels\" must hold one entry per channel of the header" };
    for (const Json& channel : channels) {
        if (!channel.is_object())
            throw BadField { "each channel must be an object" };
        // In a channel "pass_result" is a pair, passResult0 then passResult1, whereas the row's
        // own is a single number.
        const Json& shares = ArrayField(channel, "pass_result", 2);
        row.channels.push_back({ Number(shares[0], "a channel's pass result"),
            Number(shares[1], "a channel's pass result"), NumberField(channel, "rate_of_change") });
    }
}

// A row of a scan whose header says the point-charge figures were not
// computed: it holds none, and reads as RunPosition made it.
void ParseNoPointCharges(const Json& json, const ScanHeader& header, ScanRow& row)
{
    for (const char* key : { "pass_result", "rate_of_change", "sensitivity", "channels" })
        if (json.contains(key))
            throw BadField { std::string("\"") + key
                + "\" is in a row of a scan whose point-charge figures were not computed" };
    // RowJson tests this flag and leaves the keys out again. One default entry per channel keeps
    // row.channels as long as the header's list, as in a row with figures.
    row.pointCharges = false;
    row.passResult = 0.0;
    row.channels.assign(header.channels.size(), ChannelResponse {});
}

ScanRow ParseRow(const Json& json, const ReadHeader& read)
{
    const ScanHeader& header = read.header;
    ScanRow row;
    // The range check comes first because the index is used below to look into lineOfPosition and
    // positions, which both have header.positions elements.
    row.index = IntegerField(json, "index", 0, header.positions - 1);
    const std::string position = "position " + std::to_string(row.index);
    if (!header.shard.Holds(row.index))
        throw BadField { position + " is not in this shard" };
    // ReadScanRows enters a row's line once it has been accepted, so this catches a position that
    // appears twice and names the earlier line. In ReadRowLine the table is always fresh and the
    // test never fires.
    if (const int line = read.lineOfPosition[static_cast<std::size_t>(row.index)]; line != 0)
        throw BadField { position + " is on line " + std::to_string(line) + " already" };
    row.column = IntegerField(json, "column", 0, GridColumns - 1);
    row.row = IntegerField(json, "row", 0, VisibleRows - 1);
    // The cell follows from the index and the area; comparing the two catches a row that was
    // written for a different area or step.
    const ScanPosition& at = read.positions[static_cast<std::size_t>(row.index)];
    if (row.column != at.column || row.row != at.row)
        throw BadField { position + " lies at column " + std::to_string(at.column) + ", row "
            + std::to_string(at.row) + " of this scan" };
    // No more cells can be placed than the stamp has.
    row.placed = IntegerField(json, "placed", 0, static_cast<int>(header.stamp.size()));
    if (header.pointChargesNotComputed)
        ParseNoPointCharges(json, header, row);
    else
        ParsePointCharges(json, header, row);
    if (header.area.shape == ScanShape::Line)
        row.line = LinePlacement { NumberField(json, "along"),
            OptionalNumberField(json, "reported"), OptionalNumberField(json, "error") };
    // Checked both ways: a row without its solve and a row with an unexpected one are each
    // refused, so the rows agree with the header.
    if (header.capacitance.has_value() != json.contains("capacitance"))
        throw BadField { header.capacitance
                ? "\"capacitance\" is missing, the header's scan solves the field"
                : "\"capacitance\" is in a row of a scan without field solves" };
    if (header.capacitance)
        row.capacitance = ParsePosition(
            json["capacitance"], header.channels.size(), header.capacitance->settings.self);
    return row;
}

// The lines of a stream one at a time, each at most MaxLineBytes long, so
// that reading holds one line and never the whole file.
class LineReader {
public:
    explicit LineReader(std::istream& in)
        : in_(in)
    { }

    // False at the end. complete tells whether the line ended with '\n'
    // (kept in line); tooLong that it was cut at MaxLineBytes.
    bool Next(std::string& line, bool& complete, bool& tooLong)
    {
        line.clear();
        complete = tooLong = false;
        std::streambuf* buffer = in_.rdbuf();
        for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
            line += static_cast<char>(c);
            // Tested before the length, so a line whose '\n' is exactly the last byte allowed
            // still counts as complete.
            if (c == '\n') {
                complete = true;
                return true;
            }
            if (line.size() >= MaxLineBytes) {
                tooLong = true;
                return true;
            }
        }
        // Text after the last '\n' is returned once with complete still false; the next call finds
        // nothing and ends the loop.
        return !line.empty();
    }

private:
    std::istream& in_;
};

} // namespace

// The first line that is not blank must be the header; after it each line is the linearity, when
// it has that key, or else a row. The first fault ends the reading, and nothing read so far is
// returned with it.
std::variant<ScanRowsText, ScanRowsError> ReadScanRows(std::istream& in)
{
    ScanRowsText result;
    std::optional<ReadHeader> header;
    int lineNumber = 0;
    // Bytes read so far, with line ends and blank lines counted, so that it is an offset into the
    // text itself.
    std::size_t end = 0;
    std::string line;
    bool complete = false, tooLong = false;
    for (LineReader lines(in); lines.Next(line, complete, tooLong);) {
        ++lineNumber;
        end += line.size();
        if (tooLong)
            return ScanRowsError { lineNumber,
                "a line longer than " + std::to_string(MaxLineBytes >> 20) + " MB" };
        if (line.find_first_not_of(" \t\r\n") == std::string::npos)
            continue;
        // A last line without its '\n' is dropped even if it would parse, since a number in it
        // might have lost digits. After complete lines of 100 and 60 bytes and 20 bytes of a
        // third, end is 180 and both cutOffStart and rowsEnd are 160.
        if (!complete) {
            result.cutOffLine = lineNumber;
            result.cutOffStart = end - line.size();
            break;
        }
        // With false as the third argument a syntax error gives a discarded value instead of an
        // exception.
        const Json json = Json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return ScanRowsError { lineNumber, "not a JSON object" };
        try {
            if (!header) {
                header.emplace(ParseHeader(json));
                result.rowsEnd = end;
            } else if (json.contains("linearity")) {
                // rowsEnd stays where it is, so a resumed scan goes on before this line and not
                // after it. Where the key occurs more than once the last one counts.
                const Json& summary = Field(json, "linearity");
                result.linearity = LinearitySummary { NumberField(summary, "max_error"),
                    NumberField(summary, "rms_error") };
            } else {
                result.rows.push_back(ParseRow(json, *header));
                // Marked only after ParseRow has accepted the row and with it the range of its
                // index.
                header->lineOfPosition[static_cast<std::size_t>(result.rows.back().index)]
                    = lineNumber;
                result.rowsEnd = end;
            }
        } catch (const BadField& bad) {
            return ScanRowsError { lineNumber, bad.message };
        } catch (const nlohmann::json::exception& e) {
            return ScanRowsError { lineNumber, e.what() };
        }
    }
    if (in.bad())
        return ScanRowsError { std::max(lineNumber, 1), "cannot be read" };
    if (!header)
        return ScanRowsError { std::max(lineNumber, 1), "no scan header", true };
    // Moved out only now, because each row was read against it.
    result.header = std::move(header->header);
    return result;
}

ScanRow ReadRowLine(const ScanHeader& header, std::string_view line)
{
    const Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw std::runtime_error("a row is not a JSON object");
    try {
        // Each call copies the header and lists all its positions again, which adds up over many
        // rows. The row is checked as in a whole file, except that a repeated position goes
        // unnoticed.
        return ParseRow(json, ReadHeader(header));
    } catch (const BadField& bad) {
        throw std::runtime_error("a row: " + bad.message);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("a row: ") + e.what());
    }
}

std::variant<ScanRowsText, ScanRowsError> ReadScanRows(std::string_view text)
{
    // The braces matter: with parentheses this would declare a function. The text is copied so
    // that both overloads share one reading loop.
    std::istringstream in { std::string(text) };
    return ReadScanRows(in);
}
