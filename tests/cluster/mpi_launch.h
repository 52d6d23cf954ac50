#pragma once
// quorvane-calc under mpirun on this machine, for the cluster tests: the
// launcher's prefix for two ranks and for the parts of an MPMD job.

#include <cstddef>
#include <string>

// Open MPI refuses root unless told; shared memory without the kernel's
// single-copy mechanism, which containers often forbid.
inline const std::string MpiRun = "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "
                                  "mpirun --oversubscribe --mca btl self,vader "
                                  "--mca btl_vader_single_copy_mechanism none ";
inline const std::string TwoRanks = MpiRun + "-np 2 ";

inline std::string Calc()
{
    return std::string("'") + QUORVANE_CALC_BINARY + "'";
}

inline std::string Example(const std::string& name)
{
    return std::string(" '") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
