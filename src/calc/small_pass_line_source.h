#pragma once
// A small pass traced on the asking thread: the BuiltIn kernel (built into
// the program), the constant-time capture test and circling lines stopped,
// a few lanes side by side over the next candidates, so that the run neither
// loads the vector kernel's module nor starts a thread. Should the pass turn
// out long (lines that wander for thousands of steps), the candidates after
// the charge evaluation budget is spent go to worker threads with the
// options' kernel (ParallelLineSource), which take over at the next
// candidate. Every line is exactly that of tracing it alone, whichever side
// traces it.

#include "calc/capture_cells.h"
#include "calc/lane_tracer.h"
#include "calc/line_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SmallPassLineSource final : public LineSource {
public:
    // Lines traced side by side, and the candidates traced per batch.
    static constexpr std::size_t Lanes = 8;
    static constexpr std::int64_t Batch = 32;

    // setup must outlive the source; options.smallPassEvaluations is the
    // budget, options.kernel, threads and aheadBytes configure the workers.
    SmallPassLineSource(const TraceSetup& setup, int lineDensity, const LineSourceOptions& options,
        std::function<void()> whileWaiting);
    ~SmallPassLineSource() override;

    // Candidates must be asked for in order, each once.
    const LineResult& Get(int cin, int n) override;

    // Whether a pass of this many candidate lines x charges counts as small.
    static bool Fits(const TraceSetup& setup, const LineSourceOptions& options);

private:
    void TraceBatch(std::int64_t first);

    const TraceSetup& setup_;
    const TraceSetup builtInSetup_;
    const CaptureCells cells_;
    const int lineDensity_;
    const std::int64_t total_; // candidates of the pass
    const LineSourceOptions options_;
    std::function<void()> whileWaiting_;
    LaneTracer tracer_;
    std::vector<LineRequest> requests_;
    std::vector<LineResult> results_; // of candidates batchFirst_ on
    std::int64_t batchFirst_ = 0;
    std::int64_t evaluations_ = 0;
    std::unique_ptr<LineSource> workers_; // once the budget is spent
};
