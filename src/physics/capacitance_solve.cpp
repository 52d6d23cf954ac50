#include "physics/capacitance_solve.h"

#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <chrono>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

bool HasKind(const PatternGridData& pattern, CellKind kind)
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (pattern.At(column, row) == kind)
                return true;
    return false;
}

// Runs each (geometry, driven conductor) solve once and keeps its charges:
// the figures and the Maxwell matrix share solves.
class SolveCache {
public:
    SolveCache(const PatternGridData& pattern, const CapacitanceRequest& request)
        : pattern_(pattern)
        , request_(request)
    { }

    // Charges on every conductor with `driven` at 1 V and the rest at 0 V;
    // empty when cancelled.
    const std::vector<double>* Charges(bool withFinger, int driven)
    {
        const auto key = std::make_pair(withFinger, driven);
        if (auto found = charges_.find(key); found != charges_.end())
            return &found->second;
        if (request_.cancelled && request_.cancelled())
            return nullptr;
        const FieldGrid& grid = Grid(withFinger);
        std::array<double, LayoutConductorCount> volts {};
        volts[static_cast<std::size_t>(driven)] = 1.0;
        const PotentialSolution solution = SolvePotential(grid, volts);
        iterations_.push_back(solution.iterations);
        return &(charges_[key] = ConductorCharges(grid, solution.potential, LayoutConductorCount));
    }

    std::size_t Nodes() { return Grid(false).NodeCount(); }
    const std::vector<int>& Iterations() const { return iterations_; }

private:
    const FieldGrid& Grid(bool withFinger)
    {
        std::optional<FieldGrid>& grid = grids_[withFinger ? 1 : 0];
        if (!grid)
            grid = BuildLayoutGrid(pattern_, request_.stackUp, withFinger);
        return *grid;
    }

    const PatternGridData& pattern_;
    const CapacitanceRequest& request_;
    std::array<std::optional<FieldGrid>, 2> grids_;
    std::map<std::pair<bool, int>, std::vector<double>> charges_;
    std::vector<int> iterations_;
};

// Column j of the Maxwell matrix is the charges with conductor j at 1 V.
std::optional<MaxwellMatrix> SolveMaxwell(
    SolveCache& cache, const std::vector<int>& present, bool withFinger)
{
    MaxwellMatrix maxwell;
    const std::size_t n = present.size();
    maxwell.matrix.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        const std::vector<double>* q = cache.Charges(withFinger, present[j]);
        if (!q)
            return std::nullopt;
        for (std::size_t i = 0; i < n; ++i)
            maxwell.matrix[i][j] = (*q)[static_cast<std::size_t>(present[i])];
    }
    for (int c : present)
        maxwell.conductors.emplace_back(LayoutConductorNames[static_cast<std::size_t>(c)]);
    return maxwell;
}

} // namespace

bool HasSenseAndDrive(const PatternGridData& pattern)
{
    return HasKind(pattern, Cin) && HasKind(pattern, Cdrv);
}

std::optional<CapacitanceFigures> SolveCapacitance(
    const PatternGridData& pattern, const CapacitanceRequest& request)
{
    // The hosts check first and say why; this keeps a stack-up that slipped
    // past them from building a grid it cannot hold.
    if (const std::string problem = ValidateStackUp(request.stackUp, SolveMemoryBudget());
        !problem.empty())
        throw std::invalid_argument(problem);
    if (!HasSenseAndDrive(pattern))
        return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    const bool hasFinger = HasKind(pattern, Finger);
    SolveCache cache(pattern, request);
    CapacitanceFigures figures;
    figures.nodes = cache.Nodes();

    const std::vector<double>* driven = cache.Charges(false, CdrvConductor);
    if (!driven)
        return std::nullopt;
    figures.cm0 = -(*driven)[CinConductor];
    if (hasFinger) {
        const std::vector<double>* touched = cache.Charges(true, CdrvConductor);
        if (!touched)
            return std::nullopt;
        figures.cm1 = -(*touched)[CinConductor];
        figures.delta = *figures.cm1 - figures.cm0;
        figures.ratio = *figures.delta / figures.cm0;
    }
    const std::vector<double>* sensed = cache.Charges(false, CinConductor);
    if (!sensed)
        return std::nullopt;
    figures.cp = (*sensed)[CinConductor];

    if (request.maxwellMatrix) {
        std::vector<int> present { CinConductor, CdrvConductor };
        if (HasKind(pattern, GND))
            present.push_back(GndConductor);
        if (hasFinger)
            present.push_back(FingerConductor);
        figures.maxwell = SolveMaxwell(cache, present, hasFinger);
        if (!figures.maxwell)
            return std::nullopt;
    }
    figures.iterations = cache.Iterations();
    figures.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}
