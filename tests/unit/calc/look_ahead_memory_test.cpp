// The worker threads trace ahead of the thread that commits and draws; on a
// layout of long drawn lines and a host that commits slowly, what they hold
// ahead must stay within its stated bound. Memory is measured with this
// program's own allocator: every operator new and delete is counted, so the
// peak covers what every thread allocates.

#include "calc/calculation_run.h"
#include "calc/parallel_line_source.h"
#include "fake_host.h"
#include "run_outcome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <thread>

namespace {

std::atomic<std::size_t> liveBytes { 0 };
std::atomic<std::size_t> peakBytes { 0 };

void Allocated(void* p)
{
    const std::size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
}

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(std::max<std::size_t>(size, 1));
    if (p == nullptr)
        throw std::bad_alloc();
    Allocated(p);
    return p;
}

// This operator delete frees what the operator new above took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept
{
    operator delete(p);
}

namespace {

// Eight Cin cells in the upper left, one Cdrv cell far away in the lower
// right: the lines run long ways round to the Cdrv cell or out of steps, so
// the drawn lines' paths of a pass, all held at once, are many times the
// bound below.
PatternGridData LongLines()
{
    PatternGridData grid;
    for (int k = 0; k < 8; ++k)
        grid.At(6 + 3 * (k % 4), 6 + 3 * (k / 4)) = Cin;
    grid.At(74, 58) = Cdrv;
    return grid;
}

// Waits until nothing has been allocated or freed for 100 ms (at most 20 s).
void WaitUntilAllocationsSettle()
{
    std::size_t last = liveBytes.load();
    for (int quiet = 0, rounds = 0; quiet < 10 && rounds < 2000; ++rounds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t now = liveBytes.load();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// Records what the run shows and, at the start of each pass's tracing,
// commits nothing until the workers have traced as far ahead as they are let.
class SlowHost : public FakeHost {
public:
    SlowHost()
    {
        onPump = [this](FakeHost& host) {
            const std::size_t skipCaptions = host.CaptionsOf(RunControl::Button5).size();
            if (skipCaptions != seenSkipCaptions_) {
                seenSkipCaptions_ = skipCaptions;
                WaitUntilAllocationsSettle();
            }
        };
    }

private:
    std::size_t seenSkipCaptions_ = 0;
};

TEST(LookAheadMemory, ASlowHostHoldsNoMoreThanTheBoundAndSeesTheSameRun)
{
    constexpr int Threads = 1;
    constexpr std::size_t AheadBytes = 64 * 1024;
    // Everything else the run allocates while it goes: the charge model and
    // the ring of result slots.
    constexpr std::size_t OtherBytes = 256 * 1024;
    const std::size_t bound = ParallelLineSource::PathBytesBound(Threads, AheadBytes) + OtherBytes;

    SlowHost host;
    host.grid = LongLines();
    host.densityIndex = 0; // every eighth line drawn
    host.captions.reserve(8 * 256 * 2 + 64);
    const std::size_t before = liveBytes.load();
    peakBytes.store(before);
    const RunReport report = RunCalculation(host, { FieldKernel::Auto, Threads, AheadBytes });
    const std::size_t peak = peakBytes.load() - before;
    std::printf("Peak while tracing ahead: %zu bytes (bound %zu)\n", peak, bound);
    RecordProperty("PeakBytes", static_cast<int>(peak));
    EXPECT_LE(peak, bound);

    // Waiting for the committing side changes no bit of what the run shows.
    RunOutcome bounded { report, host.captions, {}, {}, host.canvas.Width() };
    const std::uint32_t* bits = host.canvas.Bits();
    bounded.pixels.assign(bits, bits + host.canvas.Width() * host.canvas.Height());
    RunOutcome unbounded = RunStartCal(host.grid, 0, { FieldKernel::Auto, Threads });
    unbounded.pass0Pixels.clear();
    for (const std::string& difference : Differences(unbounded, bounded))
        ADD_FAILURE() << difference;
}

} // namespace
