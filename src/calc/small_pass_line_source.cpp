/*
 * Answers a pass's lines from batches traced on the asking thread until their cost reaches the
 * budget, then from worker threads. Get turns cin and n into one candidate number and looks for it
 * in the current batch. On a miss it either has TraceBatch refill results_ from that candidate on,
 * or starts the workers there. The change is one way: once workers_ is set, later calls go
 * straight to it.
 */
#include "calc/small_pass_line_source.h"

#include "calc/parallel_line_source.h"

#include <algorithm>
#include <span>

namespace {

TraceSetup WithBuiltInKernel(TraceSetup setup)
{
    setup.kernel = FieldKernel::BuiltIn;
    return setup;
}

std::int64_t PassCandidates(const TraceSetup& setup)
{
    return static_cast<std::int64_t>(setup.model->CinCount()) * CandidatesPerCin;
}

} // namespace

SmallPassLineSource::SmallPassLineSource(const TraceSetup& setup, int lineDensity,
    const LineSourceOptions& options, std::function<void()> whileWaiting)
    : setup_(setup)
    , builtInSetup_(WithBuiltInKernel(setup))
    , cells_(*setup.model)
    , lineDensity_(lineDensity)
    , total_(PassCandidates(setup))
    , options_(options)
    , whileWaiting_(std::move(whileWaiting))
    , tracer_(builtInSetup_, Lanes, &cells_, Circling::Stop)
{ }

SmallPassLineSource::~SmallPassLineSource() = default;

bool SmallPassLineSource::Fits(const TraceSetup& setup, const LineSourceOptions& options)
{
    return options.kernel == FieldKernel::Auto
        && PassCandidates(setup) * static_cast<std::int64_t>(setup.charges.count)
        < options.smallPassLineCharges;
}

void SmallPassLineSource::TraceBatch(std::int64_t first)
{
    const std::int64_t count = std::min(Batch, total_ - first);
    requests_.clear();
    for (std::int64_t candidate = first; candidate < first + count; ++candidate) {
        // With 256 candidates per Cin, candidate 300 is cin 1, n 44; Get does the reverse sum.
        const int n = static_cast<int>(candidate % CandidatesPerCin);
        requests_.push_back(
            { static_cast<int>(candidate / CandidatesPerCin), n, DrawnAtDensity(n, lineDensity_) });
    }
    results_.resize(requests_.size());
    RequestListFeed feed(requests_, results_);
    tracer_.Run(feed);
    batchFirst_ = first;
    // A line of 500 steps among 200 charges costs 100000 evaluations. Get compares the total with
    // the budget between batches, so the last batch may overshoot it.
    for (const LineResult& line : results_)
        evaluations_ += static_cast<std::int64_t>(line.steps)
            * static_cast<std::int64_t>(builtInSetup_.charges.count);
}

const LineResult& SmallPassLineSource::Get(int cin, int n)
{
    const std::int64_t candidate = static_cast<std::int64_t>(cin) * CandidatesPerCin + n;
    const bool traced = candidate >= batchFirst_
        && candidate < batchFirst_ + static_cast<std::int64_t>(results_.size());
    // Lines already traced are used up before the budget is looked at, so the workers start
    // exactly at the first candidate the batches lack. Before the first batch results_ is empty,
    // which makes candidate 0 a miss too.
    if (workers_ == nullptr && !traced) {
        if (evaluations_ < options_.smallPassEvaluations)
            TraceBatch(candidate);
        else
            workers_ = std::make_unique<ParallelLineSource>(setup_, lineDensity_, options_.threads,
                std::move(whileWaiting_), options_.aheadBytes, candidate);
    }
    if (workers_ != nullptr)
        return workers_->Get(cin, n);
    return results_[static_cast<std::size_t>(candidate - batchFirst_)];
}
