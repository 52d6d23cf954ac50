#include "study/field_scan.h"

#include "physics/finger_disc.h"
#include "physics/layout_grid.h"
#include "physics/mesh_levels.h"

#include <array>
#include <optional>
#include <span>
#include <stdexcept>

namespace {

// One mesh's own charges, before extrapolation: without (0) and with (1)
// the finger.
struct LevelCharges {
    std::size_t nodes = 0;
    std::array<FingerFreeSolves::Charges, 2> charges;
};

// A scan reads Cin's charge channel by channel; with self-capacitance each
// channel is a conductor of its own, driven one by one.
NodeGrouping ChannelGrouping(const ChannelMap& channels, bool self)
{
    NodeGrouping grouping;
    grouping.groups = static_cast<int>(channels.channels.size());
    grouping.groupOfCell = channels.channelOf;
    grouping.ownConductors = self;
    return grouping;
}

// A scan's solves on one grid of a mesh: Cdrv at 1 V and, with
// self-capacitance, each channel at 1 V; with a finger under another model
// than grounded also the finger at 1 V first, its column turning each
// grounded solve into the model's (finger_model.h).
class ScanDrives {
public:
    ScanDrives(MeshSolve& mesh, const FieldScanSettings& settings, bool withFinger)
        : mesh_(mesh)
        , settings_(settings)
        , withFinger_(withFinger)
    {
        if (withFinger && settings.setting.fingerModel.kind != FingerModel::Kind::Grounded)
            column_ = mesh.SolveDriven(true, FingerConductor);
    }

    MeshCharges Driven(int conductor, std::span<const double> guess)
    {
        return Modelled(mesh_.SolveDriven(withFinger_, conductor, guess));
    }

    // The whole Cin at 1 V (each channel's conductor with self-capacitance),
    // from zero.
    MeshCharges DrivenCin()
    {
        std::vector<double> volts(static_cast<std::size_t>(mesh_.ConductorCount()));
        volts[CinConductor] = 1.0;
        for (int k = 0; settings_.self && k < Channels(); ++k)
            volts[static_cast<std::size_t>(ChannelConductor(k))] = 1.0;
        return Modelled(mesh_.Solve(withFinger_, volts));
    }

    // The whole Cin's charge: its conductor's, or its channels' together.
    double CinCharge(const MeshCharges& charges) const
    {
        if (!settings_.self)
            return charges.conductors[CinConductor];
        double sum = 0.0;
        for (double q : charges.groups)
            sum += q;
        return sum;
    }

    int Channels() const { return mesh_.ConductorCount() - LayoutConductorCount; }
    static int ChannelConductor(int k) { return LayoutConductorCount + k; }

private:
    MeshCharges Modelled(MeshCharges grounded) const
    {
        return column_
            ? UnderFingerModel(settings_.setting.fingerModel, std::move(grounded), *column_)
            : grounded;
    }

