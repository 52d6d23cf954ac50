#include "physics/mpi_environment.h"

#include "physics/launcher_rank.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> Prepared = false;

} // namespace

// Open MPI started without mpirun ("singleton") would otherwise spawn a
// helper daemon, which needs a network interface and the launcher on PATH
// and fails on a machine without either. An isolated singleton with only
// the in-process transport needs neither. Nor does it need a session
// directory, and it must not have one: every isolated singleton names its
// directory alike (<tmp>/ompi.<host>.<uid>/jf.0/1), so one process ending
// removes the directory another is creating, and that one's start fails
// (seen with a few tens of solving processes at once: shards, scan workers,
// parallel tests). Values already in the environment (a user's own
// settings) are kept. The run-as-root consent matters only to the launcher,
// but is given for the same reason. Starting up, Open MPI reads the
// machine's topology (every core, cache and device under /sys, about 30 ms)
// to bind processes and place shared memory; a singleton that talks only to
// itself needs neither, and hwloc's synthetic topology of one processor
// answers at once. Under a launcher (mpirun, srun) the ranks talk to each
// other and nothing of that is set.
//
// In every case hwloc is kept from its OpenGL component, which looks for
// graphics devices by opening the X displays :0, :1, ... whatever DISPLAY
// says: a solve has no use for them, and when such a display's server goes
// away (a closed session, a test's Xvfb) Xlib ends the process that opened it
// ("X connection to :0 broken"). What is set here before mpirun is started
// for a large solve reaches mpirun too.
void PrepareMpiEnvironment()
{
    setenv("HWLOC_COMPONENTS", "-gl", 0);
    if (!LauncherRank()) {
        setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
        setenv("OMPI_MCA_btl", "self", 0);
        setenv("OMPI_MCA_pml", "ob1", 0);
        setenv("HWLOC_SYNTHETIC", "pu:1", 0);
        setenv("OMPI_MCA_orte_create_session_dirs", "0", 0);
        setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
        setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
    }
    Prepared = true;
}

bool MpiEnvironmentPrepared()
{
    return Prepared;
}
