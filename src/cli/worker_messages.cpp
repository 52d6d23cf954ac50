/*
 * Words the standard error notices a sweep gives as it sets up its workers, memory bound first and
 * then the start's outcome, and turns a rows file problem into an exit status.
 */
#include "worker_messages.h"

#include "exit_status.h"

#include <cstdio>

void SayWorkersInMemory(int jobs, const SolvingProcesses& processes)
{
    // A memoryEach of zero prints nothing; 3e9 bytes reads as 3000 MB, in decimal megabytes.
    if (processes.memoryEach > 0.0)
        std::fprintf(stderr,
            "quorvane-calc: --jobs %d: %d solves side by side fit in memory (%.0f MB each)\n", jobs,
            processes.count, processes.memoryEach / 1e6);
}

void SayWorkersStarted(int started, int asked)
{
    // Silent when all asked for started.
    if (started < asked)
        std::fprintf(
            stderr, "quorvane-calc: %d of %d worker processes could be started\n", started, asked);
}

void SayNoWorkers(const std::system_error& error, const char* items)
{
    std::fprintf(stderr,
        "quorvane-calc: no worker process could be started (%s): the %s are solved in this "
        "one\n",
        error.code().message().c_str(), items);
}

int RowsFileFailure(const ScanRowsFileProblem& problem)
{
    return Fail(problem.Usage() ? ExitUsage : ExitFailed, problem.message);
}
