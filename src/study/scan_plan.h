#pragma once
// Everything a scan's positions share, worked out once: the base layout, the
// stamp, the positions, the channels and pass 0 of the file.

#include "study/scan_rows.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct ScanRequest {
    std::string file; // the name the header carries
    ScanArea area;
    int fingerSize = 4; // the round stamp's size, for a file without Finger cells
    Shard shard;
    std::optional<FieldScanSettings> field = std::nullopt; // field solves at each position
};

struct ScanPlan {
    ScanHeader header;
    std::vector<ScanPosition> positions;
    ChannelMap channels;
    std::vector<int> channelOfCin; // of the base layout's Cin charges
    // With field solves: each position's meshes, and the finger-free solves
    // its positions share.
    std::vector<PositionMeshes> meshes;
    std::shared_ptr<FingerFreeSolves> fingerFree = std::make_shared<FingerFreeSolves>();
};

struct ScanProblem {
    std::string message;
};

// Plans the scan of a file's layout and traces its pass 0 (with the vector
// kernel on the calling thread) and, for a scan with field solves, solves
// the base layout; a ScanProblem says why it cannot be done. Throws like
// SolveCapacitance when a solve fails.
std::variant<ScanPlan, ScanProblem> PlanScan(
    const PatternGridData& fileLayout, const ScanRequest& request);

// The same in two steps: the plan without the base layout's field solves
// (its header's capacitance holds the settings, its figures still 0), which
// starts no solver, so that solving processes can be forked from it; then
// those solves. Throw like PlanScan.
std::variant<ScanPlan, ScanProblem> PlanScanBeforeSolves(
    const PatternGridData& fileLayout, const ScanRequest& request);
void SolvePlanBase(ScanPlan& plan);

// The cells of a round finger diameterMm across at pitchMm (the field solve's
// disc) as a stamp: what a scan with such a finger paints for the point
// charges.
FingerStamp RoundFingerStamp(double diameterMm, double pitchMm);

// The layout of one position: the base layout with the stamp painted there.
// placed receives the number of stamp cells painted.
PatternGridData PositionLayout(const ScanHeader& header, const ScanPosition& at, int& placed);

// Where a scan with field solves stands the finger at one position: a
// round finger over the base layout, or the stamp painted as the layout's
// own Finger cells.
FingerPlacement PositionFingerPlacement(const ScanHeader& header, const ScanPosition& at);
