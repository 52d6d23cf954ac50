#pragma once
// How many cores and how much memory this process may use: the machine's,
// or less where its affinity mask (taskset, a cpuset), its cgroup's limits (a
// container, a systemd unit, a Slurm job under task/cgroup) or the share a
// Slurm job was given (--cpus-per-task, --mem, --mem-per-cpu) say so. A
// scan's shard on a shared node then takes its own share, not the node.

#include "machine/cgroup_limits.h"

#include <cstdint>
#include <functional>
#include <optional>

// What a Slurm job's environment says it was given on this node.
struct SlurmShare {
    std::optional<int> cpus;
    std::optional<std::uint64_t> memoryBytes;
};

// SLURM_CPUS_PER_TASK, else SLURM_CPUS_ON_NODE; SLURM_MEM_PER_NODE, else
// SLURM_MEM_PER_CPU times the CPUs on the node (both in MB). Read only inside
// a job (SLURM_JOB_ID set); a variable that is not a positive whole number is
// passed over. variable returns an environment variable's value or null.
SlurmShare ReadSlurmShare(const std::function<const char*(const char*)>& variable);

// Everything that bounds the process, read once.
struct MachineShare {
    int affinityCores = 1; // the cores the affinity mask holds
    std::uint64_t physicalBytes = 0; // the machine's memory
    CgroupLimits cgroup;
    SlurmShare slurm;
};

// This process's share, the cgroup limits asked for read under cgroupRoot
// as listed in membership (cgroup_limits.h).
MachineShare ReadMachineShare(CgroupLimit which = CgroupLimit::Both,
    const std::filesystem::path& cgroupRoot = "/sys/fs/cgroup",
    const std::filesystem::path& membership = "/proc/self/cgroup");

// The fewest cores any of the bounds allows (a quota of 1.5 CPUs: 2), at
// least 1.
int UsableCores(const MachineShare& share);
// The least memory any of the bounds allows.
std::uint64_t UsableMemoryBytes(const MachineShare& share);

// The same for this process as it runs now.
int UsableCores();
std::uint64_t UsableMemoryBytes();
