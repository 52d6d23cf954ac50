#include "solve_ranks.h"

#include "cli_options.h"
#include "pattern/pattern_file.h"
#include "physics/launcher_rank.h"
#include "physics/stack_up.h"
#include "sensor_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cores this process may run on (its affinity mask: a batch system's or
// taskset's share of the machine).
int UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

// Whether every rank reads the same bytes at `path`: a regular file, and not
// one of the process's own descriptors (/dev/stdin, /proc/self/fd/0), which
// reach a different file, or none, in each rank.
bool EveryRankReadsTheSame(const std::string& path)
{
    std::error_code error;
    const std::string name = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error || name.starts_with("/dev/") || name.starts_with("/proc/"))
        return false;
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The bytes of solve memory per node that EstimatedSolveBytes counts.
constexpr double EstimatedBytesPerNode = 320.0;
// What each rank beyond the first adds to the solve's memory, as a share of
// one process's: its own copy of the mesh and the whole potential
// (button_ring at --refine 2: 585 MB in one process, 812 MB on four ranks).
constexpr double MemoryPerExtraRank = 0.15;

// The solve memory of the run's largest mesh, in bytes; 0 when a file is
// not one that every rank can read again for itself, cannot be read, or its
// solve would be refused anyway (the process alone says why).
double LargestSolveBytes(const CliOptions& options)
{
    double largest = 0.0;
    for (const std::string& path : options.files) {
        PatternGridData layout;
        // A sensor file's mesh is known only to its solve, which this
        // process runs alone.
        if (IsSensorFile(path))
            return 0.0;
        if (!EveryRankReadsTheSame(path) || !LoadPatternFile(path, layout)
            || !ValidateStackUp(options.capacitance.setting.stackUp, SolveMemoryBudget(), layout)
                    .empty())
            return 0.0;
        largest
            = std::max(largest, EstimatedSolveBytes(options.capacitance.setting.stackUp, layout));
    }
    // Memory this process may not have (a limit on its address space) it
    // will not find in a launcher either; alone it says so itself.
    try {
        EnsureSolveMemory(largest / EstimatedBytesPerNode);
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    return largest;
}

// mpirun's path on PATH, or empty.
std::string FindMpirun()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate
            = (end > start ? folders.substr(start, end - start) : std::string(".")) + "/mpirun";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

int SolveRanksFor(const std::vector<std::string>& args)
{
    if (LauncherRank() || args.empty() || args[0] == "scan" || args[0] == "map")
        return 1;
    const ParsedCommandLine parsed = ParseCommandLine(args);
    const auto* options = std::get_if<CliOptions>(&parsed);
    if (!options || !options->capacitance.enabled)
        return 1;
    const double bytes = LargestSolveBytes(*options);
    if (bytes <= 0.0)
        return 1;
    if (const char* asked = std::getenv("QUORVANE_SOLVE_RANKS"))
        return std::clamp(std::atoi(asked), 1, MaxThreads);
    const double nodes = bytes / EstimatedBytesPerNode;
    if (nodes < RelaunchNodes)
        return 1;
    const double byMesh = std::max(LeastRanks, std::floor(nodes / RankNodes));
    const double byMemory
        = std::floor((static_cast<double>(SolveMemoryBudget()) / bytes - 1.0) / MemoryPerExtraRank)
        + 1.0;
    return static_cast<int>(
        std::clamp(std::min(byMesh, byMemory), 1.0, static_cast<double>(UsableCores())));
}

void RunUnderMpirun(int ranks, char** argv)
{
    const std::string mpirun = FindMpirun();
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (mpirun.empty() || error)
        return;
    // The ranks share this machine's memory (vader), without the kernel's
    // single-copy mechanism, which containers often forbid; bound to no core,
    // so that they share the cores with whatever else runs. Open MPI
    // refuses root unless told, and its own messages on a failed rank add
    // nothing to the first rank's.
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
    const std::string count = std::to_string(ranks);
    std::vector<const char*> line { mpirun.c_str(), "-np", count.c_str(), "--oversubscribe",
        "--bind-to", "none", "--quiet", "--mca", "btl", "self,vader", "--mca",
        "btl_vader_single_copy_mechanism", "none", self.c_str() };
    for (char** arg = argv + 1; *arg; ++arg)
        line.push_back(*arg);
    line.push_back(nullptr);
    execv(mpirun.c_str(), const_cast<char* const*>(line.data()));
}
