#include "study/field_scan.h"

#include "physics/finger_disc.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <span>
#include <stdexcept>
#include <tuple>

namespace {

auto StackUpTie(const StackUp& s)
{
    return std::tie(s.pitchMm, s.substrate.thicknessMm, s.substrate.relativePermittivity,
        s.cover.thicknessMm, s.cover.relativePermittivity, s.marginMm, s.refinement);
}

// One mesh's own charges, before extrapolation: without (0) and with (1)
// the finger.
struct LevelCharges {
    std::size_t nodes = 0;
    std::array<FingerFreeSolves::Charges, 2> charges;
};

// The grid with each channel its own conductor, LayoutConductorCount + k,
// so that one channel can be driven while the others stay at 0 V. Every
// node keeps its place among the conductors' nodes, so the operator (and
// the mutual figures) stay those of the layout's grid.
FieldGrid WithChannelConductors(FieldGrid grid, const std::vector<int>& channelOf)
{
    for (std::size_t n = 0; n < grid.NodeCount(); ++n)
        if (channelOf[n] >= 0)
            grid.conductor[n] = static_cast<std::int8_t>(LayoutConductorCount + channelOf[n]);
    return grid;
}

// The solves of one grid with one solver (one matrix and BoomerAMG set-up):
// Cdrv at 1 V and, with self-capacitance, each channel at 1 V; with a
// finger under another model than grounded also the finger at 1 V, its
// column turning each grounded solve into the model's (finger_model.h).
// Touched solves start from the finger-free potentials when given.
class GridSolves {
public:
    GridSolves(const FieldGrid& grid, const std::vector<int>& channelOf, int channels,
        const FieldScanSettings& settings, bool finger)
        : grid_(settings.self ? WithChannelConductors(grid, channelOf) : grid)
        , channelOf_(channelOf)
        , channels_(channels)
        , conductors_(LayoutConductorCount + (settings.self ? channels : 0))
        , self_(settings.self)
        , model_(settings.fingerModel)
        , solver_(grid_)
    {
        if (finger && model_.kind != FingerModel::Kind::Grounded)
            column_ = Charges(Solve(FingerConductor, {}));
    }

    // The charges with conductor driven at 1 V: on every conductor, then on
    // each channel.
    struct Result {
        std::vector<double> conductors;
        std::vector<double> channels;
        std::vector<double> potential;
    };

    Result Driven(int driven, std::span<const double> guess)
    {
        PotentialSolution solution = Solve(driven, guess);
        Result result = Charges(solution);
        if (column_) {
            const double volts = FingerVolts(
                model_, result.conductors[FingerConductor], column_->conductors[FingerConductor]);
            for (std::size_t c = 0; c < result.conductors.size(); ++c)
                result.conductors[c] += volts * column_->conductors[c];
            for (std::size_t k = 0; k < result.channels.size(); ++k)
                result.channels[k] += volts * column_->channels[k];
        }
        result.potential = std::move(solution.potential);
        return result;
    }

    // The whole Cin's charge: its conductor's, or its channels' together.
    double CinCharge(const Result& result) const
    {
        if (!self_)
            return result.conductors[CinConductor];
        double sum = 0.0;
        for (double q : result.channels)
            sum += q;
        return sum;
    }

    int ChannelConductor(int k) const { return LayoutConductorCount + k; }

private:
    PotentialSolution Solve(int driven, std::span<const double> guess)
    {
        std::vector<double> volts(static_cast<std::size_t>(conductors_));
        volts[static_cast<std::size_t>(driven)] = 1.0;
        return solver_.Solve(volts, guess);
    }

    Result Charges(const PotentialSolution& solution) const
    {
        return { ConductorCharges(grid_, solution.potential, conductors_),
            NodeGroupCharges(grid_, solution.potential, channelOf_, channels_), {} };
    }

