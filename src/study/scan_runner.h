#pragma once
// Running a scan's positions: each is pass 1 of its own layout, traced with
// the vector kernel on one thread, so its bits never depend on how many
// positions run side by side.

#include "study/scan_plan.h"

#include <atomic>
#include <functional>
#include <vector>

// The row of the position with this index. Throws ScanStopped when stop (if
// given) is set during its field solves.
ScanRow RunPosition(const ScanPlan& plan, int index, const std::atomic<bool>* stop = nullptr);

// The indices of the plan's shard that are not among done, in order.
std::vector<int> PendingIndices(const ScanPlan& plan, const std::vector<ScanRow>& done);

// Runs the positions with these indices on threads threads and hands each row
// to rowDone as it is finished, one call at a time (rows may finish out of
// order). Once stop (if given) is set, no further position is started; the
// ones under way finish and are handed over, but for field solves, which
// stop between two solves and hand over nothing. A position that throws (a
// field solve that failed) stops the scan the same way, and its exception
// is thrown again once the others have finished.
void RunScan(const ScanPlan& plan, const std::vector<int>& indices, int threads,
    const std::function<void(const ScanRow&)>& rowDone, const std::atomic<bool>* stop = nullptr);
