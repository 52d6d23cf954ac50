/*
 * Chooses how a pass gets its traced lines: one by one on the asking thread, or through the
 * small-pass or worker-thread source, tried in that order.
 */
#include "calc/line_source.h"

#include "calc/parallel_line_source.h"
#include "calc/small_pass_line_source.h"
#include "machine/process_share.h"

LineSourceOptions AllCoresLineSourceOptions()
{
    return WithSmallPassesInline({ FieldKernel::Auto, UsableCores() });
}

LineSourceOptions WithSmallPassesInline(LineSourceOptions options)
{
    options.smallPassLineCharges = DefaultSmallPassLineCharges;
    options.smallPassEvaluations = DefaultSmallPassEvaluations;
    return options;
}

// The tracer keeps a reference to its setup, so it gets the member copy, declared before it, not
// the caller's object.
SequentialLineSource::SequentialLineSource(const TraceSetup& setup, int lineDensity)
    : setup_(setup)
    , lineDensity_(lineDensity)
    , tracer_(setup_, 1, nullptr)
{ }

const LineResult& SequentialLineSource::Get(int cin, int n)
{
    const LineRequest request { cin, n, DrawnAtDensity(n, lineDensity_) };
    RequestListFeed feed(std::span(&request, 1), std::span(&line_, 1));
    // With one request in the feed, Run returns once that line has ended or was suppressed.
    tracer_.Run(feed);
    return line_;
}

std::unique_ptr<LineSource> MakeLineSource(const TraceSetup& setup, int lineDensity,
    const LineSourceOptions& options, std::function<void()> whileWaiting)
{
    // whileWaiting goes unused here, because Get traces the line itself and never waits.
    if (options.kernel == FieldKernel::Reference && options.threads <= 1)
        return std::make_unique<SequentialLineSource>(setup, lineDensity);
    if (SmallPassLineSource::Fits(setup, options))
        return std::make_unique<SmallPassLineSource>(
            setup, lineDensity, options, std::move(whileWaiting));
    return std::make_unique<ParallelLineSource>(
        setup, lineDensity, options.threads, std::move(whileWaiting), options.aheadBytes);
}
