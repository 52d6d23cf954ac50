#pragma once
// Planning and running a whole scan in a test, as quorvane-calc does.

#include "study/scan_runner.h"

#include <gtest/gtest.h>
#include <variant>
#include <vector>

inline ScanPlan Plan(const PatternGridData& layout, const ScanRequest& request)
{
    auto planned = PlanScan(layout, request);
    if (auto* problem = std::get_if<ScanProblem>(&planned))
        ADD_FAILURE() << problem->message;
    return std::get<ScanPlan>(std::move(planned));
}

// Every position of the plan's shard, in the order they finished.
inline std::vector<ScanRow> RunAll(const ScanPlan& plan, int threads)
{
    std::vector<ScanRow> rows;
    RunScan(
        plan, PendingIndices(plan, {}), threads, [&](const ScanRow& row) { rows.push_back(row); });
    return rows;
}
