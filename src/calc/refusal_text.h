#pragma once
// What a refused run's summary says (the status line, Results): the run's
// own message, and for a layout beyond the point-charge model's limit also
// how many points it needed and that its figures were not computed - the
// labels then show the format's zeros, which are no result.

#include "calc/calculation_run.h"

#include <cstdint>
#include <string>

// Empty for a run that refused nothing.
std::string RefusalText(const RunReport& report);

// "Too Much Points: 767720 points without the finger, 100000 at most; the
// point-charge figures were not computed": the same words wherever a pass
// of that many points is refused.
std::string TooMuchPointsText(std::int32_t points, bool withFinger);
