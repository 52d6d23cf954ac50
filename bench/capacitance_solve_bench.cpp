// The field solve of each example at refinement 1 and 2 with the default
// stack-up, in its parts: making the solver on the finger-free grid
// (assembly and BoomerAMG's set-up, once per mesh); one solve on it with Cin
// at 1 V (the solve behind Cm0 and Cp) from zero, then from the answer of a
// voltage set 2 % away (a warm start); the finger's grid assembled in its
// place, keeping the hierarchy (PotentialSolver::SwitchGrid); the solve
// with the finger on it from the finger-free answer (behind Cm1); and the
// whole study as SolveCapacitance runs it (both meshes of the error
// estimate, every solve, the coarser mesh's answers starting the finer
// mesh's). Reports the grid's nodes and the conjugate-gradient iterations
// beside the times.

#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/layout_grid.h"
#include "physics/mpi_environment.h"
#include "physics/potential_solve.h"

#include <array>
#include <benchmark/benchmark.h>
#include <numeric>
#include <optional>
#include <string>

namespace {

enum class Part { SetUp, Solve, WarmSolve, Assembly, TouchedSolve, Study };

std::optional<PatternGridData> Example(benchmark::State& state, const char* example)
{
    PatternGridData pattern;
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
    if (!LoadPatternFile(path, pattern)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return std::nullopt;
    }
    return pattern;
}

// The whole study; its iterations summed over every solve of both meshes.
void SolveStudy(benchmark::State& state, const PatternGridData& pattern, const StackUp& stackUp)
{
    int iterations = 0;
    std::size_t solves = 0;
    for (auto _ : state) {
        const auto figures = SolveCapacitance(pattern, { .setting = { .stackUp = stackUp } });
        if (!figures) {
            state.SkipWithError("no figures");
            return;
        }
        iterations = 0;
        solves = 0;
        for (const MeshLevelFigures& level : figures->levels) {
            iterations
                = std::accumulate(level.iterations.begin(), level.iterations.end(), iterations);
            solves += level.iterations.size();
        }
        state.counters["nodes"] = static_cast<double>(figures->nodes);
    }
    state.counters["iterations"] = iterations;
    state.counters["solves"] = static_cast<double>(solves);
}

void SolveExample(benchmark::State& state, const char* example, int refinement, Part part)
{
    const std::optional<PatternGridData> pattern = Example(state, example);
    if (!pattern)
        return;
    StackUp stackUp;
    stackUp.refinement = refinement;
    if (part == Part::Study) {
        SolveStudy(state, *pattern, stackUp);
        return;
    }
    const FieldGrid grid = BuildLayoutGrid(*pattern, stackUp, false);
    const FieldGrid touched = BuildLayoutGrid(*pattern, stackUp, true);
    std::array<double, LayoutConductorCount> volts {};
    volts[CinConductor] = 1.0;
    int iterations = 0;
    if (part == Part::SetUp) {
        for (auto _ : state) {
            PotentialSolver solver(grid);
            benchmark::DoNotOptimize(&solver);
        }
    } else if (part == Part::Assembly) {
        PotentialSolver solver(grid);
        bool withFinger = false;
        for (auto _ : state) {
            withFinger = !withFinger;
            solver.SwitchGrid(withFinger ? touched : grid);
        }
    } else {
        PotentialSolver solver(grid);
        std::vector<double> guess;
        if (part == Part::WarmSolve) {
            std::array<double, LayoutConductorCount> nearby = volts;
            nearby[CinConductor] = 1.02;
            guess = solver.Solve(nearby).potential;
        } else if (part == Part::TouchedSolve) {
            guess = solver.Solve(volts).potential;
            solver.SwitchGrid(touched);
        }
        for (auto _ : state) {
            const PotentialSolution solution = solver.Solve(volts, guess);
            iterations = solution.iterations;
            benchmark::DoNotOptimize(solution.potential.data());
        }
        state.counters["iterations"] = iterations;
    }
    state.counters["nodes"] = static_cast<double>(grid.NodeCount());
}

const bool registered = [] {
    const std::array<std::pair<const char*, Part>, 6> parts { { { "SetUp", Part::SetUp },
        { "Solve", Part::Solve }, { "WarmSolve", Part::WarmSolve }, { "Assembly", Part::Assembly },
        { "TouchedSolve", Part::TouchedSolve }, { "Study", Part::Study } } };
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

int main(int argc, char** argv)
{
    PrepareMpiEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
