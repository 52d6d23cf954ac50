#include "calc/line_source.h"

SequentialLineSource::SequentialLineSource(const TraceSetup& setup, int lineDensity)
    : setup_(setup)
    , lineDensity_(lineDensity)
{ }

LineResult SequentialLineSource::Get(int cin, int n)
{
    return TraceLine(setup_, { cin, n, n % lineDensity_ == 0 });
}

std::unique_ptr<LineSource> MakeLineSource(
    const TraceSetup& setup, int lineDensity, const LineSourceOptions& /*options*/)
{
    return std::make_unique<SequentialLineSource>(setup, lineDensity);
}
