#pragma once
// What quorvane-calc says of the worker processes that solve a scan's
// positions or a sweep's cases, one line each on standard error, and how a
// rows file's failure ends the command: the same words whichever command
// starts them.

#include "study/scan_rows_file.h"
#include "study/scan_workers.h"

#include <system_error>

// "--jobs N: M solves side by side fit in memory (X MB each)", when memory
// is what bounds them.
void SayWorkersInMemory(int jobs, const SolvingProcesses& processes);
// "M of N worker processes could be started", when fewer were.
void SayWorkersStarted(int started, int asked);
// None could be started: `items` ("positions", "cases") are solved here.
void SayNoWorkers(const std::system_error& error, const char* items);

// The rows file's problem said; a usage error's status or a failure's.
int RowsFileFailure(const ScanRowsFileProblem& problem);
