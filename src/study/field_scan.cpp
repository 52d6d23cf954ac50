#include "study/field_scan.h"

#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <array>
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
// so that one channel can be driven while the others stay at 0 V. A node
// where two channels meet at a corner belongs to neither, as touching
// conductors share no node in the layout's grid.
FieldGrid WithChannelConductors(
    FieldGrid grid, const std::vector<int>& channelOf, const ChannelMap& channels, double pitchMm)
{
    for (int k = 0; k < grid.nz; ++k)
        for (int j = 0; j < grid.ny; ++j)
            for (int i = 0; i < grid.nx; ++i) {
                const std::size_t n = grid.Index(i, j, k);
                if (channelOf[n] < 0)
                    continue;
                const auto columns = CellsAt(grid.x[static_cast<std::size_t>(i) + 1], pitchMm);
                const auto rows = CellsAt(grid.y[static_cast<std::size_t>(j) + 1], pitchMm);
                bool shared = false;
                for (int c : { columns.first, columns.second })
                    for (int r : { rows.first, rows.second })
                        if (c >= 0 && c < GridColumns && r >= 0 && r < GridRows) {
                            const int other = channels.channelOf[CellIndex(c, r)];
                            shared = shared || (other >= 0 && other != channelOf[n]);
                        }
                grid.conductor[n] = shared
                    ? FreeNode
                    : static_cast<std::int8_t>(LayoutConductorCount + channelOf[n]);
            }
    return grid;
}

// Cm of the whole Cin and of each channel (Cdrv at 1 V) and, with
// self-capacitance, each channel's Cp (that channel at 1 V) on one grid.
FingerFreeSolves::Charges SolveCharges(const FieldGrid& grid, const std::vector<int>& channelOf,
    const ChannelMap& channels, const FieldScanSettings& settings)
{
    const int count = static_cast<int>(channels.channels.size());
    FingerFreeSolves::Charges charges;
    std::array<double, LayoutConductorCount> volts {};
    volts[CdrvConductor] = 1.0;
    const PotentialSolution driven = SolvePotential(grid, volts);
    charges.cm = -ConductorCharges(grid, driven.potential, LayoutConductorCount)[CinConductor];
    for (double q : NodeGroupCharges(grid, driven.potential, channelOf, count))
        charges.channelCm.push_back(-q);
    if (!settings.self)
        return charges;
    const FieldGrid split
        = WithChannelConductors(grid, channelOf, channels, settings.stackUp.pitchMm);
    const std::size_t conductors = static_cast<std::size_t>(LayoutConductorCount + count);
    for (std::size_t k = LayoutConductorCount; k < conductors; ++k) {
        std::vector<double> channelVolts(conductors);
        channelVolts[k] = 1.0;
        const PotentialSolution sensed = SolvePotential(split, channelVolts);
        charges.channelCp.push_back(
            ConductorCharges(split, sensed.potential, static_cast<int>(conductors))[k]);
    }
    return charges;
}

LevelCharges SolveLevel(const PatternGridData& layout, const ChannelMap& channels,
    const FieldScanSettings& settings, double density, FingerFreeSolves& shared)
{
    const StackUp& s = settings.stackUp;
    LevelCharges level;
    const FieldGrid touched = BuildLayoutGrid(layout, s, true, density);
    level.nodes = touched.NodeCount();
    // The finger's nodes are no Cin nodes: one map serves both grids.
    const std::vector<int> channelOf = ChannelOfNodes(touched, channels, s.pitchMm);
    level.charges[0] = shared.Get(density, touched.x, touched.y, [&] {
        return SolveCharges(
            BuildLayoutGrid(layout, s, false, density), channelOf, channels, settings);
    });
    level.charges[1] = SolveCharges(touched, channelOf, channels, settings);
    return level;
}

