/*
 * Joins bytes that arrive in pieces into whole lines: Feed completes each in pending_, ReadLine
 * parses it, and TakeRows hands over the rows gathered. The header must come first, as each row is
 * read against it.
 */
#include "study/scan_rows_tail.h"

#include <stdexcept>
#include <variant>

bool ScanRowsTail::Feed(std::string_view bytes)
{
    if (!error_.empty())
        return false;
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos)
            break;
        // pending_ may already hold this line's start from an earlier call, so a line split
        // between two calls is parsed whole.
        pending_.append(bytes.substr(0, end + 1));
        bytes.remove_prefix(end + 1);
        ++lineNumber_;
        const bool read = ReadLine(pending_);
        pending_.clear();
        // Rows read before the wrong line stay in rows_ for TakeRows.
        if (!read)
            return false;
    }
    pending_.append(bytes);
    if (pending_.size() > MaxLineBytes) {
        // lineNumber_ counts complete lines only, so the unfinished one is the next.
        error_ = "line " + std::to_string(lineNumber_ + 1) + ": longer than "
            + std::to_string(MaxLineBytes >> 20) + " MB";
        return false;
    }
    return true;
}

bool ScanRowsTail::ReadLine(const std::string& line)
{
    const auto fail = [&](const std::string& why) {
        error_ = "line " + std::to_string(lineNumber_) + ": " + why;
        return false;
    };
    // Blank lines are skipped but counted, even before the header.
    if (line.find_first_not_of(" \t\r\n") == std::string::npos)
        return true;
    if (!header_) {
        auto read = ReadScanRows(std::string_view(line));
        if (const auto* error = std::get_if<ScanRowsError>(&read))
            return fail(error->message);
        header_ = std::move(std::get<ScanRowsText>(read).header);
        return true;
    }
    // The linearity a complete line study ends with: the reader of the rows
    // works it out from them again.
    if (line.starts_with("{\"linearity\""))
        return true;
    try {
        rows_.push_back(ReadRowLine(*header_, line));
    } catch (const std::runtime_error& error) {
        return fail(error.what());
    }
    return true;
}

std::vector<ScanRow> ScanRowsTail::TakeRows()
{
    std::vector<ScanRow> taken;
    taken.swap(rows_);
    return taken;
}
