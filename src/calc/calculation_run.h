#pragma once
// "Start Cal": the whole calculation run, written once for every host. Clears
// the rows below the visible area and repaints, then makes pass 0 (without
// the finger) and pass 1 (with it) - census, checks, charge model, tracing -
// and shows the figures.

#include "calc/calculation_host.h"
#include "calc/figures.h"
#include "calc/line_source.h"
#include "calc/trace_field_lines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RunReport {
    std::vector<std::string> messages; // in the order they were shown
    std::array<std::int32_t, 2> pointCount {};
    std::array<double, 2> passResult { 1.0, 1.0 };
    double driveCoupling = 0.0;
    Figures figures;
    // Line counts of each pass that reached its tracing.
    std::array<std::optional<PassLineCounts>, 2> passes;
};

RunReport RunCalculation(CalculationHost& host, const LineSourceOptions& options = {});
