#pragma once
// The tracing stage of one pass: 256 candidate lines around every Cin cell,
// committed in candidate order (pump, progress, stop test, flux sum, drawing).

#include "calc/calculation_host.h"
#include "calc/charge_model.h"
#include "calc/line_source.h"

#include <cstdint>

// How the lines of one pass ended; steps counts every step they made, the
// capturing step included.
struct PassLineCounts {
    std::int64_t live = 0; // traced (not on a shared Cin edge)
    std::int64_t cdrv = 0;
    std::int64_t gnd = 0;
    std::int64_t finger = 0;
    std::int64_t exhausted = 0;
    std::int64_t steps = 0;
    bool operator==(const PassLineCounts&) const = default;
};

// Every LineDensity-th candidate is drawn: 8, 16, 32, 64 for the choices
// 0-3; 0 for any other index.
int LineDensityOf(int densityIndex);

// Draws a traced line's segments in the canvas's current pen.
void DrawLinePath(Canvas& canvas, const LineResult& line);

// Runs the stage for pass 0 or 1 and returns its result, FluxSum x 100. Stops
// early (with the sum so far) when the host's Calculating flag is cleared.
double TraceFieldLines(CalculationHost& host, const ChargeModel& model, int pass,
    const LineSourceOptions& options, PassLineCounts& counts);
