#pragma once
// Traces candidates ahead of the committing loop on worker threads. Each
// worker runs a LaneTracer with the vector kernel and the constant-time
// capture test, stopping lines found circling, taking candidates in order from a shared counter, at
// most Window candidates ahead of the one the committing thread asks for. The results wait in a
// ring of slots until they are asked for, so the committing thread sees every line in candidate
// order, exactly as traced alone; lines traced ahead of a stop are dropped with the source.
//
// Threads are a resource like memory: a process or memory limit may refuse
// some or all of them. The pass goes on with the workers that could be
// started, or on the asking thread alone; the lines are the same bits.
//
// Memory: a drawn line holds its pixel path (up to MaxPathBytes). The paths
// of lines traced ahead and not yet committed are bounded by size as well:
// no new candidate is started while they hold aheadBytes or more, except the
// one being asked for, and a committed line's path is freed. So the paths
// held at any time stay below PathBytesBound(threads, aheadBytes), whatever
// the layout and however slowly the lines are committed.

#include "calc/capture_cells.h"
#include "calc/lane_tracer.h"
#include "calc/line_source.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ParallelLineSource final : public LineSource {
public:
    // The most candidates traced ahead of the one asked for, and the lines
    // each worker keeps in flight.
    static constexpr std::int64_t Window = 65536;
    static constexpr std::size_t LanesPerWorker = 16;
    // The most one line's path grows to: MaxSteps pixels, its storage grown
    // by doubling.
    static constexpr std::size_t MaxPathBytes
        = std::bit_ceil(static_cast<std::size_t>(MaxSteps)) * sizeof(TPoint);
    // The paths of aheadBytes, plus every line in flight (and the one asked
    // for) grown to its longest.
    static constexpr std::size_t PathBytesBound(int threads, std::size_t aheadBytes)
    {
        const auto inFlight = static_cast<std::size_t>(threads < 1 ? 1 : threads) * LanesPerWorker;
        return aheadBytes + (inFlight + 1) * MaxPathBytes;
    }
    // While a line is not ready yet, whileWaiting is called this often.
    static constexpr std::chrono::milliseconds WaitSlice { 5 };

    // setup must outlive the source. whileWaiting runs on the asking thread
    // (e.g. to keep a window responsive during a long line). The first
    // candidate asked for is firstCandidate (Cin charge cin, n as
    // cin * CandidatesPerCin + n); those before it are someone else's.
    ParallelLineSource(const TraceSetup& setup, int lineDensity, int threads,
        std::function<void()> whileWaiting, std::size_t aheadBytes = DefaultAheadBytes,
        std::int64_t firstCandidate = 0);
    ~ParallelLineSource() override;
    ParallelLineSource(const ParallelLineSource&) = delete;
    ParallelLineSource& operator=(const ParallelLineSource&) = delete;

    // Candidates must be asked for in order, each once.
    const LineResult& Get(int cin, int n) override;

private:
    class WorkerFeed;

    void Work();
    bool MayStart(std::int64_t candidate) const;
    bool Claim(LineRequest& request, LineResult*& result);
    void Ended(const LineResult& result);
    void FreePath(std::size_t slot);
    std::size_t SlotOf(std::int64_t candidate) const;

    const TraceSetup& setup_;
    const CaptureCells cells_;
    const int lineDensity_;
    const std::int64_t first_; // the first candidate asked for
    const std::int64_t total_; // candidates of the pass
    const std::int64_t window_;
    const std::size_t aheadBytes_;
    std::function<void()> whileWaiting_;

    std::vector<LineResult> slots_; // candidate c lives in slot c % window_
    std::vector<std::int64_t> claimed_; // the candidate each slot is being traced for
    // The candidate whose finished result each slot holds, or -1.
    std::vector<std::atomic<std::int64_t>> ready_;
    // The path bytes each slot holds as counted in heldBytes_; written by
    // whoever owns the slot (its worker until the line is ready, then the
    // committing thread).
    std::vector<std::size_t> slotBytes_;
    std::atomic<std::size_t> heldBytes_ { 0 };

    std::atomic<std::int64_t> next_; // next candidate to trace
    std::atomic<std::int64_t> released_; // slots of candidates before it are free
    std::atomic<std::int64_t> awaited_ { -1 }; // the candidate last asked for
    std::atomic<bool> stop_ { false };
    std::once_flag failureOnce_;
    std::exception_ptr failure_; // what a worker threw
    std::atomic<bool> failed_ { false }; // failure_ is set

    // The committing thread and the workers never wait on each other's lock:
    // a worker preempted while holding a lock would otherwise stall the
    // window. Each side sleeps on its own; a wake-up lost for want of a
    // shared lock costs at most one WaitSlice.
    std::mutex committerMutex_;
    std::condition_variable lineReady_;
    std::mutex workersMutex_;
    std::condition_variable windowMoved_;
    std::atomic<int> idleWorkers_ { 0 };

    // As many as could be started, up to the threads asked for; when not
    // one could, the asking thread traces with inline_.
    std::vector<std::thread> workers_;
    std::optional<LaneTracer> inline_;
};
