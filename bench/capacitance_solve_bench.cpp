// The field solve of each example at refinement 1 and 2 with the default
// stack-up, Cdrv at 1 V and no finger (the solve behind Cm0), in its two
// parts: making the solver (assembly and BoomerAMG's set-up, once per mesh)
// and one solve on it from zero, then from the answer of a voltage set 2 %
// away (a warm start). Reports the grid's nodes and the conjugate-gradient
// iterations beside the times.

#include "pattern/pattern_file.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <benchmark/benchmark.h>
#include <optional>
#include <string>

namespace {

enum class Part { SetUp, Solve, WarmSolve };

std::optional<FieldGrid> ExampleGrid(benchmark::State& state, const char* example, int refinement)
{
    PatternGridData pattern;
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
    if (!LoadPatternFile(path, pattern)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return std::nullopt;
    }
    StackUp stackUp;
    stackUp.refinement = refinement;
    return BuildLayoutGrid(pattern, stackUp, false);
}

void SolveExample(benchmark::State& state, const char* example, int refinement, Part part)
{
    const std::optional<FieldGrid> grid = ExampleGrid(state, example, refinement);
    if (!grid)
        return;
    std::array<double, LayoutConductorCount> volts {};
    volts[CdrvConductor] = 1.0;
    int iterations = 0;
    if (part == Part::SetUp) {
        for (auto _ : state) {
            PotentialSolver solver(*grid);
            benchmark::DoNotOptimize(&solver);
        }
    } else {
        PotentialSolver solver(*grid);
        std::vector<double> guess;
        if (part == Part::WarmSolve) {
            std::array<double, LayoutConductorCount> nearby = volts;
            nearby[CdrvConductor] = 1.02;
            guess = solver.Solve(nearby).potential;
        }
        for (auto _ : state) {
            const PotentialSolution solution = solver.Solve(volts, guess);
            iterations = solution.iterations;
            benchmark::DoNotOptimize(solution.potential.data());
        }
        state.counters["iterations"] = iterations;
    }
    state.counters["nodes"] = static_cast<double>(grid->NodeCount());
}

const bool registered = [] {
    const std::array<std::pair<const char*, Part>, 3> parts { { { "SetUp", Part::SetUp },
        { "Solve", Part::Solve }, { "WarmSolve", Part::WarmSolve } } };
    for (const char* example :
        { "button_ring", "button_no_finger", "slider", "comb", "heavy_comb" }) {
        for (int refinement : { 1, 2 }) {
            for (const auto& [name, part] : parts) {
                benchmark::RegisterBenchmark(
                    (std::string(name) + "/" + example + "/r" + std::to_string(refinement)).c_str(),
                    SolveExample, example, refinement, part)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->Iterations(refinement == 1 ? 3 : 1);
            }
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