    MeshSolve& mesh_;
    const FieldScanSettings& settings_;
    bool withFinger_;
    std::optional<MeshCharges> column_;
};

// A start is a potential the size of its mesh, 8 bytes a node beside the
// solve's 320: the base layout keeps those of its first drives only (Cdrv's
// and up to 9 channels'), at most a quarter of a solve's memory; the solves
// of further channels start from zero.
constexpr std::size_t StartedDrives = 10;

// Cm of the whole Cin and of each channel (Cdrv at 1 V) and, with
// self-capacitance, each channel's Cp (that channel at 1 V) on one grid,
// the drives in this order each from its guess if there is one. starts
// receives the potentials of the first StartedDrives.
FingerFreeSolves::Charges DriveEach(ScanDrives& drives, const FieldScanSettings& settings,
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
    MeshCharges driven = drives.Driven(CdrvConductor, guess(0));
    charges.cm = -drives.CinCharge(driven);
    for (double q : driven.groups)
        charges.channelCm.push_back(-q);
    keep(driven.potential);
    if (!settings.self)
        return charges;
    for (int k = 0; k < channels; ++k) {
        MeshCharges sensed = drives.Driven(
            ScanDrives::ChannelConductor(k), guess(static_cast<std::size_t>(k) + 1));
        charges.channelCp.push_back(sensed.groups[static_cast<std::size_t>(k)]);
        keep(sensed.potential);
    }
    return charges;
}

// One position's charges on mesh l of the error estimate (density, the
// mesh's number among that density's), every solve started from the base
// layout's potential of its drive; the finger-free ones through shared.
LevelCharges SolveLevel(const FingerPlacement& placement, const ChannelMap& channels,
    const FieldScanSettings& settings, std::size_t l, double density, int meshNumber,
    FingerFreeSolves& shared, const std::function<bool()>& stopRequested)
{
    const int count = static_cast<int>(channels.channels.size());
    MeshSolve mesh(placement, settings.setting.stackUp, density,
        ChannelGrouping(channels, settings.self), stopRequested);
    LevelCharges level;
    level.nodes = mesh.NodeCount();
    // Both grids have the same mesh and so the same starts.
    std::vector<std::vector<double>> starts;
    const auto startsHere = [&]() -> const std::vector<std::vector<double>>& {
        if (starts.empty())
            for (const GridPotential& start : shared.StartsOf(l))
                starts.push_back(InterpolatePotential(start, mesh.Grid(false)));
        return starts;
    };
    level.charges[0] = shared.Get(l, meshNumber, [&] {
        ScanDrives fingerFree(mesh, settings, false);
        return DriveEach(fingerFree, settings, count, startsHere(), nullptr);
    });
    if (!placement.hasFinger) {
        level.charges[1] = level.charges[0];
        return level;
    }
    ScanDrives touched(mesh, settings, true);
    level.charges[1] = DriveEach(touched, settings, count, startsHere(), nullptr);
    return level;
}

// A figure without the finger, with it, and its change, each extrapolated
// on its own.
struct Change {
    Extrapolated without, with, change;

