// The field's picture beside the solve it draws: the study of each example
// at refinement 1 with the field kept (SolveCapacitance with keepField), and
// the sections made from it (MakeFieldSections: the potential's raster,
// equipotentials, field lines, conductors), with the kept field's bytes, the
// raster's samples and the lines traced as counters.

#include "field_section/field_sections.h"
#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/mpi_environment.h"

#include <benchmark/benchmark.h>
#include <optional>
#include <string>

namespace {

// Fills the caller's pattern and solves it with the field kept. An unreadable file returns
// nullopt, but a solve without a field is marked as an error and its figures are still returned,
// so callers must test both the figures and their field before use.
std::optional<CapacitanceFigures> KeptStudy(
    benchmark::State& state, const char* example, PatternGridData& pattern)
{
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
    if (!LoadPatternFile(path, pattern)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return std::nullopt;
    }
    CapacitanceRequest request;
    request.keepField = true;
    auto figures = SolveCapacitance(pattern, request);
    if (!figures || !figures->field)
        state.SkipWithError("no field");
    return figures;
}

// Adds up the potentials at eight bytes each and the conductor entries at one byte each, so a
// solution with 1000 of both counts 9000 bytes. The finger's solution is optional: its pointer is
// null when absent and the loop skips it.
double KeptBytes(const SolvedField& field)
{
    double bytes = 0.0;
    for (const FieldSolution* s : { &field.untouched, field.touched ? &*field.touched : nullptr })
        if (s)
            bytes += static_cast<double>(
                s->potential.size() * sizeof(double) + s->grid.conductor.size());
    return bytes;
}

// Times the whole of KeptStudy, reading the pattern file included, since the call sits inside the
// loop.
void Study(benchmark::State& state, const char* example)
{
    PatternGridData pattern;
    for (auto _ : state) {
        const auto figures = KeptStudy(state, example, pattern);
        // KeptStudy has already reported the error by now, so leaving the loop is enough.
        if (!figures || !figures->field)
            return;
        state.counters["kept_bytes"] = KeptBytes(*figures->field);
    }
}

void Sections(benchmark::State& state, const char* example)
{
    PatternGridData pattern;
    // Solved once ahead of the loop, so that only MakeFieldSections is timed.
    const auto figures = KeptStudy(state, example, pattern);
    if (!figures || !figures->field)
        return;
    // Left at its defaults, as KeptStudy leaves its request apart from keepField; a change to one
    // needs the same change in the other for the sections to suit the solved field.
    const FieldSolveSetting setting;
    const SectionLine line = DefaultSectionLine(pattern, setting);
    std::size_t lines = 0, samples = 0;
    for (auto _ : state) {
        const FieldSections sections = MakeFieldSections(*figures->field, line, setting, example);
        // Lines are summed over both panels, while the samples below are those of the finger-free
        // panel alone.
        lines = sections.untouched.fieldLines.size()
            + (sections.touched ? sections.touched->fieldLines.size() : 0);
        samples = sections.untouched.potential.size();
        benchmark::DoNotOptimize(sections.untouched.potential.data());
    }
    state.counters["field_lines"] = static_cast<double>(lines);
    state.counters["samples_a_panel"] = static_cast<double>(samples);
}

// Initialising this constant registers the benchmarks before main runs them. The iteration counts
// are fixed because a study is slow, and the CPU time is the whole process's, so work on other
// threads counts too.
const bool registered = [] {
    for (const char* example : { "button_ring", "slider", "comb" }) {
        benchmark::RegisterBenchmark(
            (std::string("StudyKeepingTheField/") + example).c_str(), Study, example)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark(
            (std::string("Sections/") + example).c_str(), Sections, example)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(5);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    // Must come before the first solve, which RunSpecifiedBenchmarks starts; registration has only
    // recorded the functions.
    PrepareMpiEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
