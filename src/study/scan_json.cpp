/*
 * Builds the JSON objects of a scan's text from its header, its rows and its linearity summary.
 * ReadScanRows looks the fields up by the names used here and refuses a line that lacks one it
 * needs, so a renamed key or a changed array size needs the matching change there. Keys keep the
 * order in which they are inserted.
 */
#include "study/scan_json.h"

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

Json CellsJson(const CellRect& cells)
{
    return Json::array({ cells.c0, cells.r0, cells.c1, cells.r1 });
}

Json LayoutJson(const PatternGridData& layout)
{
    Json rows = Json::array();
    // Only the visible rows are written, row by row; the reader insists on exactly this many rows
    // and cells.
    for (int r = 0; r < VisibleRows; ++r) {
        Json row = Json::array();
        for (int c = 0; c < GridColumns; ++c)
            row.push_back(layout.At(c, r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// An absent value is written as null, not left out, because the reader demands the key and turns
// null back into nullopt.
Json OptionalNumber(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Json HeaderJson(const ScanHeader& header)
{
    Json stamp = Json::array();
    for (const CellOffset& cell : header.stamp)
        stamp.push_back(Json::array({ cell.dc, cell.dr }));
    Json channels = Json::array();
    // channelPassResults runs parallel to channels and must be at least as long.
    for (std::size_t k = 0; k < header.channels.size(); ++k) {
        const Channel& channel = header.channels[k];
        channels.push_back({ { "cells", channel.cells },
            { "centroid", Json::array({ channel.column, channel.row }) },
            { "pass_result", header.channelPassResults[k] } });
    }
    // The shape has no field of its own: the reader takes the area for a line when the key "line"
    // is present and asks for "rect" otherwise.
    const bool line = header.area.shape == ScanShape::Line;
    return Json { { "file", header.file }, { "pass_result", header.passResult },
        { "drive_coupling", header.driveCoupling }, { "stamp", stamp }, { "channels", channels },
        { "positions", header.positions },
        { "shard", Json::array({ header.shard.k, header.shard.n }) }, { "step", header.area.step },
        { line ? "line" : "rect", CellsJson(header.area.cells) },
        { "layout", LayoutJson(header.layout) } };
}

Json RowJson(const ScanRow& row)
{
    Json channels = Json::array();
    for (const ChannelResponse& channel : row.channels)
        channels.push_back(
            { { "pass_result", Json::array({ channel.passResult0, channel.passResult1 }) },
                { "rate_of_change", channel.rateOfChange } });
    Json json { { "index", row.index }, { "column", row.column }, { "row", row.row },
        { "placed", row.placed }, { "pass_result", row.passResult },
        { "rate_of_change", row.rateOfChange }, { "sensitivity", row.sensitivity },
        { "channels", channels } };
    if (row.line) {
        json["along"] = row.line->along;
        json["reported"] = OptionalNumber(row.line->reported);
        json["error"] = OptionalNumber(row.line->error);
    }
    return json;
}

// The reader tells this object from a row by its "linearity" key, so a row must not use that name.
Json LinearityJson(const LinearitySummary& summary)
{
    return { { "linearity",
        { { "max_error", summary.maxError }, { "rms_error", summary.rmsError } } } };
}
