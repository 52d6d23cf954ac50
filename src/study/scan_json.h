#pragma once
// A scan as JSON Lines: the header, one object per row, and for a line study
// the linearity at the end. Writing builds the JSON values (quorvane-calc
// writes each on one line, doubles in their shortest round-trip form);
// reading goes line by line and names the line of anything wrong in it. The
// file itself (written, read back, resumed, locked) is scan_rows_file.h.

#include "study/scan_rows.h"
#include "study/setting_json.h"

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

nlohmann::ordered_json HeaderJson(const ScanHeader& header);
nlohmann::ordered_json RowJson(const ScanRow& row);
// What a scan with field solves was computed with, as its header's
// "setting" records it (header.capacitance must hold its settings).
ResultSetting HeaderSetting(const ScanHeader& header);
// With a pitch (a scan with field solves) the errors in mm as well.
nlohmann::ordered_json LinearityJson(
    const LinearitySummary& summary, std::optional<double> pitchMm = std::nullopt);

struct ScanRowsText {
    ScanHeader header;
    std::vector<ScanRow> rows; // in the order of the text
    std::optional<LinearitySummary> linearity;
    // Bytes from the start up to the end of the last complete line that holds
    // the header or a row: where a resumed scan goes on writing.
    std::size_t rowsEnd = 0;
    // The line number of a last line cut off before its end (a scan killed
    // while writing it), which is left out, and where in the text it starts.
    std::optional<int> cutOffLine;
    std::size_t cutOffStart = 0;
};

struct ScanRowsError {
    int line = 0; // 1-based
    std::string message;
    // Nothing but blank or cut-off lines: a scan killed before its header
    // was complete.
    bool noHeader = false;
};

// No line of a rows file is this long (a header of the largest grid and
// finger is well below it); a longer one is refused rather than held.
inline constexpr std::size_t MaxLineBytes = std::size_t { 64 } << 20;

// Reads one line at a time: what is kept is bounded by the scan's positions,
// not by the size of the text.
std::variant<ScanRowsText, ScanRowsError> ReadScanRows(std::istream& in);
std::variant<ScanRowsText, ScanRowsError> ReadScanRows(std::string_view text);

// One row of the scan of header, from its line as RowLine (scan_rows_file.h)
// writes it: the row again, to the bit. Throws std::runtime_error saying
// what is wrong with it.
ScanRow ReadRowLine(const ScanHeader& header, std::string_view line);
