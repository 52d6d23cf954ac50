#include "study/scan_runner.h"

#include "calc/conductor_census.h"
#include "calc/figures.h"
#include "calc/headless_pass.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace {

// Where a line study's finger is: its anchor moved to the stamp's centroid.
LinePlacement PlaceOnLine(
    const ScanPlan& plan, const ScanPosition& at, const std::vector<double>& weights)
{
    const ScanHeader& header = plan.header;
    double dc = 0.0, dr = 0.0;
    for (const CellOffset& cell : header.stamp) {
        dc += cell.dc;
        dr += cell.dr;
    }
    const auto cells = static_cast<double>(header.stamp.size());
    LinePlacement placement;
    placement.along = AlongLine(header.area.cells, at.column + dc / cells, at.row + dr / cells);
    placement.reported = WeightedAlong(header.area.cells, header.channels, weights);
    if (placement.reported)
        placement.error = *placement.reported - placement.along;
    return placement;
}

// What each channel says about the finger: its |ΔC| in a scan with field
// solves (ΔCp with self-capacitance), else its rate of change where positive.
std::vector<double> ChannelWeights(const ScanRow& row)
{
    std::vector<double> weights;
    if (row.capacitance) {
        for (const ChannelCapacitance& channel : row.capacitance->channels)
            weights.push_back(std::fabs(channel.deltaCp.value_or(channel.delta)));
        return weights;
    }
    for (const ChannelResponse& channel : row.channels)
        weights.push_back(std::max(channel.rateOfChange, 0.0));
    return weights;
}

// The point-charge figures of one position's layout: pass 1 with the
// finger, against the header's pass 0.
void TracePositionPass(const ScanPlan& plan, const PatternGridData& grid, ScanRow& row)
{
    const ScanHeader& header = plan.header;
    // As the run's pass 1: a layout too large with the finger keeps its slot
    // at 1.0 and traces nothing.
    const ConductorCensus census = TakeCensus(grid, Finger);
    ChannelShares shares(plan.channelOfCin, header.channels.size());
    if (PointCount(census) <= MaxPointCount) {
        double driveCoupling = 0.0;
        const ChargeModel model = BuildChargeModel(grid, Finger, census, driveCoupling);
        row.passResult = TracePassHeadless(model, FieldKernel::Auto,
            [&](int cin, const LineResult& line) { shares.Add(cin, line); });
    }
    const Figures figures = ComputeFigures(header.passResult, row.passResult, header.driveCoupling);
    row.rateOfChange = figures.rateOfChange;
    row.sensitivity = figures.sensitivity;

    const std::vector<double> shares1 = shares.PassResults();
    for (std::size_t k = 0; k < shares1.size(); ++k) {
        const double share0 = header.channelPassResults[k];
        row.channels.push_back({ share0, shares1[k], ChannelRateOfChange(share0, shares1[k]) });
    }
}

} // namespace

ScanRow RunPosition(const ScanPlan& plan, int index, const std::atomic<bool>* stop)
{
    const ScanHeader& header = plan.header;
    const ScanPosition at = plan.positions[static_cast<std::size_t>(index)];
    ScanRow row { index, at.column, at.row, 0, 1.0, 0.0, 0.0, {}, std::nullopt, std::nullopt };
    const PatternGridData grid = PositionLayout(header, at, row.placed);
    if (header.pointChargesNotComputed) {
        row.pointCharges = false;
        row.passResult = 0.0;
        row.channels.assign(header.channels.size(), ChannelResponse {});
    } else
        TracePositionPass(plan, grid, row);
    if (header.capacitance)
        row.capacitance = SolvePositionCapacitance(PositionFingerPlacement(header, at),
            plan.channels, header.capacitance->settings,
            plan.meshes[static_cast<std::size_t>(index)], *plan.fingerFree, stop);
    if (header.area.shape == ScanShape::Line)
        row.line = PlaceOnLine(plan, at, ChannelWeights(row));
    return row;
}

std::vector<int> PendingIndices(const ScanPlan& plan, const std::vector<ScanRow>& done)
{
    // For shard 1/3 of 8 positions the candidates are 1, 4 and 7; with row 4 done, 1 and 7 remain.
    // A set makes repeated rows harmless.
    std::set<int> finished;
    for (const ScanRow& row : done)
        finished.insert(row.index);
    std::vector<int> pending;
    for (int index = 0; index < plan.header.positions; ++index)
        if (plan.header.shard.Holds(index) && !finished.contains(index))
            pending.push_back(index);
    return pending;
}

void RunScan(const ScanPlan& plan, const std::vector<int>& indices, int threads,
    const std::function<void(const ScanRow&)>& rowDone, const std::atomic<bool>* stop)
{
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr failure;
    std::mutex handOver;
    const auto work = [&] {
        for (;;) {
            if ((stop && stop->load()) || failed)
                return;
            const std::size_t k = next.fetch_add(1);
            if (k >= indices.size())
                return;
            try {
                const ScanRow row = RunPosition(plan, indices[k], stop);
                const std::lock_guard lock(handOver);
                rowDone(row);
            } catch (const ScanStopped&) {
                return; // asked to stop: a position half solved is no row
            } catch (...) {
                const std::lock_guard lock(handOver);
                if (!failed.exchange(true))
                    failure = std::current_exception();
                return;
            }
        }
    };
    const auto count = static_cast<std::size_t>(std::max(1, threads));
    {
        std::vector<std::jthread> workers;
        try {
            for (std::size_t t = 1; t < std::min(count, indices.size()); ++t)
                workers.emplace_back(work);
        } catch (const std::system_error&) {
            // Threads refused (a process or memory limit): this one and those
            // made share the positions; each row is the same whoever makes it.
        }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
}
