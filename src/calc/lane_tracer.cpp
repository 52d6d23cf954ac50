#include "calc/lane_tracer.h"

#include <bit>
#include <cmath>

namespace {

// The capture test as written: the lists in order Cdrv, GND, finger, each in
// model order, the first charge whose cell holds P strictly inside decides.
bool ListCaptures(
    const std::vector<double>& xs, const std::vector<double>& ys, double px, double py)
{
    const double half = 5.0 * StepSize;
    for (std::size_t j = 0; j < xs.size(); ++j)
        if (std::fabs(xs[j] - px) < half && std::fabs(ys[j] - py) < half)
            return true;
    return false;
}

void AppendPixel(std::vector<TPoint>& path, TPoint pixel)
{
    if (path.empty() || path.back().x != pixel.x || path.back().y != pixel.y)
        path.push_back(pixel);
}

} // namespace

bool RequestListFeed::Next(LineRequest& request, LineResult*& result)
{
    if (next_ == requests_.size())
        return false;
    request = requests_[next_];
    result = &results_[next_];
    ++next_;
    return true;
}

LaneTracer::LaneTracer(
    const TraceSetup& setup, std::size_t width, const CaptureCells* cells, Circling circling)
    : setup_(setup)
    , cells_(cells)
    , width_(width)
    , circling_(circling)
    , px_(width)
    , py_(width)
    , qx_(width)
    , qy_(width)
    , length_(width)
    , ex_(width)
    , ey_(width)
    , t_(width)
    , checkX_(width)
    , checkY_(width)
    , nextCheckpoint_(width)
    , drawn_(width)
    , result_(width)
{ }

void LaneTracer::Run(LineFeed& feed, const std::atomic<bool>* stop)
{
    LineRequest request;
    LineResult* result = nullptr;
    for (;;) {
        while (active_ < width_ && feed.Next(request, result)) {
            if (!Start(request, *result))
                feed.Ended(*result);
        }
        if (active_ == 0)
            return;
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            active_ = 0;
            return;
        }
        FieldAtPoints(
            setup_.kernel, setup_.charges, px_.data(), py_.data(), ex_.data(), ey_.data(), active_);
        for (std::size_t lane = 0; lane < active_;) {
            if (Step(lane)) {
                feed.Ended(*result_[lane]);
                Retire(lane);
            } else {
                ++lane;
            }
        }
    }
}

// Puts a line into the next free lane; false (the result already written)
// when its edge is shared with another Cin cell and it is not traced.
bool LaneTracer::Start(const LineRequest& request, LineResult& result)
{
    const ChargeModel& model = *setup_.model;
    const auto cin = static_cast<std::size_t>(request.cin);
    result.end = LineEnd::Suppressed;
    result.length = 0.0;
    result.steps = 0;
    result.path.clear(); // keeps its memory for the next line
    if (EdgeSuppressed(model.EdgeMask[cin], request.n))
        return false;
    const ModelPoint p = StartPoint(model.CinX[cin], model.CinY[cin], request.n);
    const std::size_t lane = active_++;
    px_[lane] = qx_[lane] = p.x;
    py_[lane] = qy_[lane] = p.y;
    length_[lane] = 0.0;
    t_[lane] = 0;
    checkX_[lane] = std::bit_cast<std::uint64_t>(p.x);
    checkY_[lane] = std::bit_cast<std::uint64_t>(p.y);
    nextCheckpoint_[lane] = 1;
    drawn_[lane] = request.drawn ? 1 : 0;
    result_[lane] = &result;
    return true;
}

LineEnd LaneTracer::CaptureAt(double px, double py) const
{
    if (cells_ != nullptr)
        return cells_->At(px, py);
    const ChargeModel& model = *setup_.model;
    if (ListCaptures(model.CdrvX, model.CdrvY, px, py))
        return LineEnd::AtCdrv;
    if (ListCaptures(model.GndX, model.GndY, px, py))
        return LineEnd::AtGnd;
    if (ListCaptures(model.FingerX, model.FingerY, px, py))
        return LineEnd::AtFinger;
    return LineEnd::Exhausted;
}

