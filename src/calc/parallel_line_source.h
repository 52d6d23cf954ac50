#pragma once
// Traces candidates ahead of the committing loop on worker threads. Each
// worker runs a LaneTracer with the vector kernel and the constant-time
// capture test, stopping lines found circling, taking candidates in order from a shared counter, at
// most Window candidates ahead of the one the committing thread asks for. The results wait in a
// ring of slots until they are asked for, so the committing thread sees every line in candidate
// order, exactly as traced alone; lines traced ahead of a stop are dropped with the source.

#include "calc/capture_cells.h"
#include "calc/lane_tracer.h"
#include "calc/line_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ParallelLineSource final : public LineSource {
public:
    // The most candidates traced ahead of the one asked for, and the lines
    // each worker keeps in flight.
    static constexpr std::int64_t Window = 65536;
    static constexpr std::size_t LanesPerWorker = 16;
    // While a line is not ready yet, whileWaiting is called this often.
    static constexpr std::chrono::milliseconds WaitSlice { 5 };

    // setup must outlive the source. whileWaiting runs on the asking thread
    // (e.g. to keep a window responsive during a long line).
    ParallelLineSource(
        const TraceSetup& setup, int lineDensity, int threads, std::function<void()> whileWaiting);
    ~ParallelLineSource() override;
    ParallelLineSource(const ParallelLineSource&) = delete;
    ParallelLineSource& operator=(const ParallelLineSource&) = delete;

    // Candidates must be asked for in order, each once.
    const LineResult& Get(int cin, int n) override;

private:
    class WorkerFeed;

    void Work();
    bool Claim(LineRequest& request, LineResult*& result);
    void Ended(const LineResult& result);
    std::size_t SlotOf(std::int64_t candidate) const;

    const TraceSetup& setup_;
    const CaptureCells cells_;
    const int lineDensity_;
    const std::int64_t total_; // candidates of the pass
    const std::int64_t window_;
    std::function<void()> whileWaiting_;

    std::vector<LineResult> slots_; // candidate c lives in slot c % window_
    std::vector<std::int64_t> claimed_; // the candidate each slot is being traced for
    // The candidate whose finished result each slot holds, or -1.
    std::vector<std::atomic<std::int64_t>> ready_;

    std::atomic<std::int64_t> next_ { 0 }; // next candidate to trace
    std::atomic<std::int64_t> released_ { 0 }; // slots of candidates before it are free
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

    std::vector<std::thread> workers_;
};