    FieldGrid grid_;
    const std::vector<int>& channelOf_;
    int channels_;
    int conductors_;
    bool self_;
    FingerModel model_;
    PotentialSolver solver_;
    std::optional<Result> column_;
};

// Cm of the whole Cin and of each channel (Cdrv at 1 V) and, with
// self-capacitance, each channel's Cp (that channel at 1 V) on one grid.
// potentials receives the Cdrv solve's potential, then each channel's.
FingerFreeSolves::Charges SolveCharges(const FieldGrid& grid, const std::vector<int>& channelOf,
    int channels, const FieldScanSettings& settings, bool finger,
    const std::vector<std::vector<double>>& guesses, std::vector<std::vector<double>>* potentials)
{
    GridSolves solves(grid, channelOf, channels, settings, finger);
    const auto guess = [&](std::size_t k) {
        return k < guesses.size() ? std::span<const double>(guesses[k]) : std::span<const double>();
    };
    FingerFreeSolves::Charges charges;
    GridSolves::Result driven = solves.Driven(CdrvConductor, guess(0));
    charges.cm = -solves.CinCharge(driven);
    for (double q : driven.channels)
        charges.channelCm.push_back(-q);
    if (potentials)
        potentials->push_back(std::move(driven.potential));
    if (!settings.self)
        return charges;
    for (int k = 0; k < channels; ++k) {
        GridSolves::Result sensed
            = solves.Driven(solves.ChannelConductor(k), guess(static_cast<std::size_t>(k) + 1));
        charges.channelCp.push_back(sensed.channels[static_cast<std::size_t>(k)]);
        if (potentials)
            potentials->push_back(std::move(sensed.potential));
    }
    return charges;
}

LevelCharges SolveLevel(const PatternGridData& layout, const PatternGridData& fingerCells,
    const ChannelMap& channels, const FieldScanSettings& settings, double density,
    FingerFreeSolves& shared)
{
    const StackUp& s = settings.stackUp;
    const int count = static_cast<int>(channels.channels.size());
    LevelCharges level;
    const FieldGrid touched = BuildLayoutGrid(layout, s, true, density, fingerCells);
    level.nodes = touched.NodeCount();
    // The finger's nodes are no Cin nodes: one map serves both grids.
    const std::vector<int> channelOf = ChannelOfNodes(touched, channels, s.pitchMm);
    // The touched solves start from the finger-free ones where this position
    // made them (the finger changes the field near it only).
    std::vector<std::vector<double>> fingerFree;
    level.charges[0] = shared.Get(density, touched.x, touched.y, [&] {
        return SolveCharges(BuildLayoutGrid(layout, s, false, density, fingerCells), channelOf,
            count, settings, false, {}, &fingerFree);
    });
    level.charges[1] = SolveCharges(touched, channelOf, count, settings, true, fingerFree, nullptr);
    return level;
}

// A figure's values on the error estimate's meshes, the level's first.
template <typename Value>
std::array<double, 2> Across(const std::array<LevelCharges, 2>& levels, Value value)
{
    return { value(levels[0]), value(levels[1]) };
}

} // namespace

FingerFreeSolves::Charges FingerFreeSolves::Get(double density, const std::vector<double>& x,
    const std::vector<double>& y, const std::function<Charges()>& solve)
{
    auto key = std::make_tuple(density, x, y);
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = charges_.find(key); found != charges_.end())
            return found->second;
    }
    // Solved outside the lock: positions on other meshes go on meanwhile. Two
    // positions on one new mesh may both solve it, to the same figures.
    Charges solved = solve();
    const std::lock_guard lock(mutex_);
    return charges_.emplace(std::move(key), std::move(solved)).first->second;
}

std::size_t FingerFreeSolves::Solved() const
{
    const std::lock_guard lock(mutex_);
    return charges_.size();
}

bool FieldScanSettings::operator==(const FieldScanSettings& other) const
{
    return StackUpTie(stackUp) == StackUpTie(other.stackUp) && self == other.self
        && fingerModel == other.fingerModel && fingerMm == other.fingerMm;
}

bool ScanFieldHeader::operator==(const ScanFieldHeader& other) const
{
    return settings == other.settings && cm0 == other.cm0 && cm0Error == other.cm0Error
        && cp == other.cp && cpError == other.cpError && mesh.nodes == other.mesh.nodes
        && mesh.smallestStepMm == other.mesh.smallestStepMm
        && mesh.largestStepMm == other.mesh.largestStepMm;
}

std::vector<int> ChannelOfNodes(const FieldGrid& grid, const ChannelMap& channels, double pitchMm)
{
    std::vector<int> channelOf(grid.NodeCount(), -1);
    for (int k = 0; k < grid.nz; ++k)
        for (int j = 0; j < grid.ny; ++j)
            for (int i = 0; i < grid.nx; ++i) {
                const std::size_t n = grid.Index(i, j, k);
                if (grid.conductor[n] != CinConductor)
                    continue;
                const auto columns = CellsAt(grid.x[static_cast<std::size_t>(i) + 1], pitchMm);
                const auto rows = CellsAt(grid.y[static_cast<std::size_t>(j) + 1], pitchMm);
                // Reading order: the upper row first, then the left column.
                for (int r : { rows.first, rows.second })
                    for (int c : { columns.first, columns.second })
                        if (channelOf[n] < 0 && c >= 0 && c < GridColumns && r >= 0 && r < GridRows)
                            channelOf[n] = channels.channelOf[CellIndex(c, r)];
            }
    return channelOf;
}

