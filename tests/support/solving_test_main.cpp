// The main of the test programs that run field solves: MPI's environment is
// set before GoogleTest or a test starts a thread (mpi_environment.h).
#include "physics/mpi_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PrepareMpiEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
