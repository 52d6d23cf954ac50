#pragma once
// hypre is built on MPI. The solve runs as one process without a launcher,
// so MPI is started here, once, as a single rank, in the environment main()
// prepared (mpi_environment.h); under mpirun each process starts as one of
// the launcher's ranks.

// Starts MPI (and hypre) on first use; later calls return at once. Safe to
// call from any thread; calls into hypre must still be serialised.
void EnsureMpiStarted();
