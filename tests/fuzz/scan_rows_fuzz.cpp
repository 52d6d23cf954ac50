// libFuzzer target for the scan rows reader (what a resumed scan and the map
// read back): any bytes are read without crashing; a refusal names a line of
// the text; and what is accepted is what the text says and usable as it is:
// - every value the writer would write for the accepted header and rows is
//   in the text's own lines, equal as a number (no wrapped integers, no
//   other field read in its place);
// - each row's position lies in the header's positions, in its shard, once,
//   at the cell its index names, with one entry per channel;
// - the accepted scan written again reads back to itself, and writing that
//   again gives the same text byte for byte.
//
// A header line holds the whole 80 x 64 layout, over 10 kB of text, and
// mutations of it rarely reach the rows. So an input starting with 'R' or
// 'L' is read after a fixed header of a rectangle or a line study (shard 1
// of 2), and its own bytes are the rows; any other input is read as it is.

#include "study/scan_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

std::string HeaderLine(ScanShape shape)
{
    ScanHeader header;
    header.file = "fuzz.pat";
    header.passResult = 10445.371620945138;
    header.driveCoupling = 0.3;
    header.stamp = { { -1, 0 }, { 0, 0 }, { 1, 0 }, { 0, 1 } };
    header.channels = { { 6, 25.0, 30.5 }, { 4, 1.0 / 3.0, 30.5 } };
    header.channelPassResults = { 5000.25, 5445.121 };
    header.shard = { 1, 2 };
    header.area = { shape, { 2, 3, 14, 9 }, 2 };
    header.positions = static_cast<int>(ScanPositions(header.area).size());
    header.layout.At(4, 4) = Cin;
    header.layout.At(79, 63) = -12345;
    return HeaderJson(header).dump() + "\n";
}

// The text's complete lines that are not blank, as the reader splits them.
std::vector<std::string_view> FilledLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, newline; (newline = text.find('\n', start)) != text.npos;
         start = newline + 1) {
        const std::string_view line = text.substr(start, newline + 1 - start);
        if (line.find_first_not_of(" \t\r\n") != line.npos)
            lines.push_back(line);
    }
    return lines;
}

bool SameNumber(const Json& written, const Json& read)
{
    if (!read.is_number())
        return false;
    if (written.is_number_integer() && read.is_number_integer()) {
        // Compared as sign and magnitude, as no one 64-bit type holds both
        // kinds of JSON integer.
        const auto magnitude = [](const Json& n) {
            if (n.is_number_unsigned())
                return n.get<std::uint64_t>();
            const std::int64_t v = n.get<std::int64_t>();
            return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        };
        const auto negative = [](const Json& n) {
            return n.is_number_integer() && !n.is_number_unsigned() && n.get<std::int64_t>() < 0;
        };
        return negative(written) == negative(read) && magnitude(written) == magnitude(read);
    }
    return written.get<double>() == read.get<double>();
}

// Whether everything written is in read (read may hold more keys).
bool Holds(const Json& read, const Json& written)
{
    if (written.is_object()) {
        if (!read.is_object())
            return false;
        for (const auto& [key, value] : written.items()) {
            const auto it = read.find(key);
            if (it == read.end() || !Holds(*it, value))
                return false;
        }
        return true;
    }
    if (written.is_array()) {
        if (!read.is_array() || read.size() != written.size())
            return false;
        for (std::size_t i = 0; i < written.size(); ++i)
            if (!Holds(read[i], written[i]))
                return false;
        return true;
    }
    if (written.is_number())
        return SameNumber(written, read);
    return read == written;
}

std::string Written(const ScanRowsText& scan)
{
    std::string text = HeaderJson(scan.header).dump() + "\n";
    for (const ScanRow& row : scan.rows)
        text += RowJson(row).dump() + "\n";
    if (scan.linearity)
        text += LinearityJson(*scan.linearity).dump() + "\n";
    return text;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckRefusal(std::string_view text, const ScanRowsError& error)
{
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    Check(error.line >= 1 && error.line <= lines && !error.message.empty());
}

void CheckRowsUsable(const ScanRowsText& scan)
{
    const ScanHeader& header = scan.header;
    const std::vector<ScanPosition> positions = ScanPositions(header.area);
    Check(static_cast<std::size_t>(header.positions) == positions.size());
    std::set<int> seen;
    for (const ScanRow& row : scan.rows) {
        Check(row.index >= 0 && row.index < header.positions && header.shard.Holds(row.index));
        Check(seen.insert(row.index).second);
        const ScanPosition& at = positions[static_cast<std::size_t>(row.index)];
        Check(row.column == at.column && row.row == at.row);
        Check(row.channels.size() == header.channels.size());
        Check(row.line.has_value() == (header.area.shape == ScanShape::Line));
    }
}

void CheckFaithful(std::string_view text, const ScanRowsText& scan)
{
    std::vector<std::string_view> lines = FilledLines(text);
    Check(!lines.empty() && Holds(Json::parse(lines[0]), HeaderJson(scan.header)));
    std::size_t row = 0;
    std::optional<Json> linearity;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        Json line = Json::parse(lines[k]);
        if (line.contains("linearity"))
            linearity = std::move(line);
        else
            Check(row < scan.rows.size() && Holds(line, RowJson(scan.rows[row++])));
    }
    Check(row == scan.rows.size() && linearity.has_value() == scan.linearity.has_value());
    if (linearity)
        Check(Holds(*linearity, LinearityJson(*scan.linearity)));
}

void CheckWrittenAgain(const ScanRowsText& scan)
{
    const std::string written = Written(scan);
    const auto again = ReadScanRows(written);
    const auto* read = std::get_if<ScanRowsText>(&again);
    Check(read != nullptr && read->header == scan.header && read->rows == scan.rows
        && read->linearity == scan.linearity && !read->cutOffLine);
    Check(Written(*read) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string rectangleHeader = HeaderLine(ScanShape::Rectangle);
    static const std::string lineHeader = HeaderLine(ScanShape::Line);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string composed;
    if (!text.empty() && (text[0] == 'R' || text[0] == 'L')) {
        composed = (text[0] == 'R' ? rectangleHeader : lineHeader);
        composed.append(text.substr(1));
        text = composed;
    }

    const auto read = ReadScanRows(text);
    if (const auto* error = std::get_if<ScanRowsError>(&read)) {
        CheckRefusal(text, *error);
        return 0;
    }
    const ScanRowsText& scan = std::get<ScanRowsText>(read);
    Check(scan.rowsEnd > 0 && scan.rowsEnd <= text.size() && text[scan.rowsEnd - 1] == '\n');
    CheckRowsUsable(scan);
    // What this build writes reads back to itself; a header of another
    // format (an older build's) is read, and written again as this build's.
    if (scan.header.format == RowsFormat) {
        CheckFaithful(text, scan);
        CheckWrittenAgain(scan);
    }
    return 0;
}
