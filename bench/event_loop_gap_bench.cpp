// The largest gap between two handled events during whole "Start Cal" runs,
// with the run pumping a real Qt event loop through ProcessMessages exactly
// where the window's run pumps it: once per grid row, once per candidate line
// and, with worker threads, while it waits for a line traced ahead. A 1 ms
// precise timer records how long the loop went without handling events; the
// window must never go 50 ms without. The plain single-thread run is
// measured beside the fast one for comparison.

#include "calc/calculation_run.h"
#include "cli/headless_host.h"
#include "pattern/pattern_file.h"
#include "toolkit/application.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The headless host, but its Pump hands control to the Qt event loop.
class PumpingHost final : public CalculationHost {
public:
    PumpingHost(const PatternGridData& grid, const std::string& name)
        : host_(grid, 2, name, false)
    { }
    Canvas& DrawingCanvas() override { return host_.DrawingCanvas(); }
    PatternGridData& Grid() override { return host_.Grid(); }
    void Pump() override { ProcessMessages(); }
    void ShowMessage(std::string_view text) override { host_.ShowMessage(text); }
    void SetCaption(RunControl control, std::string_view text) override
    {
        host_.SetCaption(control, text);
    }
    void SetEnabled(RunControl control, bool enabled) override
    {
        host_.SetEnabled(control, enabled);
    }
    bool Calculating() override { return host_.Calculating(); }
    void SetCalculating(bool on) override { host_.SetCalculating(on); }
    int DensityIndex() override { return host_.DensityIndex(); }
    [[noreturn]] void Exit(int status) override { host_.Exit(status); }

private:
    HeadlessHost host_;
};

// Runs the calculation on the grid and returns the largest gap in ms.
double LargestGapMs(
    const PatternGridData& grid, const std::string& name, const LineSourceOptions& options)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
    };
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, tick);
    PumpingHost host(grid, name);
    timer.start();
    clock.start();
    RunCalculation(host, options);
    tick(); // the stretch after the last handled event counts as well
    timer.stop();
    return static_cast<double>(largest) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    std::vector<std::string> examples(argv + 1, argv + argc);
    if (examples.empty())
        examples = { "heavy_comb", "comb" };

    const LineSourceOptions fast = AllCoresLineSourceOptions();
    std::printf(
        "Largest gap between handled events during a whole run (the window needs < 50 ms):\n");
    int status = 0;
    for (const std::string& example : examples) {
        PatternGridData grid;
        const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
        if (!LoadPatternFile(path, grid)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            status = 1;
            continue;
        }
        const double plain = LargestGapMs(grid, example, { FieldKernel::Reference, 1 });
        const double quick = LargestGapMs(grid, example, fast);
        std::printf("  %s: scalar, 1 thread %.1f ms; auto, %d cores %.1f ms (ratio %.1fx)\n",
            example.c_str(), plain, fast.threads, quick, plain / quick);
    }
    return status;
}
