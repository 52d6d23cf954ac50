#pragma once
// Runs "Start Cal" on a layout through a recording host and keeps everything
// the run shows and reports, so two ways of tracing can be compared bit for
// bit: by the identity tests and by the calculation's fuzzing target.

#include "calc/calculation_run.h"
#include "calc/line_source.h"
#include "pattern/pattern_grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RunOutcome {
    RunReport report;
    std::vector<std::pair<RunControl, std::string>> captions;
    std::vector<std::uint32_t> pass0Pixels; // as pass 1 starts to trace
    std::vector<std::uint32_t> pixels; // after the run
    int canvasWidth = 0;
};

// Runs "Start Cal" on grid with the line-density choice densityIndex. With
// stopAfter = K, "Skip Cal" is pressed at the first pump after the K-th
// progress text.
RunOutcome RunStartCal(const PatternGridData& grid, int densityIndex,
    const LineSourceOptions& options, std::optional<std::size_t> stopAfter = std::nullopt);

// What differs between two outcomes, one line per difference in the order
// messages, point counts, pass results and line counts, drive coupling,
// figures, captions, drawings; empty when they are identical (doubles
// compared bit for bit).
std::vector<std::string> Differences(const RunOutcome& expected, const RunOutcome& actual);
