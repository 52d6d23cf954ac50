#pragma once
// What a scan reports, as plain values: one header for the scan, one row per
// position, and for a line study the linearity over its rows.

#include "pattern/pattern_grid.h"
#include "physics/solver_revision.h"
#include "study/channels.h"
#include "study/field_scan.h"
#include "study/finger_stamp.h"
#include "study/linearity.h"
#include "study/scan_area.h"

#include <optional>
#include <string>
#include <vector>

// Which of N parts of a scan a run computes: the positions whose index is K
// modulo N.
struct Shard {
    int k = 0;
    int n = 1;
    bool Holds(int index) const { return index % n == k; }
    bool operator==(const Shard&) const = default;
};

// The version of the rows file's layout this build writes. A header
// without one (0 when read) was written before rows files had versions.
// Format 3 added the header's "setting".
inline constexpr int RowsFormat = 3;

// Which of two headers' builds differ, and how: what a resume or a merge
// across them says.
struct BuildDifference {
    std::string key; // "format" or "solver"
    std::string mine, theirs; // as written, or "none"
};

struct ScanHeader {
    // The build that wrote the rows: the file's layout and, where the scan
    // solves the field, the revision of its figures.
    int format = RowsFormat;
    std::string solver { SolverRevision };
    std::string file;
    double passResult = 0.0; // pass 0 of the base layout
    double driveCoupling = 0.0;
    FingerStamp stamp;
    std::vector<Channel> channels;
    std::vector<double> channelPassResults; // each channel's share of pass 0
    int positions = 0;
    Shard shard;
    ScanArea area;
    PatternGridData layout; // the base layout, so rows files draw without the pattern file
    // A scan with field solves: its settings and the base layout's figures.
    std::optional<ScanFieldHeader> capacitance;
    // Why the point-charge figures were not computed (a layout beyond the
    // point-charge model's limit, which a scan with field solves still
    // solves): the header's and rows' pass results, rates and
    // sensitivities are then 0 and not written.
    std::optional<std::string> pointChargesNotComputed;

    // Where other's rows come from a build whose rows cannot go with these:
    // another format, or for a scan with field solves another solver
    // revision (the point-charge figures are the same bits in every build).
    std::optional<BuildDifference> OtherBuild(const ScanHeader& other) const;
    // Whether two headers describe the same scan, whatever their shards and
    // builds: by what defines it (layout, finger, step, area), not by how
    // the pattern file's name was spelled.
    bool SameScan(const ScanHeader& other) const;
    // The same scan and the same shard: rows of one may go on in the other.
    bool SameShardOf(const ScanHeader& other) const;
    // One cell's size in mm in a scan with field solves.
    std::optional<double> PitchMm() const
    {
        return capacitance ? std::optional(capacitance->settings.setting.stackUp.pitchMm)
                           : std::nullopt;
    }
    bool operator==(const ScanHeader&) const = default;
};

struct ChannelResponse {
    double passResult0 = 0.0;
    double passResult1 = 0.0;
    double rateOfChange = 0.0;
    bool operator==(const ChannelResponse&) const = default;
};

// Where a line study's position lies along the line and where the channels
// say it lies, in cells from the line's first end. In a scan with field
// solves the channels speak through their |ΔC| (ΔCp with self-capacitance,
// ΔCm otherwise), else through their rates of change.
struct LinePlacement {
    double along = 0.0;
    std::optional<double> reported; // nullopt when no channel responds
    std::optional<double> error; // reported - along
    bool operator==(const LinePlacement&) const = default;
};

struct ScanRow {
    int index = 0;
    int column = 0;
    int row = 0;
    int placed = 0;
    double passResult = 0.0; // pass 1 with the finger here
    double rateOfChange = 0.0;
    double sensitivity = 0.0;
    std::vector<ChannelResponse> channels;
    std::optional<LinePlacement> line;
    std::optional<PositionCapacitance> capacitance; // in a scan with field solves
    bool pointCharges = true; // false: the header's pointChargesNotComputed says why
    bool operator==(const ScanRow&) const = default;
};

// The linearity over the rows of a line study that reported a place.
std::optional<LinearitySummary> LinearityOfRows(const std::vector<ScanRow>& rows);
