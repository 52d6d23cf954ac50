#pragma once
// A scan with field solves judged position by position (decision_report.h):
// each position where a finger stands is a case, with the base layout's Cp
// (the scan solves no Cp with the finger). The rows file is left as it is:
// what it holds is the solve, the same bytes with or without a decision.

#include "decision_options.h"
#include "study/scan_rows.h"

#include <vector>

// Judges the rows (in any order; taken in the order of their index), writes
// --csv, says on standard error how many passed and which position is the
// weakest (the smallest |ΔC|), and returns the exit status: 1 when the CSV
// could not be written, else DecisionStatus's.
int DecideScan(const DecisionOptions& options, const ScanHeader& header, std::vector<ScanRow> rows);
