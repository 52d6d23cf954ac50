/*
 * Judges the solved cases of a sweep and lays one of their figures out as a heat table.
 * DecideSweep puts the figures in case order, hands them one at a time to CaseDecisions and
 * tallies the verdicts that come back. The map it fills has the form HeatTableOf takes, so the
 * table draws verdicts already reached and judges nothing itself. Both index header.cases.values
 * by case number, which must lie inside it.
 */
#include "sweep_decisions.h"

#include "base/shown_number.h"
#include "exit_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// What a heat table calls a figure and the unit it shows it in.
struct Shown {
    const char* name;
    const char* unit;
    double scale; // from the figure's own unit (fF, a fraction, plain)
};

// The scale applies to value and error alike: a ratio of 0.05 is shown as 5 %. A value outside the
// enumerators falls through to blank names and no scaling.
Shown ShownQuantity(Quantity quantity)
{
    switch (quantity) {
    case Quantity::DeltaC:
        return { "ΔCm", "fF", 1.0 };
    case Quantity::Ratio:
        return { "ΔC/C", "%", 100.0 };
    case Quantity::Cm0:
        return { "Cm without the finger", "fF", 1.0 };
    case Quantity::Cm1:
        return { "Cm with the finger", "fF", 1.0 };
    case Quantity::Cp:
        return { "Cp", "fF", 1.0 };
    case Quantity::Snr:
        return { "SNR", "", 1.0 };
    }
    return { "", "", 1.0 };
}

std::string CaseText(const SweepHeader& header, const SweepCaseFigures& c)
{
    std::string text;
    for (std::size_t a = 0; a < header.cases.keys.size(); ++a)
        text += (a == 0 ? "" : ", ") + header.cases.keys[a] + "="
            + quorvane::ShownNumber(header.cases.values[c.k][a]);
    const std::string pair = c.pair.size() == 2 ? ", pair " + c.pair[0] + "\u2013" + c.pair[1] : "";
    return "case " + std::to_string(c.k) + " (" + text + ")" + pair;
}

// Sorting has to come first, as std::unique drops only neighbouring equals: 3, 1, 3 becomes 1, 3.
std::vector<double> Ascending(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Needs values as Ascending returns them, with value among them: 3 in {1, 3} gives 1. A value
// above them all would give the size, one past the last index.
std::size_t IndexOf(const std::vector<double>& values, double value)
{
    return static_cast<std::size_t>(
        std::lower_bound(values.begin(), values.end(), value) - values.begin());
}

} // namespace

SweepDecisions DecideSweep(
    const DecisionOptions& options, const SweepHeader& header, std::vector<SweepCaseFigures> parts)
{
    // Stable, so the pairs of one case keep the order they came in.
    std::stable_sort(
        parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.k < b.k; });
    std::vector<std::string> columns = header.cases.keys;
    // These two columns match the two names that c.pair adds to each id below; for a pattern file
    // both are left out.
    if (!header.sensorSetting.is_null()) {
        columns.emplace_back("drive");
        columns.emplace_back("sense");
    }
    CaseDecisions decisions(options, columns);
    SweepDecisions decided;
    int counts[3] = {};
    struct Weakest {
        std::size_t at; // in parts
        DecidedCase decided;
    };
    std::optional<Weakest> weakest;
    // A case without ΔC counts as 0 and so ranks as weakest. The sign is ignored: 0.2 is weaker
    // than -0.3.
    const auto deltaOf = [](const DecidedCase& c) {
        const auto& delta = c.figures[Quantity::DeltaC];
        return delta ? std::fabs(delta->value) : 0.0;
    };
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const SweepCaseFigures& c = parts[at];
        std::vector<std::string> id;
        for (const double value : header.cases.values[c.k])
            id.push_back(quorvane::ShownNumber(value));
        id.insert(id.end(), c.pair.begin(), c.pair.end());
        const DecidedCase added = decisions.Add(std::move(id), c.parts);
        if (c.shown)
            decided.cases.insert_or_assign(c.k, added);
        if (!added.judgement)
            continue;
        // The verdict's number is the index, and the summary reads 0 as pass, 1 as marginal and 2
        // as fail, so Verdict must keep that order.
        ++counts[static_cast<int>(added.judgement->verdict)];
        // Strictly less, so the earliest of equally weak cases is the one named.
        if (!weakest || deltaOf(added) < deltaOf(weakest->decided))
            weakest = Weakest { at, added };
    }
    if (decisions.Judges()) {
        std::string line = "requirements: " + std::to_string(counts[0]) + " of "
            + std::to_string(counts[0] + counts[1] + counts[2])
            + (header.sensorSetting.is_null() ? " cases pass, " : " pairs of the cases pass, ")
            + std::to_string(counts[1]) + " marginal, " + std::to_string(counts[2]) + " fail";
        if (weakest)
            line += "; weakest |\u0394C| at " + CaseText(header, parts[weakest->at]) + ": "
                + JudgementText(*weakest->decided.judgement);
        std::fprintf(stderr, "quorvane-calc: %s\n", line.c_str());
    }
    // A CSV that fails to be written decides the status, whatever the verdicts were.
    if (const auto problem = decisions.WriteCsv()) {
        decided.status = Fail(ExitFailed, *problem);
        return decided;
    }
    decided.status = decisions.Judges() ? DecisionStatus(decisions.Worst()) : ExitOk;
    return decided;
}

SweepHeatTable HeatTableOf(const SweepHeader& header,
    const std::map<std::size_t, DecidedCase>& cases, Quantity figure,
    const DecisionOptions& options)
{
    const SweepCases& all = header.cases;
    const Shown shown = ShownQuantity(figure);
    SweepHeatTable table;
    // at() throws when the sweep varies fewer than two keys.
    table.columnKey = all.keys.at(0);
    table.rowKey = all.keys.at(1);
    std::vector<double> columns, rows;
    for (const std::vector<double>& values : all.values) {
        columns.push_back(values[0]);
        rows.push_back(values[1]);
    }
    table.columns = Ascending(std::move(columns));
    table.rows = Ascending(std::move(rows));
    table.figure = shown.name;
    table.unit = shown.unit;
    // Sized for the full grid; a combination that no case covers, as a table of cases may leave,
    // keeps its default cell.
    table.cells.resize(table.columns.size() * table.rows.size());
    for (const Requirement& requirement : options.requirements)
        table.requirements += (table.requirements.empty() ? "" : ", ") + requirement.text;
    for (const auto& [k, decided] : cases) {
        const std::optional<Band>& band = decided.figures[figure];
        if (!band)
            continue;
        // The error is relative, so it is taken from the scaled value: a ratio of -0.05 with 0.02
        // relative gives -5 ± 0.1 %.
        SweepHeatCell cell { band->value * shown.scale,
            std::fabs(band->value * shown.scale) * band->relative, SweepHeatCell::Mark::Unjudged };
        if (decided.judgement)
            cell.mark = decided.judgement->verdict == Verdict::Pass ? SweepHeatCell::Mark::Pass
                : decided.judgement->verdict == Verdict::Marginal   ? SweepHeatCell::Mark::Marginal
                                                                    : SweepHeatCell::Mark::Fail;
        // Cells lie row by row: with 3 columns, row 1 and column 2 is cell 5. Of two cases with
        // the same values the higher case number stays.
        table.cells[IndexOf(table.rows, all.values[k][1]) * table.columns.size()
            + IndexOf(table.columns, all.values[k][0])]
            = cell;
    }
    return table;
}
