#pragma once
// Where the committing loop gets its traced lines from. It asks for every
// candidate in order (Cin charge by Cin charge, n = 0..255) and may stop
// asking at any point; a source is free to trace ahead of the requests as
// long as every result is exactly that of tracing the line alone.

#include "calc/field_line_tracer.h"
#include "calc/lane_tracer.h"

#include <cstddef>
#include <functional>
#include <memory>

// What the pixel paths of drawn lines traced ahead of the committing thread
// may hold before the workers wait for it (see ParallelLineSource).
inline constexpr std::size_t DefaultAheadBytes = std::size_t { 16 } << 20;

struct LineSourceOptions {
    FieldKernel kernel = FieldKernel::Reference;
    int threads = 1;
    std::size_t aheadBytes = DefaultAheadBytes;
};

// The vector kernel on every core of this machine.
LineSourceOptions AllCoresLineSourceOptions();

// Whether candidate n is drawn at this line density.
inline bool DrawnAtDensity(int n, int lineDensity)
{
    return lineDensity > 0 && n % lineDensity == 0;
}

class LineSource {
public:
    virtual ~LineSource() = default;
    // The traced line of candidate n of Cin charge cin; drawn when n is a
    // multiple of the line density (none with density 0). Valid until the
    // next call.
    virtual const LineResult& Get(int cin, int n) = 0;
};

// Traces each line when it is asked for, on the calling thread, trying
// every counter charge for capture: the plain reference.
class SequentialLineSource final : public LineSource {
public:
    SequentialLineSource(const TraceSetup& setup, int lineDensity);
    const LineResult& Get(int cin, int n) override;

private:
    TraceSetup setup_;
    int lineDensity_;
    LaneTracer tracer_;
    LineResult line_;
};

// The source a pass uses for these options: the reference for the scalar
// kernel on one thread, otherwise worker threads tracing ahead
// (ParallelLineSource). setup must outlive it. whileWaiting is called
// repeatedly on the asking thread while a line it asked for is not ready.
std::unique_ptr<LineSource> MakeLineSource(const TraceSetup& setup, int lineDensity,
    const LineSourceOptions& options, std::function<void()> whileWaiting);
