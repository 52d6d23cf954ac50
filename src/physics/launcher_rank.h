#pragma once
// The rank an MPI launcher (mpirun, srun) gave this process, read from the
// environment it set, so that a process can tell without starting MPI;
// nullopt when no launcher started it.

#include <cstdlib>
#include <optional>

inline std::optional<int> LauncherRank()
{
    for (const char* variable : { "OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK" })
        if (const char* value = std::getenv(variable))
            return std::atoi(value);
    return std::nullopt;
}
