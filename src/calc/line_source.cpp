#include "calc/line_source.h"

#include "calc/parallel_line_source.h"

#include <algorithm>
#include <thread>

LineSourceOptions AllCoresLineSourceOptions()
{
    return { FieldKernel::Auto,
        std::max(1, static_cast<int>(std::thread::hardware_concurrency())) };
}

SequentialLineSource::SequentialLineSource(const TraceSetup& setup, int lineDensity)
    : setup_(setup)
    , lineDensity_(lineDensity)
    , tracer_(setup_, 1, nullptr)
{ }

const LineResult& SequentialLineSource::Get(int cin, int n)
{
    const LineRequest request { cin, n, DrawnAtDensity(n, lineDensity_) };
    RequestListFeed feed(std::span(&request, 1), std::span(&line_, 1));
    tracer_.Run(feed);
    return line_;
}

std::unique_ptr<LineSource> MakeLineSource(const TraceSetup& setup, int lineDensity,
    const LineSourceOptions& options, std::function<void()> whileWaiting)
{
    if (options.kernel == FieldKernel::Reference && options.threads <= 1)
        return std::make_unique<SequentialLineSource>(setup, lineDensity);
    return std::make_unique<ParallelLineSource>(
        setup, lineDensity, options.threads, std::move(whileWaiting), options.aheadBytes);
}
