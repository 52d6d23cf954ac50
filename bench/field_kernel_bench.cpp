// Charge evaluations per second of the field kernels: the reference scalar
// loop, the Auto kernel on the best instruction set, and each width of the
// built-in kernel and instruction set of Highway's this machine runs, pinned
// one at a time. A batch of points the size the
// tracer hands over, against a model-sized set of charges.

#include "calc/field_kernel.h"
#include "calc/field_kernel_simd.h"
#include "calc/parallel_line_source.h"
#include "speedup_reporter.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPoints = ParallelLineSource::LanesPerWorker;
constexpr std::size_t kCharges = 1000;

struct KernelInput {
    std::vector<double> cx, cy, q, px, py;
    std::vector<double> ex = std::vector<double>(kPoints), ey = std::vector<double>(kPoints);

    KernelInput()
    {
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int> cell(0, 79);
        std::uniform_real_distribution<double> weight(0.01, 0.3);
        std::uniform_real_distribution<double> area(-300.0, 300.0);
        for (std::size_t j = 0; j < kCharges; ++j) {
            cx.push_back(10 * cell(rng) + 5 - 400);
            cy.push_back(10 * cell(rng) + 5 - 400);
            q.push_back(j % 4 == 0 ? weight(rng) : -weight(rng));
        }
        for (std::size_t i = 0; i < kPoints; ++i) {
            px.push_back(area(rng));
            py.push_back(area(rng));
        }
    }
    ChargeArrays Charges() const { return { cx.data(), cy.data(), q.data(), kCharges }; }
};

void Run(benchmark::State& state, FieldKernel kernel)
{
    static const KernelInput input;
    std::vector<double> ex(kPoints), ey(kPoints);
    for (auto _ : state) {
        FieldAtPoints(kernel, input.Charges(), input.px.data(), input.py.data(), ex.data(),
            ey.data(), kPoints);
        benchmark::DoNotOptimize(ex.data());
        benchmark::DoNotOptimize(ey.data());
        benchmark::ClobberMemory();
    }
    state.counters["charge_evals_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kPoints * kCharges), benchmark::Counter::kIsRate);
}

// Registered as FieldKernel/<variant>, so the report ends with each one's
// speed-up over FieldKernel/Reference.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("FieldKernel/Reference",
        [](benchmark::State& state) { Run(state, FieldKernel::Reference); });
    benchmark::RegisterBenchmark("FieldKernel/Auto", [](benchmark::State& state) {
        state.SetLabel(std::string(AutoKernelTarget()));
        Run(state, FieldKernel::Auto);
    });
    // Each width of the built-in kernel and each instruction set of
    // Highway's, pinned for its own run only.
    for (const int lanes : RunnableBuiltInLanes()) {
        const std::string name = "FieldKernel/BuiltIn_" + std::string(BuiltInTarget(lanes));
        benchmark::RegisterBenchmark(name.c_str(), [lanes](benchmark::State& state) {
            SetBuiltInLanesForTest(lanes);
            Run(state, FieldKernel::BuiltIn);
            SetBuiltInLanesForTest(0);
        });
    }
    for (const std::int64_t target : RunnableSimdTargets()) {
        const std::string name = std::string("FieldKernel/") + hwy::TargetName(target);
        benchmark::RegisterBenchmark(name.c_str(), [target](benchmark::State& state) {
            hwy::SetSupportedTargetsForTest(target);
            Run(state, FieldKernel::Highway);
            hwy::SetSupportedTargetsForTest(0);
        });
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithSpeedups(argc, argv, "Reference");
}
