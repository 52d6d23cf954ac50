#pragma once
// Tracing one candidate field line from the border of a Cin cell through the
// field of all charges until a counter cell captures it or it runs out of
// steps. Tracing only computes; the committing loop (trace_field_lines.h)
// adds to the flux sum and draws, in candidate order.

#include "calc/charge_model.h"
#include "calc/field_kernel.h"
#include "canvas/canvas.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr double StepSize = 1.0;
#ifdef QUORVANE_FUZZ_MAX_STEPS
// The fuzzing build shortens every line, so that one input - two whole runs
// of many lines that never end - takes milliseconds rather than seconds.
inline constexpr std::int32_t MaxSteps = QUORVANE_FUZZ_MAX_STEPS;
#else
inline constexpr std::int32_t MaxSteps = 10000;
#endif
inline constexpr int CandidatesPerCin = 256;
inline constexpr int CandidatesPerEdge = 64;

// All charges of a model in one contiguous list, in field order Cin, Cdrv,
// GND, finger, with signed strengths (+CinWeight, -CounterWeight).
struct FieldSources {
    std::vector<double> x, y, q;

    explicit FieldSources(const ChargeModel& model);
    ChargeArrays Arrays() const { return { x.data(), y.data(), q.data(), x.size() }; }
};

struct ModelPoint {
    double x = 0.0;
    double y = 0.0;
};

// Start point of candidate n (0-255) of the Cin charge at (cx, cy): 64 per
// edge, clockwise from the top-left corner.
ModelPoint StartPoint(double cx, double cy, int n);

// Whether the edge of candidate n is shared with another Cin cell.
bool EdgeSuppressed(std::uint8_t edgeMask, int n);

// The canvas pixel of a model point, truncating toward zero.
TPoint PixelOf(double x, double y);

enum class LineEnd : std::uint8_t {
    Suppressed, // starts on a shared Cin edge: not traced
    AtCdrv, // captured by a Cdrv cell: adds 1 / length
    AtGnd, // captured by a GND cell
    AtFinger, // captured by a finger cell
    // Out of steps, or the field gave no direction (the point sits on a
    // charge, or the field vanishes there): adds nothing.
    Exhausted,
};

struct LineResult {
    LineEnd end = LineEnd::Suppressed;
    // L when captured: the path without the capturing step. 0 for a line
    // that adds nothing.
    double length = 0.0;
    std::int32_t steps = 0; // steps made, the capturing one included
    // For a drawn line, the pixels of the points at which a segment was
    // drawn, in order; segment t goes from pixel t to pixel t - 1 (the first
    // from the start pixel to itself). Consecutive equal pixels are kept once,
    // since a segment from a pixel to itself draws nothing.
    std::vector<TPoint> path;
};

struct TraceSetup {
    const ChargeModel* model = nullptr;
    ChargeArrays charges; // of the same model
    FieldKernel kernel = FieldKernel::Reference;
};

struct LineRequest {
    int cin = 0; // index of the Cin charge
    int n = 0; // candidate 0-255
    bool drawn = false;
};

// Traces a batch of lines side by side, one lane per line, and writes
// results[k] for requests[k]. Every lane performs exactly the arithmetic of
// tracing its line alone.
void TraceLines(
    const TraceSetup& setup, std::span<const LineRequest> requests, std::span<LineResult> results);

LineResult TraceLine(const TraceSetup& setup, const LineRequest& request);
