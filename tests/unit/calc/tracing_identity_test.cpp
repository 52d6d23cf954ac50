// The fast ways of tracing - the vector kernel, constant-time capture, worker
// threads tracing ahead, circling lines stopped early - must not change a
// single bit of what a run shows: pass results, drive coupling, line counts
// and steps, every caption in order, and every pixel of the drawing, compared
// with the plain scalar tracing on one thread. "Skip Cal" must leave exactly
// the prefix that the plain tracing commits up to the same candidate.

#include "calc/calculation_run.h"
#include "calc/field_kernel.h"
#include "calc/field_kernel_simd.h"
#include "calc/line_source.h"
#include "pattern/pattern_file.h"
#include "run_outcome.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Layout {
    std::string name;
    PatternGridData grid;
    int densityIndex = 0;
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

// A walled square of random conductors: Cin, Cdrv, GND and finger cells
// scattered inside a GND ring, so every line ends within a few hundred steps.
Layout RandomWalledLayout(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> corner(2, 40);
    std::uniform_int_distribution<int> percent(0, 99);
    const int left = corner(rng), top = corner(rng) / 2, size = 14;
    Layout layout { "RandomWalled" + std::to_string(seed), {}, static_cast<int>(seed % 4) };
    for (int c = left; c < left + size; ++c) {
        for (int r = top; r < top + size; ++r) {
            const bool ring = c == left || r == top || c == left + size - 1 || r == top + size - 1;
            const int roll = percent(rng);
            CellKind kind = Empty;
            if (ring)
                kind = GND;
            else if (roll < 4)
                kind = Cin;
            else if (roll < 14)
                kind = Cdrv;
            else if (roll < 18)
                kind = GND;
            else if (roll < 22)
                kind = Finger;
            layout.grid.At(c, r) = kind;
        }
    }
    // Both electrodes present, and two Cin cells sharing an edge.
    layout.grid.At(left + 3, top + 3) = Cin;
    layout.grid.At(left + 4, top + 3) = Cin;
    layout.grid.At(left + 8, top + 9) = Cdrv;
    return layout;
}

// Nothing near the electrodes: every line runs out of steps.
Layout LinesRunOutOfSteps()
{
    Layout layout { "LinesRunOutOfSteps", {}, 0 };
    layout.grid.At(10, 10) = Cin;
    layout.grid.At(70, 50) = Cdrv;
    return layout;
}

// Rings of Cin cells around empty cells: in the plane, the field of the ring
// points into its middle from every side, so the lines leaving the inner
// edges are caught there and circle, bit for bit, until their steps run out.
// A finger fills one ring's middle in pass 1 only; a short drive bar and a
// ground post outside give the other lines somewhere to end.
Layout CinRingsTrapLines()
{
    Layout layout { "CinRingsTrapLines", {}, 0 };
    for (const int left : { 20, 30 }) {
        for (int c = left; c < left + 3; ++c)
            for (int r = 20; r < 23; ++r)
                layout.grid.At(c, r) = Cin;
    }
    layout.grid.At(21, 21) = Empty;
    layout.grid.At(31, 21) = Finger;
    for (int c = 18; c < 35; ++c)
        layout.grid.At(c, 26) = Cdrv;
    layout.grid.At(26, 17) = GND;
    return layout;
}

// One Cin cell among thousands of counter cells of every kind.
Layout OneCinAmongThousandsOfCounters()
{
    Layout layout { "OneCinAmongThousandsOfCounters", {}, 1 };
    const CellKind counters[] = { Cdrv, GND, Finger, Cdrv, Empty };
    for (int c = 0; c < GridColumns; ++c)
        for (int r = 0; r < VisibleRows; ++r)
            layout.grid.At(c, r) = counters[(c * 7 + r * 3) % 5];
    layout.grid.At(40, 30) = Cin;
    layout.grid.At(41, 30) = Empty;
    return layout;
}

std::vector<Layout> Layouts()
{
    std::vector<Layout> layouts;
    for (unsigned seed = 1; seed <= 4; ++seed)
        layouts.push_back(RandomWalledLayout(seed));
    layouts.push_back(LinesRunOutOfSteps());
    layouts.push_back(CinRingsTrapLines());
    layouts.push_back(OneCinAmongThousandsOfCounters());
    // The examples shipped for new users; the heavy ones are left to bench/.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVANE_EXAMPLES_DIR, missing)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".pat" || stem.find("heavy") != std::string::npos)
            continue;
        Layout layout { "Example_" + stem, {}, 0 };
        if (LoadPatternFile(entry.path().string(), layout.grid))
            layouts.push_back(layout);
    }
    std::sort(layouts.begin(), layouts.end(),
        [](const Layout& a, const Layout& b) { return a.name < b.name; });
    return layouts;
}

RunOutcome RunStartCal(const Layout& layout, const LineSourceOptions& options,
    std::optional<std::size_t> stopAfter = std::nullopt)
{
    return ::RunStartCal(layout.grid, layout.densityIndex, options, stopAfter);
}

