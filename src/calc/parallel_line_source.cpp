#include "calc/parallel_line_source.h"

#include <algorithm>
#include <span>
#include <system_error>

// A worker's view of the shared candidate counter.
class ParallelLineSource::WorkerFeed final : public LineFeed {
public:
    explicit WorkerFeed(ParallelLineSource& source)
        : source_(source)
    { }
    bool Next(LineRequest& request, LineResult*& result) override
    {
        return source_.Claim(request, result);
    }
    void Ended(LineResult& result) override { source_.Ended(result); }

private:
    ParallelLineSource& source_;
};

ParallelLineSource::ParallelLineSource(const TraceSetup& setup, int lineDensity, int threads,
    std::function<void()> whileWaiting, std::size_t aheadBytes, std::int64_t firstCandidate)
    : setup_(setup)
    , cells_(*setup.model)
    , lineDensity_(lineDensity)
    , first_(firstCandidate)
    , total_(static_cast<std::int64_t>(setup.model->CinCount()) * CandidatesPerCin)
    , window_(std::max<std::int64_t>(1, std::min(Window, total_)))
    , aheadBytes_(aheadBytes)
    , whileWaiting_(std::move(whileWaiting))
    , slots_(static_cast<std::size_t>(window_))
    , claimed_(static_cast<std::size_t>(window_), -1)
    , ready_(static_cast<std::size_t>(window_))
    , slotBytes_(static_cast<std::size_t>(window_), 0)
    , next_(firstCandidate)
    , released_(firstCandidate)
{
    for (auto& ready : ready_)
        ready.store(-1, std::memory_order_relaxed);
    const int count = std::max(1, threads);
    workers_.reserve(static_cast<std::size_t>(count));
    try {
        for (int k = 0; k < count; ++k)
            workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // No more threads to be had (a process or memory limit): the ones
        // made trace the pass, the same lines in the same order.
    }
    if (workers_.empty())
        inline_.emplace(setup_, 1, &cells_, Circling::Stop);
}

ParallelLineSource::~ParallelLineSource()
{
    {
        const std::lock_guard lock(workersMutex_);
        stop_ = true;
    }
    windowMoved_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

std::size_t ParallelLineSource::SlotOf(std::int64_t candidate) const
{
    return static_cast<std::size_t>(candidate % window_);
}

const LineResult& ParallelLineSource::Get(int cin, int n)
{
    const std::int64_t candidate = static_cast<std::int64_t>(cin) * CandidatesPerCin + n;
    const std::size_t slot = SlotOf(candidate);
    if (inline_) {
        // Not one worker could be started: the asking thread traces each
        // line as a worker would.
        const LineRequest request { cin, n, DrawnAtDensity(n, lineDensity_) };
        RequestListFeed feed(std::span(&request, 1), std::span(&slots_[slot], 1));
        inline_->Run(feed);
        return slots_[slot];
    }
    // Asking for this candidate hands the previous one's slot back, its path
    // freed; this one's stays with the caller until the next call.
    if (candidate > first_)
        FreePath(SlotOf(candidate - 1));
    released_.store(candidate, std::memory_order_release);
    if (idleWorkers_.load() > 0)
        windowMoved_.notify_all();
    awaited_.store(candidate);
    const auto isReady = [&] {
        return ready_[slot].load() == candidate || failed_.load(std::memory_order_acquire);
    };
    while (!isReady()) {
        std::unique_lock lock(committerMutex_);
        if (!lineReady_.wait_for(lock, WaitSlice, isReady)) {
            lock.unlock();
            whileWaiting_();
        }
    }
    if (failed_.load(std::memory_order_acquire))
        std::rethrow_exception(failure_);
    return slots_[slot];
}

// Whether a worker may start tracing this candidate now. It goes into the
// slot of candidate - window, which is free once a later candidate has been
// asked for; and while the paths held ahead reach aheadBytes, only the
// candidate being asked for is started.
bool ParallelLineSource::MayStart(std::int64_t candidate) const
{
    const std::int64_t asked = released_.load(std::memory_order_acquire);
    return candidate < total_ && candidate < asked + window_
        && (candidate == asked || heldBytes_.load(std::memory_order_relaxed) < aheadBytes_);
}

bool ParallelLineSource::Claim(LineRequest& request, LineResult*& result)
{
    std::int64_t candidate = next_.load(std::memory_order_relaxed);
    do {
        if (!MayStart(candidate))
            return false;
    } while (!next_.compare_exchange_weak(candidate, candidate + 1, std::memory_order_relaxed));
    const std::size_t slot = SlotOf(candidate);
    claimed_[slot] = candidate;
    const int n = static_cast<int>(candidate % CandidatesPerCin);
    request
        = { static_cast<int>(candidate / CandidatesPerCin), n, DrawnAtDensity(n, lineDensity_) };
    result = &slots_[slot];
    return true;
}

void ParallelLineSource::Ended(const LineResult& result)
{
    const auto slot = static_cast<std::size_t>(&result - slots_.data());
    // A path only grows while its slot is reused, so this never subtracts.
    const std::size_t bytes = result.path.capacity() * sizeof(TPoint);
    heldBytes_.fetch_add(bytes - slotBytes_[slot], std::memory_order_relaxed);
    slotBytes_[slot] = bytes;
    const std::int64_t candidate = claimed_[slot];
    ready_[slot].store(candidate);
    // Only the line the committing thread waits for wakes it; it finds the
    // lines finished meanwhile ready as it asks for them, a batch per wake.
    // (Both sides store, then load the other's store: one of them sees it.)
    if (awaited_.load() == candidate)
        lineReady_.notify_one();
}

void ParallelLineSource::FreePath(std::size_t slot)
{
    std::vector<TPoint>().swap(slots_[slot].path);
    heldBytes_.fetch_sub(slotBytes_[slot], std::memory_order_relaxed);
    slotBytes_[slot] = 0;
}

void ParallelLineSource::Work()
{
    try {
        LaneTracer tracer(setup_, LanesPerWorker, &cells_, Circling::Stop);
        WorkerFeed feed(*this);
        const auto canGoOn = [&] {
            const std::int64_t next = next_.load(std::memory_order_relaxed);
            return stop_ || next >= total_ || MayStart(next);
        };
        for (;;) {
            tracer.Run(feed, &stop_);
            {
                std::unique_lock lock(workersMutex_);
                ++idleWorkers_;
                while (!windowMoved_.wait_for(lock, WaitSlice, canGoOn)) { }
                --idleWorkers_;
            }
            if (stop_ || next_.load(std::memory_order_relaxed) >= total_)
                return;
        }
    } catch (...) {
        // The first failure is the one passed on to the committing thread.
        std::call_once(failureOnce_, [this] { failure_ = std::current_exception(); });
        failed_.store(true, std::memory_order_release);
        lineReady_.notify_one();
    }
}
