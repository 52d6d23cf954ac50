/*
 * Lays out one case as a row of table cells. The Columns table drives both the header and the
 * cells, which keeps each value and its error under the right name, with the verdict last.
 * PartsOfRun brings a single solve's figures into the form cases are built from.
 */
#include "physics/case_table.h"

#include "base/shown_number.h"

#include <array>

namespace {

struct Column {
    Quantity quantity;
    const char* value;
    const char* error;
};

// The row order here is the column order of the output. Every quantity needs its row: a missing
// one would leave null name pointers for CaseColumns to read.
constexpr std::array<Column, QuantityCount> Columns { {
    { Quantity::Cm0, "cm0_ff", "cm0_err_rel" },
    { Quantity::Cm1, "cm1_ff", "cm1_err_rel" },
    { Quantity::DeltaC, "delta_ff", "delta_err_rel" },
    { Quantity::Ratio, "ratio", "ratio_err_rel" },
    { Quantity::Cp, "cp_ff", "cp_err_rel" },
    { Quantity::Snr, "snr", "snr_err_rel" },
} };

} // namespace

std::vector<std::string> CaseColumns()
{
    std::vector<std::string> names;
    for (const Column& column : Columns) {
        names.emplace_back(column.value);
        names.emplace_back(column.error);
    }
    names.emplace_back("verdict");
    return names;
}

std::vector<std::string> CaseCells(const CaseFigures& figures, std::optional<Verdict> verdict)
{
    std::vector<std::string> cells;
    for (const Column& column : Columns) {
        const std::optional<Band>& band = figures[column.quantity];
        // An absent figure still adds two empty cells, so later columns don't shift.
        cells.push_back(band ? quorvane::ShownNumber(band->value) : std::string());
        cells.push_back(band ? quorvane::ShownNumber(band->relative) : std::string());
    }
    cells.emplace_back(verdict ? VerdictText(*verdict) : "");
    return cells;
}

CaseParts PartsOfRun(const CapacitanceFigures& f)
{
    CaseParts parts { { f.cm0, f.cm0Error.relative }, std::nullopt, std::nullopt,
        { f.cp, f.cpError.relative } };
    // A figure is passed on only together with its error; without a finger both optional bands
    // stay empty.
    if (f.cm1 && f.cm1Error)
        parts.cm1 = Band { *f.cm1, f.cm1Error->relative };
    if (f.delta && f.deltaError)
        parts.delta = Band { *f.delta, f.deltaError->relative };
    return parts;
}