void ExpectSameOutcome(const RunOutcome& expected, const RunOutcome& actual)
{
    for (const std::string& difference : Differences(expected, actual))
        ADD_FAILURE() << difference;
}

const LineSourceOptions kReference { FieldKernel::Reference, 1 };

struct FastOptions {
    const char* name;
    LineSourceOptions options;
};

const FastOptions kFastOptions[] = {
    { "VectorOneWorker", { FieldKernel::Auto, 1 } },
    { "VectorTwoWorkers", { FieldKernel::Auto, 2 } },
    { "VectorFiveWorkers", { FieldKernel::Auto, 5 } },
    { "HighwayTwoWorkers", { FieldKernel::Highway, 2 } },
    { "ScalarThreeWorkers", { FieldKernel::Reference, 3 } },
    // Small passes on the asking thread, as the window and quorvane-calc run.
    { "SmallPassesInline", WithSmallPassesInline({ FieldKernel::Auto, 2 }) },
    // Every pass starts on the asking thread and hands over to two workers
    // after its first few lines.
    { "InlineThenWorkers", { FieldKernel::Auto, 2, DefaultAheadBytes, INT64_MAX, 3000 } },
};

class TracingIdentitySlow : public testing::TestWithParam<Layout> { };

TEST_P(TracingIdentitySlow, EveryKernelAndThreadCountShowsTheSameRun)
{
    const RunOutcome reference = RunStartCal(GetParam(), kReference);
    ASSERT_TRUE(reference.report.passes[0] && reference.report.passes[1])
        << "both passes must be traced";
    ASSERT_FALSE(reference.pass0Pixels.empty());
    for (const FastOptions& fast : kFastOptions) {
        SCOPED_TRACE(fast.name);
        ExpectSameOutcome(reference, RunStartCal(GetParam(), fast.options));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TracingIdentitySlow, testing::ValuesIn(Layouts()),
    [](const testing::TestParamInfo<Layout>& test) { return test.param.name; });

// One variant of a kernel pinned while a run traces with `options`.
struct PinnedKernel {
    std::string name;
    std::function<void()> pin;
    std::function<void()> unpin;
    LineSourceOptions options;
};

// The vector kernel pinned to each instruction set this machine runs, and
// the built-in kernel of small passes to each of its widths.
std::vector<PinnedKernel> PinnedKernels()
{
    std::vector<PinnedKernel> kernels;
    for (const std::int64_t target : RunnableSimdTargets())
        kernels.push_back(
            { hwy::TargetName(target), [target] { hwy::SetSupportedTargetsForTest(target); },
                [] { hwy::SetSupportedTargetsForTest(0); }, { FieldKernel::Highway, 2 } });
    for (const int lanes : RunnableBuiltInLanes())
        kernels.push_back({ "built-in " + std::string(BuiltInTarget(lanes)),
            [lanes] { SetBuiltInLanesForTest(lanes); }, [] { SetBuiltInLanesForTest(0); },
            WithSmallPassesInline({ FieldKernel::Auto, 2 }) });
    return kernels;
}

TEST(TracingIdentitySlow, EveryInstructionSetShowsTheSameRun)
{
    for (const Layout& layout : { RandomWalledLayout(2), LinesRunOutOfSteps() }) {
        const RunOutcome reference = RunStartCal(layout, kReference);
        for (const PinnedKernel& kernel : PinnedKernels()) {
            SCOPED_TRACE(layout.name + " on " + kernel.name);
            kernel.pin();
            const RunOutcome pinned = RunStartCal(layout, kernel.options);
            kernel.unpin();
            ExpectSameOutcome(reference, pinned);
        }
    }
}

// "Skip Cal" at points in pass 0 and pass 1: with workers tracing ahead, the
// committed prefix - flux sums, counts, captions, drawing - is exactly the
// single-thread one, and nothing traced ahead shows.
TEST(TracingIdentitySlow, SkipCalCommitsTheSamePrefix)
{
    const Layout layout = RandomWalledLayout(3);
    const std::size_t total = [&] {
        std::size_t texts = 0;
        for (const auto& [control, text] : RunStartCal(layout, kReference).captions)
            texts += control == RunControl::Label25;
        return texts;
    }();
    ASSERT_GT(total, 4u);
    for (const std::size_t stopAfter :
        { std::size_t { 0 }, std::size_t { 1 }, total / 5, total / 2 + 3, total - 2 }) {
        SCOPED_TRACE("stopped after progress text " + std::to_string(stopAfter));
        const RunOutcome expected = RunStartCal(layout, kReference, stopAfter);
        for (const FastOptions& fast : kFastOptions) {
            SCOPED_TRACE(fast.name);
            ExpectSameOutcome(expected, RunStartCal(layout, fast.options, stopAfter));
        }
    }
}

} // namespace
