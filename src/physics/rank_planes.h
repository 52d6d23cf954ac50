#pragma once
// How the field solve shares a grid among MPI ranks: each rank owns one box
// of whole horizontal node planes, consecutive in k, the first ranks one
// plane more when the planes do not divide evenly. Planes are contiguous in
// FieldGrid::Index order, so a rank's part of the potential is one run of
// values. One rank owns every plane.

struct PlaneRange {
    int first = 0;
    int count = 0;
};

constexpr PlaneRange RankPlanes(int planes, int ranks, int rank)
{
    const int share = planes / ranks;
    const int extra = planes % ranks;
    return { rank * share + (rank < extra ? rank : extra), share + (rank < extra ? 1 : 0) };
}
