#pragma once
// A field solve on one process uses one core, whatever the machine: hypre,
// as Debian builds it, runs without threads. A large solve shared among MPI
// ranks takes a fraction of the time (button_ring at --refine 2: 7.4 s on
// one core, 3.1 s on four ranks), and the ranks' way is already tested to
// the end (shared_solves.h). So a --capacitance run whose largest mesh is
// large enough starts itself again under mpirun (RelaunchNodes, RankNodes),
// at most one rank per core this process may use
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

// From RelaunchNodes nodes of the largest mesh on, the run takes
// LeastRanks ranks, or one for every RankNodes nodes where that is more.
// Starting the ranks (mpirun, each rank's MPI start and the first exchange)
// costs about 0.3 s, and a level's coarse meshes gain little from them; at
// the default level, on this 15-core machine under a load of 4-10 (bench/
// solve-ranks), button_no_finger (329k nodes) took 0.79-0.85 s alone and
// 0.79-0.99 s on four ranks, button_ring (382k) 1.57-1.70 s alone, 1.25-1.34
// s on three and 1.03-1.11 s on four or six, comb (793k) 3.68-3.97 s alone,
// 1.79-2.91 s on four and 1.75-1.79 s on six. Four take most of the gain; a
// large mesh's ranks each take 400k nodes (button_ring at --refine 2, 1.76 M
// nodes then: 0.45 of its one-process time on four ranks), so that a run
// does not take every core of a shared machine to save little.
inline constexpr double RelaunchNodes = 360e3;
inline constexpr double LeastRanks = 4.0;
inline constexpr double RankNodes = 400e3;

// How many ranks the run of `args` (the command line without the program's
// name) should use: 1 when it stays in this process.
int SolveRanksFor(const std::vector<std::string>& args);

// Replaces this process by `mpirun -np ranks` of this program with the same
// arguments; returns only when mpirun cannot be started (the run then stays
// in this process). Call before any thread starts.
void RunUnderMpirun(int ranks, char** argv);
