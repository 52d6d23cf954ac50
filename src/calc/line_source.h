#pragma once
// Where the committing loop gets its traced lines from. It asks for every
// candidate in order (Cin charge by Cin charge, n = 0..255) and may stop
// asking at any point; a source is free to trace ahead of the requests as
// long as every result is exactly that of tracing the line alone.

#include "calc/field_line_tracer.h"
#include "calc/lane_tracer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// What the pixel paths of drawn lines traced ahead of the committing thread
// may hold before the workers wait for it (see ParallelLineSource).
inline constexpr std::size_t DefaultAheadBytes = std::size_t { 16 } << 20;

// Below these sizes a pass is not worth starting worker threads (nor, where
// the Auto kernel is Highway's, loading its module, whose library calibrates
// a timer as it loads: about 4 ms of CPU): a pass of fewer candidate lines x
// charges is traced on the asking thread with the BuiltIn kernel, and hands
// the rest to the workers once the charge evaluations it has made pass the
// budget (a small layout whose lines run long). One thread there makes an
// evaluation in about 0.8 ns on AVX-512, 1.6 ns on AVX and 3 ns on SSE2; the
// examples make 7 (button_ring) to 36 (slider) per candidate line x charge.
inline constexpr std::int64_t DefaultSmallPassLineCharges = 500'000;
inline constexpr std::int64_t DefaultSmallPassEvaluations = 4'000'000;

struct LineSourceOptions {
    FieldKernel kernel = FieldKernel::Reference;
    int threads = 1;
    std::size_t aheadBytes = DefaultAheadBytes;
    // With the Auto kernel: passes of fewer candidate lines x charges start on
    // the asking thread (0: none do), until they have made this many charge
    // evaluations there.
    std::int64_t smallPassLineCharges = 0;
    std::int64_t smallPassEvaluations = DefaultSmallPassEvaluations;
};

// The vector kernel on every core this process may use (the machine's, or
// its share under taskset, a cgroup's quota or a Slurm job;
// machine/process_share.h), small passes on the asking thread.
LineSourceOptions AllCoresLineSourceOptions();

// These options with small passes on the asking thread (the Auto kernel only).
LineSourceOptions WithSmallPassesInline(LineSourceOptions options);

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
// kernel on one thread; a small pass with the Auto kernel, if the options
// allow, on the asking thread first (SmallPassLineSource); otherwise worker
// threads tracing ahead (ParallelLineSource). setup must outlive it. whileWaiting is called
// repeatedly on the asking thread while a line it asked for is not ready.
std::unique_ptr<LineSource> MakeLineSource(const TraceSetup& setup, int lineDensity,
    const LineSourceOptions& options, std::function<void()> whileWaiting);
