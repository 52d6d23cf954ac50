#pragma once
// Under an MPI launcher (mpirun, srun) every rank takes its part in each
// field solve, and the ranks agree before each of its collective steps
// (rank_agreement.h in the solve's module). These are the program's two
// exchanges outside a solve, so that no rank is left waiting for one that
// will never come: a rank that cannot take its part says so, and a rank at
// the end of its run waits until every rank has come to its end too.

#include <optional>
#include <string>

// This rank cannot take its part (its input cannot be read, its memory ran
// out): the other ranks learn it at their next step, where their solve
// fails with "rank R of P cannot take its part: REASON", which the first
// rank reports. Nothing is exchanged once the ranks have stopped after an
// earlier failure. Throws std::runtime_error when MPI cannot be started:
// the caller then says why itself and ends with a failure status, which
// makes the launcher end the job.
void DeclineSharedSolves(const std::string& reason);

// At the end of a rank's run: nullopt when every rank came to its end, the
// reason otherwise (a rank could not take its part, or is still solving
// because the ranks read different inputs). Throws std::runtime_error when
// MPI cannot be started.
std::optional<std::string> FinishSharedSolves();
