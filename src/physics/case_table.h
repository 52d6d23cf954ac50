#pragma once
// A case's figures as the cells of a table (quorvane-calc's --csv), after
// the columns that say which case it is: each figure in its unit, then its
// estimated relative error, the SNR and the verdict. Numbers are plain
// ASCII in their shortest form that reads back to the same double
// (ShownNumber); a figure the case has not is an empty cell.

#include "physics/capacitance_solve.h"
#include "physics/requirements.h"

#include <optional>
#include <string>
#include <vector>

// cm0_ff, cm0_err_rel, cm1_ff, cm1_err_rel, delta_ff, delta_err_rel, ratio,
// ratio_err_rel, cp_ff, cp_err_rel, snr, snr_err_rel, verdict
std::vector<std::string> CaseColumns();

// The cells under CaseColumns; the verdict's empty without requirements.
std::vector<std::string> CaseCells(const CaseFigures& figures, std::optional<Verdict> verdict);

// A single run's figures as one case: Cm without and with the finger,
// ΔC and Cp, each with its relative error (quorvane-calc's runs and the
// window's Results tabulate them alike).
CaseParts PartsOfRun(const CapacitanceFigures& figures);
