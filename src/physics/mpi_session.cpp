#include "physics/mpi_session.h"

#include <HYPRE_utilities.h>
#include <cstdlib>
#include <mpi.h>

namespace {

void StopMpi()
{
    HYPRE_Finalize();
    int finalised = 0;
    MPI_Finalized(&finalised);
    if (!finalised)
        MPI_Finalize();
}

struct MpiSession {
    MpiSession()
    {
        int started = 0;
        MPI_Initialized(&started);
        if (!started) {
            // The environment Open MPI reads was set in main()
            // (mpi_environment.h). Solves may run on different threads, one at a time.
            int provided = 0;
            MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided);
        }
        HYPRE_Init();
        if (!started)
            std::atexit(StopMpi);
    }
};

} // namespace

void EnsureMpiStarted()
{
    static const MpiSession session;
}
