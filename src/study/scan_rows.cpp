#include "study/scan_rows.h"

bool ScanHeader::SameScan(const ScanHeader& other) const
{
    ScanHeader copy = other;
    copy.shard = shard;
    return copy == *this;
}

std::optional<LinearitySummary> LinearityOfRows(const std::vector<ScanRow>& rows)
{
    std::vector<double> errors;
    for (const ScanRow& row : rows)
        if (row.line && row.line->error)
            errors.push_back(*row.line->error);
    return SummariseErrors(errors);
}