ScanFieldHeader SolveScanBase(const PatternGridData& base, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared)
{
    const StackUp& s = settings.stackUp;
    if (const std::string problem = ValidateStackUp(s, SolveMemoryBudget(), base); !problem.empty())
        throw std::invalid_argument(problem);
    // The solves of a single run of the base layout, its Cm's kept for the
    // positions on the same meshes.
    std::array<double, 2> cm {}, cp {};
    for (std::size_t l = 0; l < cm.size(); ++l) {
        const double density = ErrorEstimateDensities[l] * s.refinement;
        const FieldGrid grid = BuildLayoutGrid(base, s, false, density);
        const std::vector<int> channelOf = ChannelOfNodes(grid, channels, s.pitchMm);
        cm[l] = shared
                    .Get(density, grid.x, grid.y,
                        [&] {
                            return SolveCharges(grid, channelOf,
                                static_cast<int>(channels.channels.size()), settings, false, {},
                                nullptr);
                        })
                    .cm;
        std::array<double, LayoutConductorCount> volts {};
        volts[CinConductor] = 1.0;
        const PotentialSolution sensed = SolvePotential(grid, volts);
        cp[l] = ConductorCharges(grid, sensed.potential, LayoutConductorCount)[CinConductor];
    }
    ScanFieldHeader header;
    header.settings = settings;
    const Extrapolated cm0 = ExtrapolateLevels(cm);
    const Extrapolated cpLimit = ExtrapolateLevels(cp);
    header.cm0 = cm0.value;
    header.cm0Error = cm0.relativeError;
    header.cp = cpLimit.value;
    header.cpError = cpLimit.relativeError;
    header.mesh = SummariseMesh(BuildLayoutMesh(base, s, s.refinement));
    return header;
}

PatternGridData RoundFingerCells(int column, int row, double diameterMm, double pitchMm)
{
    return DiscFingerCells(
        { (column + 0.5) * pitchMm, (row + 0.5) * pitchMm }, diameterMm, pitchMm);
}

PositionCapacitance SolvePositionCapacitance(const PatternGridData& layout,
    const PatternGridData& fingerCells, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared)
{
    if (const std::string problem = ValidateStackUp(settings.stackUp, SolveMemoryBudget(), layout);
        !problem.empty())
        throw std::invalid_argument(problem);
    std::array<LevelCharges, 2> levels;
    for (std::size_t l = 0; l < levels.size(); ++l)
        levels[l] = SolveLevel(layout, fingerCells, channels, settings,
            ErrorEstimateDensities[l] * settings.stackUp.refinement, shared);
    const auto limit = [&](auto value) { return ExtrapolateLevels(Across(levels, value)); };

    // A figure without the finger (g = 0) and with it (g = 1), and its
    // change, each extrapolated on its own.
    struct Change {
        Extrapolated without, with, change;
    };
    const auto change = [&](auto figure) {
        return Change { limit([&](const LevelCharges& l) { return figure(l, 0); }),
            limit([&](const LevelCharges& l) { return figure(l, 1); }),
            limit([&](const LevelCharges& l) { return figure(l, 1) - figure(l, 0); }) };
    };

    PositionCapacitance result;
    const Change whole = change([](const LevelCharges& l, int g) { return l.charges[g].cm; });
    result.cm0 = whole.without.value;
    result.cm1 = whole.with.value;
    result.delta = whole.with.value - whole.without.value;
    result.cm0Error = whole.without.relativeError;
    result.cm1Error = whole.with.relativeError;
    result.deltaError = whole.change.relativeError;
    // The extrapolation is linear: the channels' shares add up to the whole.
    for (std::size_t k = 0; k < channels.channels.size(); ++k) {
        ChannelCapacitance channel;
        const Change cm
            = change([k](const LevelCharges& l, int g) { return l.charges[g].channelCm[k]; });
        channel.cm0 = cm.without.value;
        channel.cm1 = cm.with.value;
        channel.delta = cm.with.value - cm.without.value;
        channel.deltaError = cm.change.relativeError;
        if (settings.self) {
            const Change cp
                = change([k](const LevelCharges& l, int g) { return l.charges[g].channelCp[k]; });
            channel.cp0 = cp.without.value;
            channel.cp1 = cp.with.value;
            channel.deltaCp = cp.with.value - cp.without.value;
            channel.deltaCpError = cp.change.relativeError;
        }
        result.channels.push_back(channel);
    }
    result.nodes = levels[0].nodes;
    return result;
}
