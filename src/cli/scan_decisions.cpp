/*
 * Turns a scan's field solves into cases judged against the requirements. Rows are put in index
 * order, each one with a capacitance becomes a case, and the judgements feed both the summary line
 * and the exit status. The CSV is written last, and a failure there outranks any verdict.
 */
#include "scan_decisions.h"

#include "decision_report.h"
#include "exit_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Positions whose finger cells all lie on electrodes respond with nothing:
// no finger stands there, so there is nothing to judge.
bool FingerStands(const ScanHeader& header, const ScanRow& row)
{
    return row.placed > 0
        || (header.capacitance && header.capacitance->settings.setting.fingerDisc.has_value());
}

CaseParts PartsOfPosition(const ScanFieldHeader& field, const PositionCapacitance& c)
{
    return { { c.cm0, c.cm0Error }, Band { c.cm1, c.cm1Error }, Band { c.delta, c.deltaError },
        { field.cp, field.cpError } };
}

} // namespace

int DecideScan(const DecisionOptions& options, const ScanHeader& header, std::vector<ScanRow> rows)
{
    if (!header.capacitance || (!options.csv && options.requirements.empty()))
        return ExitOk;
    // Index order fixes the order of the cases and settles ties for the weakest position: rows is
    // this function's own copy, and it must not be reordered once weakest points into it.
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    CaseDecisions decisions(options, { "index", "column", "row" });
    int counts[3] = {};
    const ScanRow* weakest = nullptr;
    std::optional<Judgement> weakestJudgement;
    for (const ScanRow& row : rows) {
        if (!row.capacitance)
            continue;
        const bool stands = FingerStands(header, row);
        const DecidedCase decided = decisions.Add(
            { std::to_string(row.index), std::to_string(row.column), std::to_string(row.row) },
            PartsOfPosition(*header.capacitance, *row.capacitance), stands);
        if (!decided.judgement)
            continue;
        // The verdict's value is the index, so its enum must stay in the order printed below: 0
        // pass, 1 marginal, 2 fail.
        ++counts[static_cast<int>(decided.judgement->verdict)];
        // Signs are ignored, so a delta of -0.2 is weaker than 0.3; the strict comparison keeps
        // the lower index when two are equal.
        if (!weakest
            || std::fabs(row.capacitance->delta) < std::fabs(weakest->capacitance->delta)) {
            weakest = &row;
            weakestJudgement = decided.judgement;
        }
    }
    if (decisions.Judges()) {
        std::string line = "requirements: " + std::to_string(counts[0]) + " of "
            + std::to_string(counts[0] + counts[1] + counts[2]) + " positions pass, "
            + std::to_string(counts[1]) + " marginal, " + std::to_string(counts[2]) + " fail";
        if (weakest)
            line += "; weakest |\u0394C| at position " + std::to_string(weakest->index)
                + " (column " + std::to_string(weakest->column) + ", row "
                + std::to_string(weakest->row) + "): " + JudgementText(*weakestJudgement);
        std::fprintf(stderr, "quorvane-calc: %s\n", line.c_str());
    }
    if (const auto problem = decisions.WriteCsv())
        return Fail(ExitFailed, *problem);
    return decisions.Judges() ? DecisionStatus(decisions.Worst()) : ExitOk;
}
