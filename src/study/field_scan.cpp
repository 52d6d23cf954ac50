#include "study/field_scan.h"

#include "physics/finger_disc.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
#include <optional>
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
// Each solve starts from its drive's guess, when given.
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
            column_ = Driven(FingerConductor, {});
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
        std::vector<double> volts(static_cast<std::size_t>(conductors_));
        volts[static_cast<std::size_t>(driven)] = 1.0;
        return Driven(volts, guess);
    }

    // The whole Cin at 1 V (each channel's conductor with self-capacitance),
    // from zero.
    Result DrivenCin()
    {
        std::vector<double> volts(static_cast<std::size_t>(conductors_));
        volts[CinConductor] = 1.0;
        for (int k = 0; self_ && k < channels_; ++k)
            volts[static_cast<std::size_t>(ChannelConductor(k))] = 1.0;
        return Driven(volts, {});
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

    // The same mesh with the finger standing on it: its matrix on this
    // solver's multigrid hierarchy (PotentialSolver::SwitchGrid), one set-up
    // a mesh for both grids.
    void SwitchToFinger(const FieldGrid& touched)
    {
        grid_ = self_ ? WithChannelConductors(touched, channelOf_) : touched;
        solver_.SwitchGrid(grid_);
        column_.reset();
        if (model_.kind != FingerModel::Kind::Grounded)
            column_ = Driven(FingerConductor, {});
    }

private:
    Result Driven(const std::vector<double>& volts, std::span<const double> guess)
    {
        PotentialSolution solution = solver_.Solve(volts, guess);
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

// A start is a potential the size of its mesh, 8 bytes a node beside the
// solve's 320: the base layout keeps those of its first drives only (Cdrv's
// and up to 9 channels'), at most a quarter of a solve's memory; the solves
// of further channels start from zero.
constexpr std::size_t StartedDrives = 10;

// Cm of the whole Cin and of each channel (Cdrv at 1 V) and, with
// self-capacitance, each channel's Cp (that channel at 1 V) on one grid's
// solver, the drives in this order each from its guess if there is one.
// starts receives the potentials of the first StartedDrives.
FingerFreeSolves::Charges DriveEach(GridSolves& solves, const FieldScanSettings& settings,
    int channels, const std::vector<std::vector<double>>& guesses,
    std::vector<std::vector<double>>* starts)
{
    const auto guess = [&](std::size_t k) {
        return k < guesses.size() ? std::span<const double>(guesses[k]) : std::span<const double>();
    };
    const auto keep = [&](std::vector<double>& potential) {
        if (starts && starts->size() < StartedDrives)
            starts->push_back(std::move(potential));
    };
    FingerFreeSolves::Charges charges;
    GridSolves::Result driven = solves.Driven(CdrvConductor, guess(0));
    charges.cm = -solves.CinCharge(driven);
    for (double q : driven.channels)
        charges.channelCm.push_back(-q);
    keep(driven.potential);
    if (!settings.self)
        return charges;
    for (int k = 0; k < channels; ++k) {
        GridSolves::Result sensed
            = solves.Driven(solves.ChannelConductor(k), guess(static_cast<std::size_t>(k) + 1));
        charges.channelCp.push_back(sensed.channels[static_cast<std::size_t>(k)]);
        keep(sensed.potential);
    }
    return charges;
}

// The density of the level's mesh l.
double DensityOf(std::size_t l, const StackUp& s)
{
    return LevelDensities(s.refinement)[l];
}

LevelCharges SolveLevel(const FingerPlacement& placement, const ChannelMap& channels,
    const FieldScanSettings& settings, std::size_t l, const PositionMeshes& meshes,
    FingerFreeSolves& shared, const std::atomic<bool>* stop)
{
    const auto stopHere = [stop] {
        if (stop && stop->load())
            throw ScanStopped();
    };
    const StackUp& s = settings.stackUp;
    const double density = DensityOf(l, s);
    const int count = static_cast<int>(channels.channels.size());
    LevelCharges level;
    const FieldGrid touched
        = BuildLayoutGrid(placement.layout, s, true, density, placement.fingerCells);
    level.nodes = touched.NodeCount();
    // The finger's nodes are no Cin nodes: one map serves both grids, and
    // both have the same mesh and so the same start.
    const std::vector<int> channelOf = ChannelOfNodes(touched, channels, s.pitchMm);
    std::vector<std::vector<double>> starts;
    const auto startsHere = [&]() -> const std::vector<std::vector<double>>& {
        if (starts.empty())
            for (const GridPotential& start : shared.StartsOf(l))
                starts.push_back(InterpolatePotential(start, touched));
        return starts;
    };
    // Both grids are solved on the finger-free grid's set-up, made whether
    // or not its charges are already shared, so that the finger's solve is
    // the same bits either way (and so however the scan is split up).
    std::optional<GridSolves> solves;
    const auto solvesHere = [&]() -> GridSolves& {
        if (!solves)
            solves.emplace(
                BuildLayoutGrid(placement.layout, s, false, density, placement.fingerCells),
                channelOf, count, settings, false);
        return *solves;
    };
    if (placement.hasFinger)
        solvesHere();
    level.charges[0] = shared.Get(l, meshes[l], [&] {
        stopHere();
        return DriveEach(solvesHere(), settings, count, startsHere(), nullptr);
    });
    if (!placement.hasFinger) {
        level.charges[1] = level.charges[0];
        return level;
    }
    stopHere();
    solves->SwitchToFinger(touched);
    level.charges[1] = DriveEach(*solves, settings, count, startsHere(), nullptr);
    return level;
}

// A figure's values on the level's meshes, the level's own first.
template <typename Value>
LevelValues Across(
    const std::array<LevelCharges, ErrorEstimateDensities.size()>& levels, Value value)
{
    LevelValues values {};
    for (std::size_t l = 0; l < values.size(); ++l)
        values[l] = value(levels[l]);
    return values;
}

} // namespace

FingerFreeSolves::Charges FingerFreeSolves::Get(
    std::size_t density, int mesh, const std::function<Charges()>& solve)
{
    if (auto found = Find(density, mesh))
        return std::move(*found);
    // Solved outside the lock: positions on other meshes go on meanwhile.
    Charges solved = solve();
    Put(density, mesh, solved);
    return solved;
}

std::optional<FingerFreeSolves::Charges> FingerFreeSolves::Find(std::size_t density, int mesh) const
{
    const std::lock_guard lock(mutex_);
    if (const auto found = charges_.find({ density, mesh }); found != charges_.end())
        return found->second;
    return std::nullopt;
}

void FingerFreeSolves::Put(std::size_t density, int mesh, Charges charges)
{
    const std::lock_guard lock(mutex_);
    charges_.emplace(std::pair { density, mesh }, std::move(charges));
}

void FingerFreeSolves::PutStarts(std::size_t density, Starts starts)
{
    const std::lock_guard lock(mutex_);
    starts_[density] = std::move(starts);
}

const FingerFreeSolves::Starts& FingerFreeSolves::StartsOf(std::size_t density) const
{
    // Put once, before any position: read without holding the lock after.
    const std::lock_guard lock(mutex_);
    const auto found = starts_.find(density);
    if (found == starts_.end())
        throw std::logic_error("a position is solved before the base layout");
    return found->second;
}

ScanStopped::ScanStopped()
    : std::runtime_error("the scan was stopped")
{ }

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

std::vector<PositionMeshes> MapPositionMeshes(const PatternGridData& base, const StackUp& stackUp,
    std::size_t count, const std::function<FingerPlacement(std::size_t)>& placement)
{
    // A mesh is known by its lateral axes: the vertical one is the stack-up's.
    using Axes = std::pair<std::vector<double>, std::vector<double>>;
    std::array<std::map<Axes, int>, ErrorEstimateDensities.size()> numbers;
    for (std::size_t l = 0; l < numbers.size(); ++l) {
        LayoutMesh mesh = BuildLayoutMesh(base, stackUp, DensityOf(l, stackUp));
        numbers[l].emplace(Axes { std::move(mesh.x), std::move(mesh.y) }, 0);
    }
    std::vector<PositionMeshes> meshes(count);
    for (std::size_t k = 0; k < count; ++k) {
        const FingerPlacement at = placement(k);
        for (std::size_t l = 0; l < numbers.size(); ++l) {
            LayoutMesh mesh
                = BuildLayoutMesh(at.layout, stackUp, DensityOf(l, stackUp), at.fingerCells);
            meshes[k][l] = numbers[l]
                               .try_emplace(Axes { std::move(mesh.x), std::move(mesh.y) },
                                   static_cast<int>(numbers[l].size()))
                               .first->second;
        }
    }
    return meshes;
}

ScanFieldHeader SolveScanBase(const PatternGridData& base, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared)
{
    const StackUp& s = settings.stackUp;
    if (const std::string problem = ValidateStackUp(s, SolveMemoryBudget(), base); !problem.empty())
        throw std::invalid_argument(problem);
    // The solves of a single run of the base layout on one solver per mesh,
    // its Cm's kept for the positions on the same meshes.
    const int count = static_cast<int>(channels.channels.size());
    LevelValues cm {}, cp {};
    for (std::size_t l = 0; l < cm.size(); ++l) {
        const FieldGrid grid = BuildLayoutGrid(base, s, false, DensityOf(l, s));
        const std::vector<int> channelOf = ChannelOfNodes(grid, channels, s.pitchMm);
        GridSolves solves(grid, channelOf, count, settings, false);
        std::vector<std::vector<double>> potentials;
        FingerFreeSolves::Charges charges = DriveEach(solves, settings, count, {}, &potentials);
        cm[l] = charges.cm;
        shared.Put(l, 0, std::move(charges));
        FingerFreeSolves::Starts starts;
        for (std::vector<double>& potential : potentials)
            starts.push_back({ grid.x, grid.y, grid.z, std::move(potential) });
        shared.PutStarts(l, std::move(starts));
        cp[l] = solves.CinCharge(solves.DrivenCin());
    }
    ScanFieldHeader header;
    header.settings = settings;
    const Extrapolated cm0 = ExtrapolateLevels(cm, s.refinement);
    const Extrapolated cpLimit = ExtrapolateLevels(cp, s.refinement);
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

PositionCapacitance SolvePositionCapacitance(const FingerPlacement& placement,
    const ChannelMap& channels, const FieldScanSettings& settings, const PositionMeshes& meshes,
    FingerFreeSolves& shared, const std::atomic<bool>* stop)
{
    if (const std::string problem = ValidateStackUp(
            settings.stackUp, SolveMemoryBudget(), placement.layout, placement.fingerCells);
        !problem.empty())
        throw std::invalid_argument(problem);
    std::array<LevelCharges, ErrorEstimateDensities.size()> levels;
    for (std::size_t l = 0; l < levels.size(); ++l)
        levels[l] = SolveLevel(placement, channels, settings, l, meshes, shared, stop);
    const auto limit = [&](auto value) {
        return ExtrapolateLevels(Across(levels, value), settings.stackUp.refinement);
    };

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
