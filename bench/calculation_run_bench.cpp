// Whole "Start Cal" runs of the example layouts, both passes, headless: the
// time a user waits, and the charge evaluations per second behind it (every
// traced step evaluates the field of every charge of its pass).

#include "calc/calculation_run.h"
#include "calc/conductor_census.h"
#include "cli/headless_host.h"
#include "pattern/pattern_file.h"
#include "speedup_reporter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Times complete calculation runs of the example layouts and derives a throughput from the step
// counts each run reports. A static initialiser registers the 5 examples times 3 variants, so all
// 15 benchmarks exist before main starts the library. Each benchmark loads its pattern once,
// outside the timed loop, then builds a new host for every iteration and adds that run's
// evaluations to a total for the rate counter. Registration and main are tied by name: the
// baseline passed in main must spell one variant exactly.
struct RunCase {
    const char* example;
    FieldKernel kernel;
    int threads; // 0: every core
};

// Charge evaluations of one run: each pass's steps times its charge count.
double ChargeEvaluations(const PatternGridData& grid, const RunReport& report)
{
    double evaluations = 0.0;
    const CellKind fingerKinds[2] = { NoFingerKind, Finger };
    for (int pass = 0; pass < 2; ++pass) {
        const auto& counts = report.passes[static_cast<std::size_t>(pass)];
        // A pass without counts adds nothing; otherwise 1,000 steps against 200 charges add
        // 200,000.
        if (counts)
            evaluations += static_cast<double>(counts->steps)
                * TakeCensus(grid, fingerKinds[pass]).Charges();
    }
    return evaluations;
}

void RunExample(benchmark::State& state, RunCase c)
{
    PatternGridData grid;
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + c.example + ".pat";
    if (!LoadPatternFile(path, grid)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    const int threads
        = c.threads > 0 ? c.threads : static_cast<int>(std::thread::hardware_concurrency());
    double evaluations = 0.0;
    for (auto _ : state) {
        HeadlessHost host(grid, 2, c.example, false, false);
        const RunReport report = RunCalculation(host, { c.kernel, threads });
        evaluations += ChargeEvaluations(host.Grid(), report);
        benchmark::DoNotOptimize(report.passResult);
    }
    state.counters["charge_evals_per_s"]
        = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}

const bool registered = [] {
    const char* examples[] = { "button_ring", "button_no_finger", "slider", "comb", "heavy_comb" };
    const RunCase variants[] = {
        { nullptr, FieldKernel::Reference, 1 },
        { nullptr, FieldKernel::Auto, 1 },
        { nullptr, FieldKernel::Auto, 0 },
    };
    for (const char* example : examples) {
        for (RunCase c : variants) {
            c.example = example;
            const std::string name = std::string("BM_Run/") + example + "/"
                + (c.kernel == FieldKernel::Reference ? "scalar" : "auto") + "_"
                + (c.threads == 0 ? "all_cores" : "1_thread");
            // The lambda copies c, because the loop variable is gone by the time the benchmark
            // runs.
            auto* b = benchmark::RegisterBenchmark(
                name.c_str(), [c](benchmark::State& state) { RunExample(state, c); });
            // Wall time is used because work on other threads does not show in the main thread's
            // CPU time; the rate counter is divided by it as well.
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
        }
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithSpeedups(argc, argv, "scalar_1_thread");
}
