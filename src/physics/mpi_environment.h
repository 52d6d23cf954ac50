#pragma once
// The environment Open MPI reads when the field solve first starts it. A
// program that may solve sets it at the top of main(), before it starts any
// thread: setenv while another thread reads the environment (Qt's threads,
// the calculation's workers) is undefined behaviour, and the first solve may
// come on any thread.

// Under a launcher (mpirun, srun) nothing is set; without one, the settings a
// single isolated process needs (mpi_environment.cpp says which and why),
// each only where the environment does not already hold a value.
void PrepareMpiEnvironment();

// Whether PrepareMpiEnvironment has run in this process (or in the process
// it was forked from): the field solve refuses to start MPI before.
bool MpiEnvironmentPrepared();
