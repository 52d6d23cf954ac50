#include "calc/field_line_tracer.h"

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
    static constexpr std::uint8_t edgeBits[4] = { EdgeAbove, EdgeRight, EdgeBelow, EdgeLeft };
    return (edgeMask & edgeBits[n / CandidatesPerEdge]) != 0;
}

TPoint PixelOf(double x, double y)
{
    return { static_cast<std::int32_t>(x + 400.0), static_cast<std::int32_t>(y + 400.0) };
}

namespace {

// P is captured by a conductor cell when it lies strictly inside its square.
bool Captures(const std::vector<double>& xs, const std::vector<double>& ys, double px, double py)
{
    const double half = 5.0 * StepSize;
    for (std::size_t j = 0; j < xs.size(); ++j)
        if (std::fabs(xs[j] - px) < half && std::fabs(ys[j] - py) < half)
            return true;
    return false;
}

// Lines in flight, structure of arrays, one entry per lane. Lanes [0, active)
// are live; a finished lane is replaced by the last live one.
struct LineBatch {
    std::vector<double> px, py, qx, qy, length, ex, ey;
    std::vector<std::int32_t> t;
    std::vector<std::size_t> request;
    std::size_t active = 0;

    explicit LineBatch(std::size_t width)
        : px(width)
        , py(width)
        , qx(width)
        , qy(width)
        , length(width)
        , ex(width)
        , ey(width)
        , t(width)
        , request(width)
    { }

    void Start(std::size_t requestIndex, ModelPoint p)
    {
        const std::size_t lane = active++;
        px[lane] = qx[lane] = p.x;
        py[lane] = qy[lane] = p.y;
        length[lane] = 0.0;
        t[lane] = 0;
        request[lane] = requestIndex;
    }

    void Retire(std::size_t lane)
    {
        const std::size_t last = --active;
        px[lane] = px[last];
        py[lane] = py[last];
        qx[lane] = qx[last];
        qy[lane] = qy[last];
        length[lane] = length[last];
        ex[lane] = ex[last];
        ey[lane] = ey[last];
        t[lane] = t[last];
        request[lane] = request[last];
    }
};

void AppendPixel(std::vector<TPoint>& path, TPoint pixel)
{
    if (path.empty() || path.back().x != pixel.x || path.back().y != pixel.y)
        path.push_back(pixel);
}

// One step of the line in `lane`, its field already in ex/ey. Returns true
// when the line has ended (the result is then written).
bool Step(const ChargeModel& model, LineBatch& b, std::size_t lane, bool drawn, LineResult& result)
{
    const double ex = b.ex[lane];
    const double ey = b.ey[lane];
    const double norm = std::fabs(ex) + std::fabs(ey);
    const double dx = ex / norm * StepSize;
    const double dy = ey / norm * StepSize;
    // On a charge the field is undefined (0/0), and where it vanishes it
    // gives no direction: either way the line cannot go on. It ends like a
    // line out of steps, adding nothing, before its segment is drawn.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        result.end = LineEnd::Exhausted;
        result.steps = b.t[lane];
        return true;
    }
    double& px = b.px[lane];
    double& py = b.py[lane];
    double& qx = b.qx[lane];
    double& qy = b.qy[lane];
    double& length = b.length[lane];
    if (drawn)
        AppendPixel(result.path, PixelOf(px, py));
    const double sx = px - qx;
    const double sy = py - qy;
    length = length + std::sqrt(sx * sx + sy * sy);
    if (length == 0.0)
        length = 1e-9;
    qx = px;
    qy = py;
    px = px + dx;
    py = py + dy;

    LineEnd end = LineEnd::Exhausted;
    if (Captures(model.CdrvX, model.CdrvY, px, py))
        end = LineEnd::Cdrv;
    else if (Captures(model.GndX, model.GndY, px, py))
        end = LineEnd::Gnd;
    else if (Captures(model.FingerX, model.FingerY, px, py))
        end = LineEnd::Finger;
    b.t[lane] = b.t[lane] + 1;
    if (end != LineEnd::Exhausted || b.t[lane] >= MaxSteps) {
        result.end = end;
        result.length = length;
        result.steps = b.t[lane];
        return true;
    }
    return false;
}

} // namespace

void TraceLines(
    const TraceSetup& setup, std::span<const LineRequest> requests, std::span<LineResult> results)
{
    const ChargeModel& model = *setup.model;
    LineBatch batch(requests.size());
    for (std::size_t k = 0; k < requests.size(); ++k) {
        const LineRequest& r = requests[k];
        const auto cin = static_cast<std::size_t>(r.cin);
        results[k] = LineResult {};
        if (EdgeSuppressed(model.EdgeMask[cin], r.n))
            continue;
        batch.Start(k, StartPoint(model.CinX[cin], model.CinY[cin], r.n));
    }
    while (batch.active > 0) {
        FieldAtPoints(setup.kernel, setup.charges, batch.px.data(), batch.py.data(),
            batch.ex.data(), batch.ey.data(), batch.active);
        for (std::size_t lane = 0; lane < batch.active;) {
            const std::size_t k = batch.request[lane];
            if (Step(model, batch, lane, requests[k].drawn, results[k]))
                batch.Retire(lane);
            else
                ++lane;
        }
    }
}

LineResult TraceLine(const TraceSetup& setup, const LineRequest& request)
{
    LineResult result;
    TraceLines(setup, std::span(&request, 1), std::span(&result, 1));
    return result;
}
