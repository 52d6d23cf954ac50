/*
 * Builds the JSON values of a scan's header, its rows and its closing linearity, with the keys in
 * the order they are added. Optional parts follow the data: a reason in pointChargesNotComputed
 * drops the point-charge keys, a line area adds the placement to each row that has one, and field
 * solves add "capacitance" and the header's "setting". The reader demands the same keys under the
 * same conditions, so a change to one side needs the other. HeaderSetting serves both sides: the
 * reader compares the file's "setting" with it.
 */
#include "study/scan_json.h"

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

Json CellsJson(const CellRect& cells)
{
    return Json::array({ cells.c0, cells.r0, cells.c1, cells.r1 });
}

// An array of rows, so a cell is found as layout[r][c], although At takes the column first. Only
// the visible rows are written.
Json LayoutJson(const PatternGridData& layout)
{
    Json rows = Json::array();
    for (int r = 0; r < VisibleRows; ++r) {
        Json row = Json::array();
        for (int c = 0; c < GridColumns; ++c)
            row.push_back(layout.At(c, r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A missing value is written as null instead of being left out, because the reader refuses an
// absent key.
Json OptionalNumber(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json FieldHeaderJson(const ScanFieldHeader& field)
{
    const FieldSolveSetting& setting = field.settings.setting;
    const StackUp& s = setting.stackUp;
    // In a braced list the JSON library makes an object when every element is a pair that starts
    // with a string, and an array otherwise: "cover" therefore holds the two-number array
    // [thickness, permittivity]. The checksum and the version are not written here but in the
    // header's "setting".
    return { { "unit", "fF" },
        { "stack_up",
            { { "pitch_mm", s.pitchMm },
                { "substrate", { s.substrate.thicknessMm, s.substrate.relativePermittivity } },
                { "cover", { s.cover.thicknessMm, s.cover.relativePermittivity } },
                { "margin_mm", s.marginMm }, { "refine", s.refinement } } },
        { "finger_model", FingerModelText(setting.fingerModel) },
        { "finger_mm", setting.fingerDisc ? Json(setting.fingerDisc->diameterMm) : Json(nullptr) },
        { "self", field.settings.self }, { "cm_ff", field.cm0 }, { "cp_ff", field.cp },
        { "error", { { "cm", field.cm0Error }, { "cp", field.cpError } } },
        { "mesh",
            { { "nodes_per_axis", field.mesh.nodes },
                { "smallest_step_mm", field.mesh.smallestStepMm },
                { "largest_step_mm", field.mesh.largestStepMm } } } };
}

Json PositionJson(const PositionCapacitance& c)
{
    Json channels = Json::array();
    for (const ChannelCapacitance& channel : c.channels) {
        Json json { { "cm_ff", { channel.cm0, channel.cm1 } }, { "delta_ff", channel.delta },
            { "delta_error", channel.deltaError } };
        // deltaCp stands for all four self-capacitance values: the others are dereferenced without
        // a test, so whoever sets it must set them too.
        if (channel.deltaCp) {
            json["cp_ff"] = { *channel.cp0, *channel.cp1 };
            json["delta_cp_ff"] = *channel.deltaCp;
            json["delta_cp_error"] = *channel.deltaCpError;
        }
        channels.push_back(std::move(json));
    }
    return { { "cm_ff", { c.cm0, c.cm1 } }, { "delta_ff", c.delta },
        { "error", { { "cm", { c.cm0Error, c.cm1Error } }, { "delta", c.deltaError } } },
        { "channels", channels }, { "nodes", c.nodes } };
}

} // namespace

Json HeaderJson(const ScanHeader& header)
{
    Json stamp = Json::array();
    for (const CellOffset& cell : header.stamp)
        stamp.push_back(Json::array({ cell.dc, cell.dr }));
    // Without the point-charge figures their keys are left out: a 0 there
    // would read as a result.
    const bool pointCharges = !header.pointChargesNotComputed;
    Json channels = Json::array();
    // channelPassResults runs parallel to channels and must be as long whenever the point charges
    // were computed.
    for (std::size_t k = 0; k < header.channels.size(); ++k) {
        const Channel& channel = header.channels[k];
        Json json { { "cells", channel.cells },
            { "centroid", Json::array({ channel.column, channel.row }) } };
        if (pointCharges)
            json["pass_result"] = header.channelPassResults[k];
        channels.push_back(std::move(json));
    }
    const bool line = header.area.shape == ScanShape::Line;
    // Always this build's format: what it writes is in its own layout.
    Json json { { "format", RowsFormat } };
    // The reader refuses an empty "solver", so an unknown revision leaves the key out.
    if (!header.solver.empty())
        json["solver"] = header.solver;
    json["file"] = header.file;
    if (pointCharges) {
        json["pass_result"] = header.passResult;
        json["drive_coupling"] = header.driveCoupling;
    } else
        json["point_charges_not_computed"] = *header.pointChargesNotComputed;
    // update appends these keys after the ones above. The area's key, "line" or "rect", is also
    // what tells the reader its shape.
    json.update(
        Json { { "stamp", stamp }, { "channels", channels }, { "positions", header.positions },
            { "shard", Json::array({ header.shard.k, header.shard.n }) },
            { "step", header.area.step }, { line ? "line" : "rect", CellsJson(header.area.cells) },
            { "layout", LayoutJson(header.layout) } });
    if (header.capacitance) {
        json["capacitance"] = FieldHeaderJson(*header.capacitance);
        json["setting"] = SettingJson(HeaderSetting(header));
    }
    return json;
}

ResultSetting HeaderSetting(const ScanHeader& header)
{
    // value() throws std::bad_optional_access for a header without field solves; the members after
    // it are initialised later and can rely on that check.
    return { .file = header.file,
        .sha256 = header.capacitance.value().sha256,
        .solve = header.capacitance->settings.setting,
        .fingerCells = header.capacitance->settings.setting.fingerDisc
            ? 0
            : static_cast<int>(header.stamp.size()),
        .version = header.capacitance->version,
        .solver = header.solver };
}

Json RowJson(const ScanRow& row)
{
    Json channels = Json::array();
    for (const ChannelResponse& channel : row.channels)
        channels.push_back(
            { { "pass_result", Json::array({ channel.passResult0, channel.passResult1 }) },
                { "rate_of_change", channel.rateOfChange } });
    Json json { { "index", row.index }, { "column", row.column }, { "row", row.row },
        { "placed", row.placed } };
    if (row.pointCharges)
        json.update(
            Json { { "pass_result", row.passResult }, { "rate_of_change", row.rateOfChange },
                { "sensitivity", row.sensitivity }, { "channels", channels } });
    // "along" is a number in each such row, while "reported" and "error" are null where the
    // channels gave no place.
    if (row.line) {
        json["along"] = row.line->along;
        json["reported"] = OptionalNumber(row.line->reported);
        json["error"] = OptionalNumber(row.line->error);
    }
    if (row.capacitance)
        json["capacitance"] = PositionJson(*row.capacitance);
    return json;
}

Json LinearityJson(const LinearitySummary& summary, std::optional<double> pitchMm)
{
    Json figures { { "max_error", summary.maxError }, { "rms_error", summary.rmsError } };
    // The errors are in cells, so the pitch turns them into mm: 0.8 cells at 0.5 mm a cell is 0.4
    // mm.
    if (pitchMm) {
        figures["max_error_mm"] = summary.maxError * *pitchMm;
        figures["rms_error_mm"] = summary.rmsError * *pitchMm;
    }
    // The single key "linearity" is how the reader tells this object from a row.
    return { { "linearity", figures } };
}
