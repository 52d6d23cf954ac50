/*
 * Traces every candidate line of a model on the calling thread and returns the scaled flux sum.
 * Cin charges go through in batches: the requests are listed, one tracer kept for the whole pass
 * fills the results in whatever order lines end, and a second loop adds them up in request order.
 */
#include "calc/headless_pass.h"

#include "calc/capture_cells.h"
#include "calc/lane_tracer.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Cin charges traced per batch: enough lines that the lanes rarely idle at a
// batch's end, few enough that the results of a large layout stay small.
constexpr std::size_t CinPerBatch = 64;
constexpr std::size_t Lanes = 16;

} // namespace

double TracePassHeadless(const ChargeModel& model, FieldKernel kernel, const LineVisitor& visit)
{
    const FieldSources sources(model);
    const TraceSetup setup { &model, sources.Arrays(), kernel };
    std::optional<CaptureCells> cells;
    if (kernel != FieldKernel::Reference)
        cells.emplace(model);
    LaneTracer tracer(setup, Lanes, cells ? &*cells : nullptr,
        kernel == FieldKernel::Reference ? Circling::TraceOut : Circling::Stop);

    double fluxSum = 0.0;
    const std::size_t cinCount = model.CinCount();
    std::vector<LineRequest> requests;
    std::vector<LineResult> results;
    for (std::size_t first = 0; first < cinCount; first += CinPerBatch) {
        const std::size_t last = std::min(cinCount, first + CinPerBatch);
        requests.clear();
        for (std::size_t i = first; i < last; ++i)
            for (int n = 0; n < CandidatesPerCin; ++n)
                requests.push_back({ static_cast<int>(i), n, false });
        results.assign(requests.size(), LineResult {});
        // The feed only moves forward and holds views of both vectors, so each batch needs a new
        // one, built once they have their final size.
        RequestListFeed feed(requests, results);
        tracer.Run(feed);
        // Floating-point sums depend on order, so adding waits until the batch is traced.
        for (std::size_t k = 0; k < results.size(); ++k) {
            fluxSum = AddLineFlux(fluxSum, results[k]);
            if (visit)
                visit(requests[k].cin, results[k]);
        }
    }
    return fluxSum * 100.0;
}
