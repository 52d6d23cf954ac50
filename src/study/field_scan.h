#pragma once
// A finger scan's physical figures from field solves. Each position is
// solved on the mesh of its own layout (the base layout with the finger
// painted there), the mesh a single --capacitance run of that layout
// builds: the graded mesh puts node planes at the finger's edges, so the
// finger-free Cm of a position is solved on that mesh too, and each row's
// figures are the single run's figures. Cin's charge is also split over
// the channels (one solve with Cdrv at 1 V gives every channel's share);
// for self-capacitance each channel is driven on its own.

#include "physics/capacitance_solve.h"
#include "physics/field_grid.h"
#include "physics/finger_disc.h"
#include "physics/finger_model.h"
#include "physics/potential_interpolation.h"
#include "study/channels.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct FieldScanSettings {
    StackUp stackUp;
    bool self = false; // also each channel's Cp with and without the finger
    FingerModel fingerModel;
    // A round finger this many mm across, centred on each position's anchor
    // cell and standing over electrodes too; absent: the scan's stamp,
    // painted on empty cells as a layout written out would hold it.
    std::optional<double> fingerMm;
    bool operator==(const FieldScanSettings& other) const;
};

// Each channel's figures at one position, fF; errors relative, estimated
// from the three meshes.
struct ChannelCapacitance {
    double cm0 = 0.0; // to Cdrv, without the finger
    double cm1 = 0.0; // with it
    double delta = 0.0; // cm1 - cm0
    double deltaError = 0.0;
    std::optional<double> cp0, cp1, deltaCp, deltaCpError; // with self-capacitance
    bool operator==(const ChannelCapacitance&) const = default;
};

// The figures of one position, fF: the whole Cin's, then each channel's.
struct PositionCapacitance {
    double cm0 = 0.0;
    double cm1 = 0.0;
    double delta = 0.0;
    double cm0Error = 0.0;
    double cm1Error = 0.0;
    double deltaError = 0.0;
    std::vector<ChannelCapacitance> channels;
    std::size_t nodes = 0; // one solve's nodes on the level's mesh
    bool operator==(const PositionCapacitance&) const = default;
};

// The finger-free figures of the base layout (its single run's), recorded
// in the header beside the settings.
class FingerFreeSolves;

struct ScanFieldHeader {
    FieldScanSettings settings;
    double cm0 = 0.0; // fF
    double cm0Error = 0.0;
    double cp = 0.0;
    double cpError = 0.0;
    MeshSummary mesh; // the base layout's mesh at the level
    bool operator==(const ScanFieldHeader& other) const;
};

// The most channels self-capacitance can drive one by one: the grid keeps a
// conductor number per node in a signed byte.
inline constexpr int MaxSelfChannels = 120;

// The meshes one position is solved on, one per density of the error
// estimate (ErrorEstimateDensities, the level's first). Positions on the
// same mesh share its finger-free solves; mesh 0 is the base layout's.
using PositionMeshes = std::array<int, ErrorEstimateDensities.size()>;

// The meshes of a scan's positions, from the layout and finger cells each
// stands its finger on (placement(k) for k below count). Only for
// stack-ups ValidateStackUp accepts.
std::vector<PositionMeshes> MapPositionMeshes(const PatternGridData& base, const StackUp& stackUp,
    std::size_t count, const std::function<FingerPlacement(std::size_t)>& placement);

// The base layout's finger-free figures, its single run's; its solves are
// kept in shared as mesh 0's and as the positions' start. Throws
// std::invalid_argument for a stack-up ValidateStackUp refuses.
ScanFieldHeader SolveScanBase(const PatternGridData& base, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared);

// The finger-free solves of a scan, shared by its positions (on any thread;
// between processes through the accessors): the charges of each mesh
// solved, by density and mesh number (PositionMeshes), and the base
// layout's potentials.
//
// Every solve of a position starts from the base layout's finger-free
// potential of the same drive, carried onto the position's mesh
// (potential_interpolation.h): near the answer but for the finger's
// surroundings, and the same start whichever process solves it after
// whatever it solved before, so that a row is the same bits however the
// scan is split up (--jobs, --shard, --resume). A warm start changes the
// iterate, not the answer beyond the solve's tolerance.
class FingerFreeSolves {
public:
    struct Charges {
        double cm = 0.0; // the whole Cin's, fF
        std::vector<double> channelCm;
        std::vector<double> channelCp; // with self-capacitance
        bool operator==(const Charges&) const = default;
    };
    // The charges of this mesh, made by solve when no position has solved
    // them yet. Two positions on one new mesh may both solve it, to the
    // same bits.
    Charges Get(std::size_t density, int mesh, const std::function<Charges()>& solve);
    std::optional<Charges> Find(std::size_t density, int mesh) const;
    // Keeps charges unless the mesh has some already.
    void Put(std::size_t density, int mesh, Charges charges);

    // The base layout's potentials at one density: with Cdrv at 1 V, then
    // with each channel at 1 V (self-capacitance), as the solves of a
    // position drive them; those of the first few drives only (a solve
    // without one starts from zero).
    using Starts = std::vector<GridPotential>;
    void PutStarts(std::size_t density, Starts starts);
    // Throws std::logic_error before the base layout is solved.
    const Starts& StartsOf(std::size_t density) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::size_t, int>, Charges> charges_;
    std::map<std::size_t, Starts> starts_;
};

// The figures of a layout with the finger placed as placement says (the
// layout's own painted cells, or a round finger's), channels as the scan
// numbers them, on the meshes given; the finger-free solves through
// shared. Without a finger the touched figures are the finger-free ones.
// Throws like SolveCapacitance, and ScanStopped when stop (if given) is set
// before one of its solves: a position takes several, seconds in all.
PositionCapacitance SolvePositionCapacitance(const FingerPlacement& placement,
    const ChannelMap& channels, const FieldScanSettings& settings, const PositionMeshes& meshes,
    FingerFreeSolves& shared, const std::atomic<bool>* stop = nullptr);

// A position given up half solved because its scan was asked to stop.
struct ScanStopped : std::runtime_error {
    ScanStopped();
};

// A round finger's cells around the anchor cell (column, row): the disc of
// that diameter centred on the cell's centre, as the field solve places it.
PatternGridData RoundFingerCells(int column, int row, double diameterMm, double pitchMm);

// The channel of each Cin node of the grid (-1 for every other node): the
// channel of a Cin cell whose closed extent holds the node, the first in
// reading order where two channels meet at a corner.
std::vector<int> ChannelOfNodes(const FieldGrid& grid, const ChannelMap& channels, double pitchMm);
