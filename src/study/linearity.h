#pragma once
// A slider's linearity: where the channels' response says the finger is,
// against where it is, measured along the scan's line in cells from its
// first end. One cell is half a scale unit.

#include "study/channels.h"
#include "study/scan_area.h"

#include <optional>
#include <vector>

// Distance along the line from (c0, r0) of the point (column, row)
// projected on it.
double AlongLine(const CellRect& line, double column, double row);

// The mean of the channels' centroids weighted by weights (none negative),
// projected on the line; nullopt when every weight is 0.
std::optional<double> WeightedAlong(
    const CellRect& line, const std::vector<Channel>& channels, const std::vector<double>& weights);

// WeightedAlong, a channel weighing its rate of change where positive and
// nothing otherwise.
std::optional<double> ReportedAlong(
    const CellRect& line, const std::vector<Channel>& channels, const std::vector<double>& rates);

// The line a slider is studied along by default: through the middle of the
// visible Cin cells' bounding box, end to end along its longer side (along
// the row when it is square); nullopt without a visible Cin cell.
std::optional<CellRect> SliderLine(const PatternGridData& grid);

// The line a slider is studied along when the finger may stand over its
// electrodes: the slider's axis, the line that fits its channels' centroids
// best (their principal axis, through their mean), from end to end of its
// visible Cin cells projected on that axis, rounded to cells. SliderLine
// for a single channel; nullopt without a visible Cin cell.
std::optional<CellRect> ChannelAxisLine(const PatternGridData& grid);

struct LinearitySummary {
    double maxError = 0.0; // largest absolute error, in cells
    double rmsError = 0.0; // in cells
    bool operator==(const LinearitySummary&) const = default;
};

// Over the positions that reported a place; nullopt when none did.
std::optional<LinearitySummary> SummariseErrors(const std::vector<double>& errors);
