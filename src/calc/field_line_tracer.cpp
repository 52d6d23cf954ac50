/*
 * Supplies line tracing with a flat list of signed charges, the start points on a cell's edges and
 * the mapping from model points to pixels. TraceLines runs a list of requests through a
 * LaneTracer, and TraceLine takes the same path with a single request. StartPoint and
 * EdgeSuppressed have to split a candidate number into edge and position alike.
 */
#include "calc/field_line_tracer.h"

#include "calc/lane_tracer.h"

#include <cmath>

FieldSources::FieldSources(const ChargeModel& model)
{
    const std::size_t count = model.CinCount() + model.CounterWeight.size();
    x.reserve(count);
    y.reserve(count);
    q.reserve(count);
    for (std::size_t i = 0; i < model.CinCount(); ++i) {
        x.push_back(model.CinX[i]);
        y.push_back(model.CinY[i]);
        q.push_back(model.CinWeight[i]);
    }
    // The counter weights run Cdrv, GND, finger: the same order as the lists.
    std::size_t col = 0;
    // col runs on across the three calls below, so their order must match that of the counter
    // weights.
    const auto addCounters = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        for (std::size_t j = 0; j < xs.size(); ++j, ++col) {
            x.push_back(xs[j]);
            y.push_back(ys[j]);
            q.push_back(-model.CounterWeight[col]);
        }
    };
    addCounters(model.CdrvX, model.CdrvY);
    addCounters(model.GndX, model.GndY);
    addCounters(model.FingerX, model.FingerY);
}

ModelPoint StartPoint(double cx, double cy, int n)
{
    const int k = n % CandidatesPerEdge;
    // For example, k = 16 gives s = 2.5, which on the top edge is the point at cx - 2.5.
    const double s = static_cast<double>(k) * 10.0 * 0.015625; // 10k/64, exact
    switch (n / CandidatesPerEdge) {
    case 0: // top, left to right
        return { cx - 5.0 + s, cy - 5.0 };
    case 1: // right, top to bottom
        return { cx + 5.0, cy - 5.0 + s };
    case 2: // bottom, right to left
        return { cx + 5.0 - s, cy + 5.0 };
    default: // left, bottom to top
        return { cx - 5.0, cy + 5.0 - s };
    }
}

bool EdgeSuppressed(std::uint8_t edgeMask, int n)
{
    // Ordered like the edges in StartPoint, not by bit value. n must be from 0 to below 4 *
    // CandidatesPerEdge to stay inside the table.
    static constexpr std::uint8_t edgeBits[4] = { EdgeAbove, EdgeRight, EdgeBelow, EdgeLeft };
    return (edgeMask & edgeBits[n / CandidatesPerEdge]) != 0;
}

TPoint PixelOf(double x, double y)
{
    // Moves the origin from the centre to the top left corner, then truncates towards zero: x =
    // -397.5 gives pixel 2, and x = -400.5 still gives pixel 0.
    return { static_cast<std::int32_t>(x + 400.0), static_cast<std::int32_t>(y + 400.0) };
}

void TraceLines(
    const TraceSetup& setup, std::span<const LineRequest> requests, std::span<LineResult> results)
{
    RequestListFeed feed(requests, results);
    LaneTracer(setup, requests.size(), nullptr).Run(feed);
}

LineResult TraceLine(const TraceSetup& setup, const LineRequest& request)
{
    LineResult result;
    TraceLines(setup, std::span(&request, 1), std::span(&result, 1));
    return result;
}
