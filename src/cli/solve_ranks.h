#pragma once
// A field solve on one process uses one core, whatever the machine: hypre,
// as Debian builds it, runs without threads. A large solve shared among MPI
// ranks takes a fraction of the time (button_ring at --refine 2: 7.4 s on
// one core, 3.1 s on four ranks), and the ranks' way is already tested to
// the end (shared_solves.h). So a --capacitance run whose largest mesh is
// large enough starts itself again under mpirun, one rank for every
// RankNodes nodes of that mesh, at most one per core this process may use
// and no more than half the machine's memory holds (every rank holds its
// own mesh and potential); the figures equal one process's within the
// solver's tolerance.
// Smaller meshes, every other command, runs already under a launcher, and
// inputs that only one process could read (standard input, pipes) stay in
// this process, and so does every run where mpirun is not on PATH.
//
// QUORVANE_SOLVE_RANKS=N in the environment asks for N ranks (1: this
// process alone) whatever the mesh's size.

#include <string>
#include <vector>

// A rank's share of the largest mesh. Below two shares a second rank saves a
// few tenths of a second at best (comb's default mesh, 0.46 M nodes: 1.6 s
// alone, 1.3 s on two ranks, mpirun's start included) for another copy of
// the mesh and a core; above, each saves seconds (button_ring at --refine
// 2, 1.76 M nodes: 0.45 of its one-process time on four ranks).
inline constexpr double RankNodes = 400e3;

// How many ranks the run of `args` (the command line without the program's
// name) should use: 1 when it stays in this process.
int SolveRanksFor(const std::vector<std::string>& args);

// Replaces this process by `mpirun -np ranks` of this program with the same
// arguments; returns only when mpirun cannot be started (the run then stays
// in this process). Call before any thread starts.
void RunUnderMpirun(int ranks, char** argv);
