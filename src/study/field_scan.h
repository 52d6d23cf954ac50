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
#include "physics/finger_model.h"
#include "study/channels.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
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

// The base layout's finger-free figures, its single run's; its solves of Cm
// are kept in shared for the positions. Throws std::invalid_argument for a
// stack-up ValidateStackUp refuses.
ScanFieldHeader SolveScanBase(const PatternGridData& base, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared);

// The finger-free charges of the meshes a scan has solved on, shared by its
// positions (on any thread): the finger-free layout is the same at every
// position, so positions whose meshes coincide (the finger's edges on node
// planes the layout already has) share those solves.
class FingerFreeSolves {
public:
    struct Charges {
        double cm = 0.0; // the whole Cin's, fF
        std::vector<double> channelCm;
        std::vector<double> channelCp; // with self-capacitance
    };
    // The charges on the mesh with these lateral axes at this density, made
    // by solve when no position has solved them yet.
    Charges Get(double density, const std::vector<double>& x, const std::vector<double>& y,
        const std::function<Charges()>& solve);
    std::size_t Solved() const;

private:
    mutable std::mutex mutex_;
    std::map<std::tuple<double, std::vector<double>, std::vector<double>>, Charges> charges_;
};

// The figures of a layout with the finger standing over the Finger cells of
// fingerCells (the layout's own painted cells, or a round finger's),
// channels as the scan numbers them; the finger-free solves through shared.
// Throws like SolveCapacitance.
PositionCapacitance SolvePositionCapacitance(const PatternGridData& layout,
    const PatternGridData& fingerCells, const ChannelMap& channels,
    const FieldScanSettings& settings, FingerFreeSolves& shared);

// A round finger's cells around the anchor cell (column, row): the disc of
// that diameter centred on the cell's centre, as the field solve places it.
PatternGridData RoundFingerCells(int column, int row, double diameterMm, double pitchMm);

// The channel of each Cin node of the grid (-1 for every other node): the
// channel of a Cin cell whose closed extent holds the node, the first in
// reading order where two channels meet at a corner.
std::vector<int> ChannelOfNodes(const FieldGrid& grid, const ChannelMap& channels, double pitchMm);
