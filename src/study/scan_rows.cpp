/*
 * Decides whether the rows of two scans may go together, and reduces a line study's rows to one
 * summary. OtherBuild compares the builds, SameScan what defines the scan, and SameShardOf adds
 * the shard.
 */
#include "study/scan_rows.h"

namespace {

std::string FormatText(int format)
{
    return format == 0 ? "none" : std::to_string(format);
}

std::string SolverText(const std::string& solver)
{
    return solver.empty() ? "none" : "\"" + solver + "\"";
}

} // namespace

std::optional<BuildDifference> ScanHeader::OtherBuild(const ScanHeader& other) const
{
    if (format != other.format)
        return BuildDifference { "format", FormatText(format), FormatText(other.format) };
    if ((capacitance || other.capacitance) && solver != other.solver)
        return BuildDifference { "solver", SolverText(solver), SolverText(other.solver) };
    return std::nullopt;
}

bool ScanHeader::SameScan(const ScanHeader& other) const
{
    // Fields that may differ are levelled in a copy before the defaulted equality, so a field
    // added to ScanHeader later counts unless it is levelled here too.
    ScanHeader copy = other;
    copy.format = format;
    copy.solver = solver;
    copy.shard = shard;
    copy.file = file;
    // The base figures follow from what defines the scan.
    if (copy.capacitance && capacitance) {
        // Only other's settings are kept for the comparison. If just one header has capacitance,
        // nothing is levelled and the equality fails.
        const FieldScanSettings settings = copy.capacitance->settings;
        copy.capacitance = capacitance;
        copy.capacitance->settings = settings;
    }
    return copy == *this;
}

bool ScanHeader::SameShardOf(const ScanHeader& other) const
{
    return SameScan(other) && shard == other.shard;
}

std::optional<LinearitySummary> LinearityOfRows(const std::vector<ScanRow>& rows)
{
    std::vector<double> errors;
    for (const ScanRow& row : rows)
        if (row.line && row.line->error)
            errors.push_back(*row.line->error);
    return SummariseErrors(errors);
}