// One step of the line in `lane`, its field already in ex_/ey_. Returns true
// when the line has ended (its result is then complete).
bool LaneTracer::Step(std::size_t lane)
{
    LineResult& result = *result_[lane];
    const double ex = ex_[lane];
    const double ey = ey_[lane];
    const double norm = std::fabs(ex) + std::fabs(ey);
    const double dx = ex / norm * StepSize;
    const double dy = ey / norm * StepSize;
    // On a charge the field is undefined (0/0), and where it vanishes it
    // gives no direction: either way the line cannot go on. It ends like a
    // line out of steps, adding nothing, before its segment is drawn.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        result.end = LineEnd::Exhausted;
        result.steps = t_[lane];
        return true;
    }
    double& px = px_[lane];
    double& py = py_[lane];
    double& length = length_[lane];
    if (drawn_[lane] != 0)
        AppendPixel(result.path, PixelOf(px, py));
    const double sx = px - qx_[lane];
    const double sy = py - qy_[lane];
    length = length + std::sqrt(sx * sx + sy * sy);
    if (length == 0.0)
        length = 1e-9;
    qx_[lane] = px;
    qy_[lane] = py;
    px = px + dx;
    py = py + dy;

    const LineEnd end = CaptureAt(px, py);
    t_[lane] = t_[lane] + 1;
    if (end != LineEnd::Exhausted || t_[lane] >= MaxSteps) {
        result.end = end;
        if (end != LineEnd::Exhausted)
            result.length = length;
        result.steps = t_[lane];
        return true;
    }
    if (circling_ == Circling::Stop && FoundCircling(lane)) {
        ++circlingStopped_;
        result.end = LineEnd::Exhausted;
        result.steps = MaxSteps;
        return true;
    }
    return false;
}

// Whether the lane's line, just moved to its point p(t), is back at the
// checkpoint p(c), c < t, and so circling with period t - c. Traced out, it
// would go on through p(t + k) = p(c + k) and end out of steps. Its path
// would go on to the pixel of p(t) and then, for each later point, repeat a
// pair of consecutive pixels the path already holds: the pair at t + k + 1
// and t + k is the pair at c + k + 1 and c + k, with c + 1 <= c + k + 1 <= t
// once k < t - c, and so on by the period. Segments are drawn between
// consecutive path pixels in one pen, so the repeated ones set pixels already
// set: the path up to p(t) draws exactly what the whole line draws.
bool LaneTracer::FoundCircling(std::size_t lane)
{
    const std::uint64_t x = std::bit_cast<std::uint64_t>(px_[lane]);
    const std::uint64_t y = std::bit_cast<std::uint64_t>(py_[lane]);
    if (x == checkX_[lane] && y == checkY_[lane]) {
        if (drawn_[lane] != 0)
            AppendPixel(result_[lane]->path, PixelOf(px_[lane], py_[lane]));
        return true;
    }
    // Brent's checkpoints: a cycle of period P entered by step c is found
    // by the step after the first checkpoint at or beyond both c and P.
    if (t_[lane] == nextCheckpoint_[lane]) {
        checkX_[lane] = x;
        checkY_[lane] = y;
        nextCheckpoint_[lane] = 2 * nextCheckpoint_[lane];
    }
    return false;
}

// Frees a lane by moving the last busy lane into it.
void LaneTracer::Retire(std::size_t lane)
{
    const std::size_t last = --active_;
    px_[lane] = px_[last];
    py_[lane] = py_[last];
    qx_[lane] = qx_[last];
    qy_[lane] = qy_[last];
    length_[lane] = length_[last];
    ex_[lane] = ex_[last];
    ey_[lane] = ey_[last];
    t_[lane] = t_[last];
    checkX_[lane] = checkX_[last];
    checkY_[lane] = checkY_[last];
    nextCheckpoint_[lane] = nextCheckpoint_[last];
    drawn_[lane] = drawn_[last];
    result_[lane] = result_[last];
}
