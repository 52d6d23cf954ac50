/*
 * Runs the tracing stage of a pass: it takes the lines one by one from a line source, tallies how
 * they ended, sums their flux and draws them if the host shows a drawing. The host's event pump
 * runs before each candidate and may clear the Calculating flag, which ends the stage with the sum
 * reached so far. Lines may be traced ahead on other threads, but they are counted, summed and
 * drawn here, on the calling thread.
 */
#include "calc/trace_field_lines.h"

#include "calc/format_fixed.h"
#include "calc/headless_pass.h"

#include <string>

int LineDensityOf(int densityIndex)
{
    switch (densityIndex) {
    case 0:
        return 8;
    case 1:
        return 16;
    case 2:
        return 32;
    case 3:
        return 64;
    default:
        return 0;
    }
}

void DrawLinePath(Canvas& canvas, const LineResult& line)
{
    const auto& path = line.path;
    // Each segment runs backwards, from point t to t - 1, and LineTo leaves out its end pixel, so
    // the path's last point is plotted and its first is not. A path of fewer than two points draws
    // nothing.
    for (std::size_t t = 1; t < path.size(); ++t) {
        canvas.MoveTo(path[t].x, path[t].y);
        canvas.LineTo(path[t - 1].x, path[t - 1].y);
    }
}

namespace {

void Count(const LineResult& line, PassLineCounts& counts)
{
    if (line.end == LineEnd::Suppressed)
        return;
    ++counts.live;
    counts.steps += line.steps;
    switch (line.end) {
    case LineEnd::AtCdrv:
        ++counts.cdrv;
        break;
    case LineEnd::AtGnd:
        ++counts.gnd;
        break;
    case LineEnd::AtFinger:
        ++counts.finger;
        break;
    // Any end not named above lands here, so live stays the sum of cdrv, gnd, finger and
    // exhausted.
    default:
        ++counts.exhausted;
        break;
    }
}

} // namespace

double TraceFieldLines(CalculationHost& host, const ChargeModel& model, int pass,
    const LineSourceOptions& options, PassLineCounts& counts)
{
    double fluxSum = 0.0;
    const int lineDensity = LineDensityOf(host.DensityIndex());
    if (lineDensity == 0)
        host.Exit(-1); // the drop-down list offers only four choices

    host.SetCaption(RunControl::Button5, "Skip Cal");

    const FieldSources sources(model);
    const TraceSetup setup { &model, sources.Arrays(), options.kernel };
    // While a line traced ahead is not ready, keep the host responsive, but
    // only while the run goes on: once "Skip Cal" has cleared the flag, the
    // events behind it wait for the next candidate's pump, as they would
    // if the line were being traced right here.
    const bool drawing = host.ShowsDrawing();
    const bool progressShown = host.ShowsProgress();
    const auto lines = MakeLineSource(setup, drawing ? lineDensity : 0, options, [&host] {
        if (host.Calculating())
            host.Pump();
    });
    Canvas* canvas = drawing ? &host.DrawingCanvas() : nullptr;
    const int cinCount = static_cast<int>(model.CinCount());
    const double candidates = static_cast<double>(CandidatesPerCin * cinCount);
    const double progressBase = pass == 0 ? 0.0 : 50.0;

    for (int i = 0; i < cinCount && host.Calculating(); ++i) {
        for (int n = 0; n < CandidatesPerCin; ++n) {
            host.Pump();
            if (progressShown) {
                const double done = static_cast<double>(CandidatesPerCin * i + n);
                // Each pass fills half of the scale. With 4 Cin cells, i = 1 and n = 128 give 384
                // / 1024 * 50 = 18.75, shown as such in pass 0 and moved up by 50 to 68.75 in pass
                // 1.
                double progress = done / candidates * 50.0;
                if (pass != 0)
                    progress = progress + progressBase;
                host.SetCaption(RunControl::Label25, FormatFixed(progress, 3, 0) + "%");
            }
            // Tested after the pump and before Get, so a candidate at which the run is stopped
            // adds nothing to the counts or the sum.
            if (!host.Calculating())
                return fluxSum * 100.0;

            const LineResult& line = lines->Get(i, n);
            Count(line, counts);
            // Rounding makes a floating-point sum depend on its order, so the flux is added in
            // candidate order, whichever thread traced the line.
            fluxSum = AddLineFlux(fluxSum, line);
            if (canvas != nullptr)
                DrawLinePath(*canvas, line);
        }
    }
    return fluxSum * 100.0;
}
