#pragma once
// hypre's status codes as the program's errors, in the field solve's module.
//
// Every hypre call returns hypre's error flag, which is global and sticky: a
// failure is returned again by every later call until it is cleared. So a
// failure is reported where it happens, once, and cleared as it is.

#include <HYPRE_utilities.h>

// Throws std::runtime_error("hypre failed in <what>: <hypre's description>")
// for a status with any bit but HYPRE_ERROR_CONV set, after clearing hypre's
// flag so that the next solve starts clean. HYPRE_ERROR_CONV alone passes:
// the solve judges its convergence by the residual it reaches.
void CheckHypre(HYPRE_Int status, const char* what);
