#pragma once
// The potential solved across MPI ranks, put together again: every rank has
// solved its own planes (rank_planes.h) and receives everyone else's, so
// each holds the whole potential and computes the same charges.

#include <cstddef>
#include <mpi.h>
#include <vector>

// potential holds nodesPerPlane values per plane; this rank's planes are
// filled in. Throws std::runtime_error when MPI fails or a rank's share is
// beyond what MPI can count.
void ShareRankPotentials(
    std::vector<double>& potential, std::size_t nodesPerPlane, int planes, MPI_Comm comm);