    // The figure without and with the finger, its change (the difference of
    // their limits) and the change's own error, into a row's fields.
    template <typename Field>
    void Into(Field& withoutValue, Field& withValue, Field& changeValue, Field& changeError) const
    {
        withoutValue = without.value;
        withValue = with.value;
        changeValue = with.value - without.value;
        changeError = change.relativeError;
    }
};

template <typename Figure>
Change ExtrapolateChange(const std::vector<LevelCharges>& levels, int refinement, Figure figure)
{
    return { ExtrapolateAcross(
                 levels, refinement, [&](const LevelCharges& l) { return figure(l, 0); }),
        ExtrapolateAcross(levels, refinement, [&](const LevelCharges& l) { return figure(l, 1); }),
        ExtrapolateAcross(levels, refinement,
            [&](const LevelCharges& l) { return figure(l, 1) - figure(l, 0); }) };
}

// The position's figures from every mesh's charges: the whole Cin's, then
// each channel's. The extrapolation is linear: the channels' shares add up
// to the whole.
PositionCapacitance PositionFigures(const std::vector<LevelCharges>& levels,
    const ChannelMap& channels, const FieldScanSettings& settings)
{
    const int refinement = settings.setting.stackUp.refinement;
    PositionCapacitance result;
    const Change whole = ExtrapolateChange(
        levels, refinement, [](const LevelCharges& l, int g) { return l.charges[g].cm; });
    whole.Into(result.cm0, result.cm1, result.delta, result.deltaError);
    result.cm0Error = whole.without.relativeError;
    result.cm1Error = whole.with.relativeError;
    for (std::size_t k = 0; k < channels.channels.size(); ++k) {
        ChannelCapacitance channel;
        const Change cm = ExtrapolateChange(levels, refinement,
            [k](const LevelCharges& l, int g) { return l.charges[g].channelCm[k]; });
        cm.Into(channel.cm0, channel.cm1, channel.delta, channel.deltaError);
        if (settings.self) {
            const Change cp = ExtrapolateChange(levels, refinement,
                [k](const LevelCharges& l, int g) { return l.charges[g].channelCp[k]; });
            cp.Into(channel.cp0, channel.cp1, channel.deltaCp, channel.deltaCpError);
        }
        result.channels.push_back(channel);
    }
    result.nodes = levels[0].nodes;
    return result;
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

bool ScanFieldHeader::operator==(const ScanFieldHeader& other) const
{
    return settings == other.settings && cm0 == other.cm0 && cm0Error == other.cm0Error
        && cp == other.cp && cpError == other.cpError && mesh.nodes == other.mesh.nodes
        && mesh.smallestStepMm == other.mesh.smallestStepMm
        && mesh.largestStepMm == other.mesh.largestStepMm && sha256 == other.sha256
        && version == other.version;
}

std::vector<PositionMeshes> MapPositionMeshes(const PatternGridData& base, const StackUp& stackUp,
    std::size_t count, const std::function<FingerPlacement(std::size_t)>& placement)
{
    // A mesh is known by its lateral axes: the vertical one is the stack-up's.
    using Axes = std::pair<std::vector<double>, std::vector<double>>;
    const std::vector<double> densities = MeshDensities(stackUp.refinement);
    std::vector<std::map<Axes, int>> numbers(densities.size());
    for (std::size_t l = 0; l < numbers.size(); ++l) {
        LayoutMesh mesh = BuildLayoutMesh(base, stackUp, densities[l]);
        numbers[l].emplace(Axes { std::move(mesh.x), std::move(mesh.y) }, 0);
    }
    std::vector<PositionMeshes> meshes(count, PositionMeshes(densities.size()));
    for (std::size_t k = 0; k < count; ++k) {
        const FingerPlacement at = placement(k);
        for (std::size_t l = 0; l < numbers.size(); ++l) {
            LayoutMesh mesh = BuildLayoutMesh(at.layout, stackUp, densities[l], at.fingerCells);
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
    const StackUp& s = settings.setting.stackUp;
    if (const std::string problem = ValidateStackUp(s, SolveMemoryBudget(), base); !problem.empty())
        throw std::invalid_argument(problem);
    // The solves of a single run of the base layout on one solver per mesh,
    // its Cm's kept for the positions on the same meshes.
    const FingerPlacement placement { base, base, false };
    const int count = static_cast<int>(channels.channels.size());
    const std::vector<double> densities = MeshDensities(s.refinement);
    std::vector<double> cm, cp;
    for (std::size_t l = 0; l < densities.size(); ++l) {
        MeshSolve mesh(placement, s, densities[l], ChannelGrouping(channels, settings.self));
        ScanDrives drives(mesh, settings, false);
        std::vector<std::vector<double>> potentials;
        FingerFreeSolves::Charges charges = DriveEach(drives, settings, count, {}, &potentials);
        cm.push_back(charges.cm);
        shared.Put(l, 0, std::move(charges));
        const FieldGrid& grid = mesh.Grid(false);
        FingerFreeSolves::Starts starts;
        for (std::vector<double>& potential : potentials)
            starts.push_back({ grid.x, grid.y, grid.z, std::move(potential) });
        shared.PutStarts(l, std::move(starts));
        cp.push_back(drives.CinCharge(drives.DrivenCin()));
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
            settings.setting.stackUp, SolveMemoryBudget(), placement.layout, placement.fingerCells);
        !problem.empty())
        throw std::invalid_argument(problem);
    std::function<bool()> stopRequested;
    if (stop)
        stopRequested = [stop] { return stop->load(); };
    const std::vector<double> densities = MeshDensities(settings.setting.stackUp.refinement);
    std::vector<LevelCharges> levels;
    for (std::size_t l = 0; l < densities.size(); ++l)
        levels.push_back(SolveLevel(
            placement, channels, settings, l, densities[l], meshes[l], shared, stopRequested));
    return PositionFigures(levels, channels, settings);
}
