/*
 * Joins the plane runs each rank solved into one full potential on every rank.
 */
#include "physics/rank_potential.h"

#include "physics/rank_planes.h"

#include <limits>
#include <stdexcept>

void ShareRankPotentials(
    std::vector<double>& potential, std::size_t nodesPerPlane, int planes, MPI_Comm comm)
{
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    if (ranks == 1)
        return;
    std::vector<int> counts(static_cast<std::size_t>(ranks));
    std::vector<int> offsets(static_cast<std::size_t>(ranks));
    for (int r = 0; r < ranks; ++r) {
        // Each rank computes the same split without a message: 10 planes on 4 ranks give counts 3,
        // 3, 2, 2 from planes 0, 3, 6, 8.
        const PlaneRange range = RankPlanes(planes, ranks, r);
        const std::size_t first = static_cast<std::size_t>(range.first) * nodesPerPlane;
        const std::size_t count = static_cast<std::size_t>(range.count) * nodesPerPlane;
        // MPI takes counts and offsets as int, so the run's end is checked before the casts narrow
        // it.
        if (first + count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw std::runtime_error("the grid is too large to share among MPI ranks");
        counts[static_cast<std::size_t>(r)] = static_cast<int>(count);
        offsets[static_cast<std::size_t>(r)] = static_cast<int>(first);
    }
    // With MPI_IN_PLACE each rank sends its own run from where it already lies in potential.
    if (MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DATATYPE_NULL, potential.data(), counts.data(),
            offsets.data(), MPI_DOUBLE, comm)
        != MPI_SUCCESS)
        throw std::runtime_error("MPI could not share the potential among the ranks");
}
