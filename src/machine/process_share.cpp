/*
 * Gathers what bounds this process (affinity mask, physical memory, cgroup limits, Slurm's
 * environment) into one MachineShare, from which the usable cores and memory come as the smallest
 * bound present. The overloads that take a MachineShare compute from its values alone; those
 * without arguments read everything afresh on each call, asking only for the cgroup limit they
 * need.
 */
#include "machine/process_share.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sched.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// A variable's value as a whole number from 1, or none.
std::optional<std::uint64_t> Positive(
    const std::function<const char*(const char*)>& variable, const char* name)
{
    const char* value = variable(name);
    if (value == nullptr)
        return std::nullopt;
    const std::string_view text(value);
    std::uint64_t number = 0;
    // from_chars accepts no leading space or plus sign, and the check on end turns away a suffix:
    // "16G" gives none, not 16.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number == 0)
        return std::nullopt;
    return number;
}

constexpr std::uint64_t Megabyte = std::uint64_t { 1 } << 20;

// number MB in bytes, or none where that does not fit.
std::optional<std::uint64_t> Megabytes(std::uint64_t number)
{
    // Checked by division beforehand, because an unsigned product would wrap round to a small
    // number unnoticed.
    if (number > std::numeric_limits<std::uint64_t>::max() / Megabyte)
        return std::nullopt;
    return number * Megabyte;
}

int AffinityCores()
{
    cpu_set_t cores;
    // The call fails where the kernel's mask is larger than cpu_set_t; hardware_concurrency may
    // then return 0 for unknown, hence the floor of 1.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The machine's memory; 4 GiB where it cannot be told.
std::uint64_t PhysicalBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t { 4 } << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace

SlurmShare ReadSlurmShare(const std::function<const char*(const char*)>& variable)
{
    SlurmShare share;
    if (variable("SLURM_JOB_ID") == nullptr)
        return share;
    // Read even when the per-task count wins below, since memory per CPU is multiplied by this
    // one.
    const auto onNode = Positive(variable, "SLURM_CPUS_ON_NODE");
    const auto perTask = Positive(variable, "SLURM_CPUS_PER_TASK");
    if (const auto cpus = perTask ? perTask : onNode)
        share.cpus
            = static_cast<int>(std::min<std::uint64_t>(*cpus, std::numeric_limits<int>::max()));
    // With 4000 MB per CPU and 8 CPUs on the node, the share is 32000 MB. A product that would
    // overflow leaves no limit.
    if (const auto perNode = Positive(variable, "SLURM_MEM_PER_NODE"))
        share.memoryBytes = Megabytes(*perNode);
    else if (const auto perCpu = Positive(variable, "SLURM_MEM_PER_CPU"); perCpu && onNode)
        share.memoryBytes = *perCpu <= std::numeric_limits<std::uint64_t>::max() / *onNode
            ? Megabytes(*perCpu * *onNode)
            : std::nullopt;
    return share;
}

MachineShare ReadMachineShare(CgroupLimit which, const std::filesystem::path& cgroupRoot,
    const std::filesystem::path& membership)
{
    return { AffinityCores(), PhysicalBytes(), ReadCgroupLimits(which, cgroupRoot, membership),
        ReadSlurmShare([](const char* name) { return std::getenv(name); }) };
}

int UsableCores(const MachineShare& share)
{
    // The minimum is taken as a double before the cast, so a huge quota cannot overflow int.
    int cores = share.affinityCores;
    if (share.cgroup.cpus)
        cores = static_cast<int>(std::min<double>(cores, std::ceil(*share.cgroup.cpus)));
    if (share.slurm.cpus)
        cores = std::min(cores, *share.slurm.cpus);
    return std::max(1, cores);
}

std::uint64_t UsableMemoryBytes(const MachineShare& share)
{
    std::uint64_t bytes = share.physicalBytes;
    for (const auto& limit : { share.cgroup.memoryBytes, share.slurm.memoryBytes })
        if (limit)
            bytes = std::min(bytes, *limit);
    return bytes;
}

int UsableCores()
{
    return UsableCores(ReadMachineShare(CgroupLimit::Cpu));
}

std::uint64_t UsableMemoryBytes()
{
    return UsableMemoryBytes(ReadMachineShare(CgroupLimit::Memory));
}
