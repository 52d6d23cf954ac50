#pragma once
// A scan's positions with field solves in worker processes (worker_pool.h),
// side by side on the cores. Each worker is forked with the plan before
// any solver starts and solves the positions it is handed, one at a time,
// exactly as RunPosition does in this process: each row comes back as its
// line and is read back to the same bits. The finger-free charges a worker
// solved come back with its row and go out with the later positions on
// the same mesh, so workers share them as threads of one process do.

#include "study/scan_plan.h"
#include "study/worker_pool.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// How many processes solve a scan's positions side by side for --jobs: no
// more than its shard has positions, nor than fit in memory at once, and
// only this one under an MPI launcher, whose ranks solve each grid
// together. memoryEach is what one takes when memory is what limits them,
// else 0.
struct SolvingProcesses {
    int count = 1;
    double memoryEach = 0.0; // bytes
};
SolvingProcesses SolvingProcessesFor(const ScanPlan& plan, int jobs);
// The default of --jobs (and of the window's scans, which pass none): one
// per core this process may use.
int DefaultSolvingJobs();
// What one position's solve of a scan over this base layout takes at most,
// the memory each solving process is counted for.
double ScanSolveBytes(const StackUp& stackUp, const PatternGridData& base);
// The same for any study: tasks solves, each taking bytesEach at most.
SolvingProcesses SolvingProcessesFor(int tasks, int jobs, double bytesEach);

class ScanWorkers {
public:
    // Forks up to count workers (as many as the system gives: Size), each
    // with a copy of the plan as it is now: made by PlanScanBeforeSolves, its
    // base not solved yet (no solver started in this process). Throws
    // std::system_error when not one can be started, std::logic_error once
    // this process has started its solver.
    ScanWorkers(const ScanPlan& plan, int count);

    int Size() const { return pool_.Size(); }

    // What is said of workers that make no progress for `after` during Run
    // (worker_pool.h): one sentence each, "position 5: the worker process
    // 1234 has made no progress for 2 min (stopped)", the ones of every
    // stalled worker each time they change, none once all go on again.
    using StallsSaid = std::function<void(const std::vector<std::string>&)>;
    void WatchStalls(std::chrono::seconds after, StallsSaid said);

    // As RunScan (scan_runner.h) on the workers, for the plan they were
    // forked with, its base solved since (SolvePlanBase): its finger-free
    // charges go out with the positions on its meshes. A position that
    // failed, or a worker that ended, stops the scan the same way and is
    // thrown again as std::runtime_error "position N: why".
    void Run(const ScanPlan& plan, const std::vector<int>& indices,
        const std::function<void(const ScanRow&)>& rowDone,
        const std::atomic<bool>* stop = nullptr);

private:
    WorkerPool pool_;
    std::chrono::seconds stallAfter_ { 0 };
    StallsSaid stallsSaid_;
};
