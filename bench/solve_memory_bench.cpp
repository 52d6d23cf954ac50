// The memory one capacitance study takes per grid node, the figure behind
// the guard in physics/stack_up.cpp: each refinement is solved in a process
// of its own (the peak of a process never comes down), and the growth of the
// peak from one refinement to the next, divided by the growth in nodes,
// leaves out what the process held before (libraries, the pattern).

#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/mpi_environment.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The peak resident size of this process, from /proc.
double PeakBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

struct Measured {
    double nodes = 0.0;
    double peak = 0.0;
};

// Solves the example at this refinement in a child process.
bool Measure(const PatternGridData& pattern, int refinement, Measured& measured)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        StackUp stackUp;
        stackUp.refinement = refinement;
        const auto figures = SolveCapacitance(pattern, { .setting = { .stackUp = stackUp } });
        const Measured result { figures ? static_cast<double>(figures->nodes) : 0.0, PeakBytes() };
        const bool sent = write(pipeEnds[1], &result, sizeof result) == sizeof result;
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    const bool read = ::read(pipeEnds[0], &measured, sizeof measured) == sizeof measured;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && measured.nodes > 0;
}

} // namespace

int main()
{
    PrepareMpiEnvironment();
    PatternGridData pattern;
    const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    if (!LoadPatternFile(path, pattern)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    Measured coarse, fine;
    if (!Measure(pattern, 1, coarse) || !Measure(pattern, 2, fine)) {
        std::fprintf(stderr, "a solve failed\n");
        return 1;
    }
    std::printf("refinement 1: %.0f nodes, peak %.0f MB\n", coarse.nodes, coarse.peak / 1048576.0);
    std::printf("refinement 2: %.0f nodes, peak %.0f MB\n", fine.nodes, fine.peak / 1048576.0);
    std::printf("bytes per node: %.0f\n", (fine.peak - coarse.peak) / (fine.nodes - coarse.nodes));
    return 0;
}
