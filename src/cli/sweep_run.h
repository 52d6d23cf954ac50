#pragma once
// The run of a sweep's cases, whatever the file they vary: the rows file
// (--out, --resume, --shard), the cases solved side by side in worker
// processes (--jobs) or in this one, the progress line, the rows written
// in the order of the cases, and what is made of them at the end.

#include "sweep_decisions.h"
#include "sweep_options.h"
#include "sweep_rows.h"

#include <functional>
#include <string>
#include <vector>

struct SweepWork {
    SweepHeader header;
    // The row of case k, '\n' included; throws when its field solve fails.
    // The worker processes are forked with it: whatever it reads is worked
    // out before the run starts.
    std::function<std::string(std::size_t)> solve;
    // Bytes the solve of case k takes, 0 when not known: the largest case
    // bounds how many solve side by side, and the largest go first.
    std::function<double(std::size_t)> bytes;
    // The exit status from every row of the sweep (this run's and, after a
    // resume, the file's), once they are written; run only with decisions
    // or a plot asked for.
    std::function<int(std::vector<std::string>)> conclude;
};

// Runs the cases of work.header of command's shard that the rows file does
// not already hold; the exit status.
int RunSweepWork(const SweepCommand& command, const SweepWork& work);

// Whether command asks for anything made of the rows at the end (a plot,
// the CSV, requirements).
bool SweepConcludes(const SweepCommand& command);

// What is made of the judged cases at the end: the decisions and their CSV
// (DecideSweep), and the plot of the shown ones (a heat table of --figure
// when two settings vary), titled by title; the exit status.
int ConcludeSweep(const SweepHeader& header, const std::vector<SweepCaseFigures>& parts,
    const SweepCommand& command, const std::string& title);