// A figure's three meshes' values, the level's first.
template <typename Value>
std::array<double, 3> Across(const std::array<LevelCharges, 3>& levels, Value value)
{
    return { value(levels[0]), value(levels[1]), value(levels[2]) };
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
        && fingerModel == other.fingerModel;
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
    std::array<double, 3> cm {}, cp {};
    std::array<std::size_t, 3> nodes {};
    for (std::size_t l = 0; l < nodes.size(); ++l) {
        const double density = ErrorEstimateDensities[l] * s.refinement;
        const FieldGrid grid = BuildLayoutGrid(base, s, false, density);
        nodes[l] = grid.NodeCount();
        const std::vector<int> channelOf = ChannelOfNodes(grid, channels, s.pitchMm);
        cm[l] = shared
                    .Get(density, grid.x, grid.y,
                        [&] { return SolveCharges(grid, channelOf, channels, settings); })
                    .cm;
        std::array<double, LayoutConductorCount> volts {};
        volts[CinConductor] = 1.0;
        const PotentialSolution sensed = SolvePotential(grid, volts);
        cp[l] = ConductorCharges(grid, sensed.potential, LayoutConductorCount)[CinConductor];
    }
    ScanFieldHeader header;
    header.settings = settings;
    const Extrapolated cm0 = ExtrapolateLevels(cm, nodes);
    const Extrapolated cpLimit = ExtrapolateLevels(cp, nodes);
    header.cm0 = cm0.value;
    header.cm0Error = cm0.relativeError;
    header.cp = cpLimit.value;
    header.cpError = cpLimit.relativeError;
    header.mesh = SummariseMesh(BuildLayoutMesh(base, s, s.refinement));
    return header;
}

PositionCapacitance SolvePositionCapacitance(const PatternGridData& layout,
    const ChannelMap& channels, const FieldScanSettings& settings, FingerFreeSolves& shared)
{
    if (const std::string problem = ValidateStackUp(settings.stackUp, SolveMemoryBudget(), layout);
        !problem.empty())
        throw std::invalid_argument(problem);
    std::array<LevelCharges, 3> levels;
    for (std::size_t l = 0; l < levels.size(); ++l)
        levels[l] = SolveLevel(layout, channels, settings,
            ErrorEstimateDensities[l] * settings.stackUp.refinement, shared);
    const std::array<std::size_t, 3> nodes { levels[0].nodes, levels[1].nodes, levels[2].nodes };
    const auto limit = [&](auto value) { return ExtrapolateLevels(Across(levels, value), nodes); };

    PositionCapacitance result;
    const auto cm = [](const LevelCharges& l, int g) { return l.charges[g].cm; };
    const Extrapolated cm0 = limit([&](const LevelCharges& l) { return cm(l, 0); });
    const Extrapolated cm1 = limit([&](const LevelCharges& l) { return cm(l, 1); });
    const Extrapolated delta = limit([&](const LevelCharges& l) { return cm(l, 1) - cm(l, 0); });
    result.cm0 = cm0.value;
    result.cm1 = cm1.value;
    result.delta = cm1.value - cm0.value;
    result.cm0Error = cm0.relativeError;
    result.cm1Error = cm1.relativeError;
    result.deltaError = delta.relativeError;
    // Each channel's share with the whole Cin's order: the shares add up to
    // the whole.
    const auto part = [&](const Extrapolated& whole, auto value) {
        return ExtrapolatePartOfLevels(Across(levels, value), nodes, whole);
    };
    for (std::size_t k = 0; k < channels.channels.size(); ++k) {
        ChannelCapacitance channel;
        const auto of = [k](const std::vector<double>& v) { return v[k]; };
        const Extrapolated c0
            = part(cm0, [&](const LevelCharges& l) { return of(l.charges[0].channelCm); });
        const Extrapolated c1
            = part(cm1, [&](const LevelCharges& l) { return of(l.charges[1].channelCm); });
        const Extrapolated d = part(delta, [&](const LevelCharges& l) {
            return of(l.charges[1].channelCm) - of(l.charges[0].channelCm);
        });
        channel.cm0 = c0.value;
        channel.cm1 = c1.value;
        channel.delta = c1.value - c0.value;
        channel.deltaError = d.relativeError;
        if (settings.self) {
            const Extrapolated p0
                = limit([&](const LevelCharges& l) { return of(l.charges[0].channelCp); });
            const Extrapolated p1
                = limit([&](const LevelCharges& l) { return of(l.charges[1].channelCp); });
            const Extrapolated dp = limit([&](const LevelCharges& l) {
                return of(l.charges[1].channelCp) - of(l.charges[0].channelCp);
            });
            channel.cp0 = p0.value;
            channel.cp1 = p1.value;
            channel.deltaCp = p1.value - p0.value;
            channel.deltaCpError = dp.relativeError;
        }
        result.channels.push_back(channel);
    }
    result.nodes = levels[0].nodes;
    return result;
}
