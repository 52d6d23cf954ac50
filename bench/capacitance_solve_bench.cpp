// One field solve of each example at refinement 1 and 2 with the default
// stack-up: Cdrv at 1 V, no finger, the solve behind Cm0. Reports the grid's
// nodes and the conjugate-gradient iterations beside the time per solve.

#include "pattern/pattern_file.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

void SolveExample(benchmark::State& state, const char* example, int refinement)
{
    PatternGridData pattern;
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
    if (!LoadPatternFile(path, pattern)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    StackUp stackUp;
    stackUp.refinement = refinement;
    const FieldGrid grid = BuildLayoutGrid(pattern, stackUp, false);
    std::array<double, LayoutConductorCount> volts {};
    volts[CdrvConductor] = 1.0;
    int iterations = 0;
    for (auto _ : state) {
        const PotentialSolution solution = SolvePotential(grid, volts);
        iterations = solution.iterations;
        benchmark::DoNotOptimize(solution.potential.data());
    }
    state.counters["nodes"] = static_cast<double>(grid.NodeCount());
    state.counters["iterations"] = iterations;
}

const bool registered = [] {
    for (const char* example :
        { "button_ring", "button_no_finger", "slider", "comb", "heavy_comb" }) {
        for (int refinement : { 1, 2 }) {
            benchmark::RegisterBenchmark(
                (std::string("Solve/") + example + "/r" + std::to_string(refinement)).c_str(),
                SolveExample, example, refinement)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(refinement == 1 ? 3 : 1);
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
