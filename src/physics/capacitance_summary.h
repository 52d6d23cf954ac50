#pragma once
// The figures of a field solve in one line of text, as the window's status
// bar and quorvane-calc's text output show them, each with its estimated
// error:
//   "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 1.2 %, −27.7 %)"
// and, for a layout without a finger, "Cm 0.412 pF ± 0.6 % (no finger)".
// The Cm error is the larger of the two. When an estimate exceeds
// ErrorWarningThreshold the line ends with a warning. Negative numbers
// carry the typographic minus sign (U+2212). UTF-8.

#include "physics/capacitance_solve.h"

#include <string>

std::string CapacitanceSummary(const CapacitanceFigures& figures);

// "± 0.6 %": a relative error as the summary shows it.
std::string ErrorText(double relative);

// Empty when every estimate is within ErrorWarningThreshold; otherwise the
// warning the summary ends with.
std::string ErrorWarning(const CapacitanceFigures& figures);
