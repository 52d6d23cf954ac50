// The largest gap between two handled events during whole "Start Cal" runs
// in the real window (offscreen): the run pumps the event loop once per grid
// row, once per candidate line and, with worker threads, while it waits for
// a line traced ahead. A 1 ms precise timer records how long the loop went
// without handling events; the window must never go 50 ms without. The
// plain single-thread run is measured beside the window's own for comparison.

#include "app/form/window_calculation_host.h"
#include "calc/calculation_run.h"
#include "event_loop_gap.h"
#include "offscreen_form.h"
#include "pattern/pattern_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the calculation in the window and returns the largest gap in ms.
double LargestGapMs(TForm1& form, const LineSourceOptions& options)
{
    EventLoopGap gap;
    WindowCalculationHost host(form);
    gap.Start();
    RunCalculation(host, options);
    return gap.StopMs();
}

} // namespace

int main(int argc, char** argv)
{
    OffscreenForm bench(argc, argv, { "heavy_comb", "comb" });
    TForm1& form = bench.form;
    const std::vector<std::string>& examples = bench.examples;

    const LineSourceOptions fast = AllCoresLineSourceOptions();
    std::printf(
        "Largest gap between handled events during a whole run (the window needs < 50 ms):\n");
    int status = 0;
    for (const std::string& example : examples) {
        const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
        if (!LoadPatternFile(path, PatternGrid)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            status = 1;
            continue;
        }
        const double plain = LargestGapMs(form, { FieldKernel::Reference, 1 });
        const double quick = LargestGapMs(form, fast);
        std::printf("  %s: scalar, 1 thread %.1f ms; auto, %d cores %.1f ms (ratio %.1fx)\n",
            example.c_str(), plain, fast.threads, quick, plain / quick);
    }
    return status;
}
