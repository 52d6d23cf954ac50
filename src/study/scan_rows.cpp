#include "study/scan_rows.h"

bool ScanHeader::SameScan(const ScanHeader& other) const
{
    ScanHeader copy = other;
    copy.shard = shard;
    copy.file = file;
    // The base figures follow from what defines the scan.
    if (copy.capacitance && capacitance) {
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
