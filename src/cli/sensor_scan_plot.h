#pragma once
// The picture of a sensor file's scan, drawn as a sweep's plot is (the
// render module's SweepPlot), in mm: a rectangle's map of one pair's ΔCm,
// each point a cell of a table of x and y with its ± (x growing to the
// right, y upward, as the sensor's picture draws them); a line's linearity
// plot, each sense electrode's ΔCp and each pair's ΔCm against the place
// along the line, and the place the sense electrodes report with its error.

#include "study/sweep_plot_data.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A pair as --pair names it: "DRIVE:SENSE".
struct PairChoice {
    std::string drive, sense;
};
std::optional<PairChoice> ParsePairName(const std::string& text);

// From the header and the rows (in index order) of a sensor scan's rows
// file; the map's pair is `pair`, else the rows' first. The sentence says
// why there is nothing to draw (a pair no row has, a scan without pairs).
std::variant<SweepPlot, std::string> SensorScanPlot(const nlohmann::ordered_json& header,
    const std::vector<nlohmann::ordered_json>& rows, const std::optional<PairChoice>& pair);
