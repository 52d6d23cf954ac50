#pragma once
// The figures of a field solve in one line of text, as the window's status
// bar and quorvane-calc's text output show them:
//   "Cm 0.412 → 0.298 pF (ΔC −0.114 pF, −27.7 %)"
// and, for a layout without a finger, "Cm 0.412 pF (no finger)". Negative
// numbers carry the typographic minus sign (U+2212). UTF-8.

#include "physics/capacitance_solve.h"

#include <string>

std::string CapacitanceSummary(const CapacitanceFigures& figures);
