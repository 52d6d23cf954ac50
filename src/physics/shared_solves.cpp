/*
 * Hands both calls on to what HypreSolve() returns, keeping no state of its own.
 */
#include "physics/shared_solves.h"

#include "physics/hypre_solve_module.h"

void DeclineSharedSolves(const std::string& reason)
{
    HypreSolve().declineSharedSolves(reason);
}

std::optional<std::string> FinishSharedSolves()
{
    return HypreSolve().finishSharedSolves();
}
