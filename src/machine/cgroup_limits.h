#pragma once
// The limits a process's control groups set on the CPU time and the memory
// it may use: a container's, a systemd unit's, a cluster job's. Both layouts
// of the hierarchy are read (v2, unified, also beside v1 under "unified"; v1,
// one folder per controller), and every cgroup from the process's own up to
// the hierarchy's root counts: a parent's limit bounds its children.

#include <cstdint>
#include <filesystem>
#include <optional>

struct CgroupLimits {
    // CPUs' worth of time per period (cpu.max or cpu.cfs_quota_us over its
    // period): 1.5 is one and a half CPUs. None: no quota.
    std::optional<double> cpus;
    // memory.max or memory.limit_in_bytes. None: no limit.
    std::optional<std::uint64_t> memoryBytes;
};

// Which limits to read: each costs a few file reads per cgroup level, and
// a run that traces lines on threads needs no memory limit.
enum class CgroupLimit { Cpu, Memory, Both };

// The limits of the cgroups listed in membership (a file in the form of
// /proc/self/cgroup) under the hierarchy mounted at root; the ones not asked
// for are left empty. What cannot be read (no such file, no cgroups at all)
// limits nothing.
CgroupLimits ReadCgroupLimits(CgroupLimit which = CgroupLimit::Both,
    const std::filesystem::path& root = "/sys/fs/cgroup",
    const std::filesystem::path& membership = "/proc/self/cgroup");
