#pragma once
// A rows file read while its scan writes it: the bytes that came since the
// last look go in, the complete lines among them come out as the header and
// rows, each checked as a rows file's reading checks it (a header line as
// ReadScanRows reads it, each row by ReadRowLine against that header). A
// line not complete yet waits for the rest of it.

#include "study/scan_json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScanRowsTail {
public:
    // Takes the bytes that follow those given before. False, with Error()
    // saying which line is wrong and why, once a line is neither the header,
    // a row of its scan nor the linearity at the end; nothing is taken after
    // that.
    bool Feed(std::string_view bytes);

    const std::optional<ScanHeader>& Header() const { return header_; }
    // The rows read since the last call, in the file's order.
    std::vector<ScanRow> TakeRows();
    const std::string& Error() const { return error_; }

private:
    bool ReadLine(const std::string& line);

    std::optional<ScanHeader> header_;
    std::vector<ScanRow> rows_;
    std::string pending_; // the start of a line still being written
    int lineNumber_ = 0;
    std::string error_;
};
