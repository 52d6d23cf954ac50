#pragma once
// A sweep's cases judged (decision_report.h): each solved row is a case,
// named in the CSV by its values of the varied keys. The rows file is left
// as it is: what it holds is the solve, the same bytes with or without a
// decision.

#include "decision_options.h"
#include "decision_report.h"
#include "study/sweep_plot_data.h"
#include "sweep_rows.h"

#include <map>
#include <utility>
#include <vector>

struct SweepDecisions {
    int status = 0; // 1 when the CSV could not be written, else DecisionStatus's
    std::map<std::size_t, DecidedCase> cases; // by case
};

// One case to judge: case k's figures; for a sensor file those of one of
// its drive-sense pairs, each pair a case of its own (a CSV row, a verdict).
struct SweepCaseFigures {
    std::size_t k;
    CaseParts parts;
    std::vector<std::string> pair {}; // drive, sense; empty for a pattern file
    bool shown = true; // the pair the heat table shows (SweepDecisions::cases)
};

// Judges the cases (taken in the order of the cases, a case's pairs in
// their order), writes --csv (a sensor file's with the drive and sense
// columns after the keys'), and with requirements says on standard error
// how many passed and which case is the weakest (the smallest |ΔC|).
// SweepDecisions::cases holds the shown ones.
SweepDecisions DecideSweep(
    const DecisionOptions& options, const SweepHeader& header, std::vector<SweepCaseFigures> parts);

// The heat table of one figure over the two varied keys' values: a column
// per value of the first, a row per value of the second; each cell the
// figure and its ± of the case there (in %, for ratio), marked by the case's
// verdict when requirements were given.
SweepHeatTable HeatTableOf(const SweepHeader& header,
    const std::map<std::size_t, DecidedCase>& cases, Quantity figure,
    const DecisionOptions& options);
