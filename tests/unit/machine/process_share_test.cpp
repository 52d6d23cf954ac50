/*
 * Checks how many cores and how much memory a process may use, first in parts and then whole.
 * ReadCgroupLimits is run on a cgroup tree built in a scratch folder, and ReadSlurmShare on a map
 * standing in for the environment, so neither depends on the machine running the tests.
 * UsableCores and UsableMemoryBytes are then given ready-made MachineShare values to combine. The
 * last test calls them without arguments and changes this process's own affinity and environment,
 * which it has to put back.
 */
#include "machine/cgroup_limits.h"
#include "machine/process_share.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MiB = std::uint64_t { 1 } << 20;

// A cgroup hierarchy of the test's own: files (relative to its root) with
// their contents, and the membership file beside it.
struct CgroupCase {
    // Also becomes the test's name and part of its scratch path, so it must be unique in the suite
    // and hold only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // In the form of /proc/self/cgroup: hierarchy number, controllers and path, parted by colons.
    // The v2 line has number 0 and no controllers.
    std::string membership;
    std::vector<std::pair<std::string, std::string>> files;
    // Quota over period, so it may be a fraction: 150000 over 100000 is 1.5. Empty means that
    // nothing limits it, which differs from a limit of 0.
    std::optional<double> cpus;
    std::optional<std::uint64_t> memoryBytes;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failure would
// show the raw bytes of the struct.
void PrintTo(const CgroupCase& c, std::ostream* out)
{
    *out << c.name;
}

class CgroupLimitsTest : public ::testing::TestWithParam<CgroupCase> {
protected:
    void SetUp() override
    {
        // The process id and the case name keep test processes that run side by side out of each
        // other's files.
        scratch_ = fs::path(::testing::TempDir())
            / ("quorvane_cgroup_" + std::to_string(::getpid()) + "_" + GetParam().name);
        // A run that died before TearDown may have left a folder under the same name, and a stray
        // limit file in it would change the result.
        fs::remove_all(scratch_);
        // Made even when a case lists no files, so "no_cgroups" reads an empty root and not a
        // missing one; a missing root has its own test below.
        fs::create_directories(root());
        for (const auto& [path, text] : GetParam().files) {
            // Opening an output stream does not create folders, so without this the nested limit
            // files would silently not be written.
            fs::create_directories((root() / path).parent_path());
            std::ofstream(root() / path) << text;
        }
        std::ofstream(membership()) << GetParam().membership;
    }
    void TearDown() override { fs::remove_all(scratch_); }
    fs::path root() const { return scratch_ / "cgroup"; }
    // Kept beside the root and not in it, so the hierarchy holds nothing but the files the case
    // lists.
    fs::path membership() const { return scratch_ / "membership"; }

private:
    fs::path scratch_;
};

TEST_P(CgroupLimitsTest, ReadsTheTightestLimitOnTheWayToTheRoot)
{
    const CgroupLimits limits = ReadCgroupLimits(CgroupLimit::Both, root(), membership());
    // Exact comparison of doubles is sound here, as the expected quotients (0.5, 1.5, 2 and 3)
    // have exact binary forms.
    EXPECT_EQ(limits.cpus, GetParam().cpus);
    EXPECT_EQ(limits.memoryBytes, GetParam().memoryBytes);
    // Each limit alone is the same as read with the other.
    EXPECT_EQ(ReadCgroupLimits(CgroupLimit::Cpu, root(), membership()).cpus, GetParam().cpus);
    // A limit that was not asked for stays empty, even where the tree holds one.
    EXPECT_FALSE(ReadCgroupLimits(CgroupLimit::Cpu, root(), membership()).memoryBytes);
    EXPECT_EQ(ReadCgroupLimits(CgroupLimit::Memory, root(), membership()).memoryBytes,
        GetParam().memoryBytes);
    EXPECT_FALSE(ReadCgroupLimits(CgroupLimit::Memory, root(), membership()).cpus);
}

// In "hybrid" both versions give a memory limit for the same path, and the smaller, 104857600
// bytes or 100 MiB under "unified", has to win over the huge v1 value. In "outside_the_namespace"
// the 1 MiB file under "elsewhere" is a decoy: following the path past the root would find it. In
// "v2_files_without_controllers" the root has no cgroup.controllers file, so the memory.max below
// it must be ignored.
INSTANTIATE_TEST_SUITE_P(Hierarchies, CgroupLimitsTest,
    ::testing::Values(
        // A Slurm job's step under cgroup v2: the job's quota, the step's memory.
        CgroupCase { "v2_job_step", "0::/slurm/job_7/step_0\n",
            { { "cgroup.controllers", "cpu memory\n" }, { "cpu.max", "max 100000\n" },
                { "slurm/job_7/cpu.max", "200000 100000\n" }, { "slurm/job_7/memory.max", "max\n" },
                { "slurm/job_7/step_0/cpu.max", "max 100000\n" },
                { "slurm/job_7/step_0/memory.max", "1073741824\n" } },
            2.0, 1024 * MiB },
        // A parent's limit is tighter than its child's: the parent's holds.
        CgroupCase { "v2_parent_tighter", "0::/a/b\n",
            { { "cgroup.controllers", "" }, { "a/memory.max", "536870912\n" },
                { "a/b/memory.max", "1073741824\n" }, { "a/b/cpu.max", "150000 100000\n" } },
            1.5, 512 * MiB },
        // A container with its own cgroup namespace: its limits at the mount's root.
        CgroupCase { "v2_container", "0::/\n",
            { { "cgroup.controllers", "" }, { "memory.max", "268435456\n" },
                { "cpu.max", "50000 100000\n" } },
            0.5, 256 * MiB },
        // cgroup v1, cpu and cpuacct mounted together.
        CgroupCase { "v1_joint_controllers",
            "5:memory:/slurm/uid_0/job_7\n3:cpu,cpuacct:/slurm/uid_0/job_7\n1:name=systemd:/\n",
            { { "memory/slurm/uid_0/job_7/memory.limit_in_bytes", "2147483648\n" },
                { "memory/memory.limit_in_bytes", "9223372036854771712\n" },
                { "cpu,cpuacct/slurm/uid_0/job_7/cpu.cfs_quota_us", "300000\n" },
                { "cpu,cpuacct/slurm/uid_0/job_7/cpu.cfs_period_us", "100000\n" } },
            3.0, 2048 * MiB },
        // cgroup v1 with a controller in its own folder and no quota (-1),
        // the v2 hierarchy beside it under "unified" with a memory limit.
        CgroupCase { "hybrid", "4:memory:/api/x\n1:cpu:/\n0::/api/x\n",
            { { "cpu/cpu.cfs_quota_us", "-1\n" }, { "cpu/cpu.cfs_period_us", "100000\n" },
                { "memory/api/x/memory.limit_in_bytes", "9223372036854771712\n" },
                { "unified/cgroup.controllers", "" },
                { "unified/api/x/memory.max", "104857600\n" } },
            std::nullopt, 100 * MiB },
        // A v1 container that sees its host's path but has its own cgroup
        // mounted as the root: the root's limit holds.
        CgroupCase { "v1_container_host_path", "4:memory:/docker/0123abcd\n",
            { { "memory/memory.limit_in_bytes", "1073741824\n" } }, std::nullopt, 1024 * MiB },
        // A cgroup outside this namespace ("/.."): only the mount's root counts.
        CgroupCase { "outside_the_namespace", "0::/../elsewhere\n",
            { { "cgroup.controllers", "" }, { "memory.max", "max\n" },
                { "elsewhere/memory.max", "1048576\n" } },
            std::nullopt, std::nullopt },
        // Files that do not read as limits limit nothing.
        CgroupCase { "unreadable_values", "0::/a\n",
            { { "cgroup.controllers", "" }, { "a/cpu.max", "lots 100000\n" },
                { "a/memory.max", "12x\n" } },
            std::nullopt, std::nullopt },
        CgroupCase { "v2_files_without_controllers", "0::/a\n", { { "a/memory.max", "1048576\n" } },
            std::nullopt, std::nullopt },
        CgroupCase { "no_cgroups", "", {}, std::nullopt, std::nullopt }),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CgroupLimits, AMissingMembershipFileLimitsNothing)
{
    // Neither the root nor the membership file exists, and the result must be two empty limits,
    // not an exception.
    const CgroupLimits limits = ReadCgroupLimits(CgroupLimit::Both,
        fs::path(::testing::TempDir()) / "no such root", fs::path(::testing::TempDir()) / "none");
    EXPECT_FALSE(limits.cpus);
    EXPECT_FALSE(limits.memoryBytes);
}

struct SlurmCase {
    const char* name;
    // The variables that are set. One that is absent here reads as unset, which is not the same as
    // one set to an empty string.
    std::map<std::string, std::string> environment;
    std::optional<int> cpus;
    std::optional<std::uint64_t> memoryBytes;
};

void PrintTo(const SlurmCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlurmShareTest : public ::testing::TestWithParam<SlurmCase> { };

TEST_P(SlurmShareTest, ReadsTheJobsShareOfTheNode)
{
    // A reference, not a copy; the pointers handed out below point into the parameter's own
    // strings, which outlive the call.
    const auto& environment = GetParam().environment;
    // Keeps to the contract of getenv: null for an unset variable, otherwise a C string owned by
    // someone else.
    const SlurmShare share = ReadSlurmShare([&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(share.cpus, GetParam().cpus);
    EXPECT_EQ(share.memoryBytes, GetParam().memoryBytes);
}

// Slurm's memory figures count MiB. A per-node figure wins over a per-CPU one: 1000, not 1 * 2.
// The per-CPU figure is multiplied by the CPUs on the node, 500 * 3 = 1500, even when
// CPUS_PER_TASK makes the core count 1. The largest 64-bit number is a valid count, but turning it
// into bytes would overflow, so it gives no limit instead of a wrapped, small one.
INSTANTIATE_TEST_SUITE_P(Jobs, SlurmShareTest,
    ::testing::Values(
        SlurmCase { "cpus_on_node", { { "SLURM_JOB_ID", "7" }, { "SLURM_CPUS_ON_NODE", "4" } }, 4,
            std::nullopt },
        SlurmCase { "cpus_per_task_first",
            { { "SLURM_JOB_ID", "7" }, { "SLURM_CPUS_ON_NODE", "8" },
                { "SLURM_CPUS_PER_TASK", "2" } },
            2, std::nullopt },
        SlurmCase { "memory_per_node",
            { { "SLURM_JOB_ID", "7" }, { "SLURM_MEM_PER_NODE", "1000" },
                { "SLURM_MEM_PER_CPU", "1" }, { "SLURM_CPUS_ON_NODE", "2" } },
            2, 1000 * MiB },
        SlurmCase { "memory_per_cpu",
            { { "SLURM_JOB_ID", "7" }, { "SLURM_MEM_PER_CPU", "500" },
                { "SLURM_CPUS_ON_NODE", "3" }, { "SLURM_CPUS_PER_TASK", "1" } },
            1, 1500 * MiB },
        // Outside a job the variables are left-overs: they say nothing.
        SlurmCase { "outside_a_job",
            { { "SLURM_CPUS_ON_NODE", "1" }, { "SLURM_MEM_PER_NODE", "10" } }, std::nullopt,
            std::nullopt },
        SlurmCase { "values_that_are_not_counts",
            { { "SLURM_JOB_ID", "7" }, { "SLURM_CPUS_ON_NODE", "4x" },
                { "SLURM_CPUS_PER_TASK", "0" }, { "SLURM_MEM_PER_NODE", "-5" },
                { "SLURM_MEM_PER_CPU", "" } },
            std::nullopt, std::nullopt },
        SlurmCase { "memory_beyond_64_bits",
            { { "SLURM_JOB_ID", "7" }, { "SLURM_MEM_PER_NODE", "18446744073709551615" } },
            std::nullopt, std::nullopt }),
    [](const auto& param) { return std::string(param.param.name); });

struct ShareCase {
    const char* name;
    // Filled by position in the cases below: the machine's cores and memory, then the cgroup's
    // CPUs and memory, then the job's. Empty braces mean no limit from that source.
    MachineShare share;
    int cores;
    std::uint64_t memoryBytes;
};

void PrintTo(const ShareCase& c, std::ostream* out)
{
    *out << c.name;
}

class MachineShareTest : public ::testing::TestWithParam<ShareCase> { };

// Cores and memory are settled apart, each by its own smallest bound. In "affinity_mask" the 3
// cores win over a quota of 8 and a job's 4, while memory stays at the machine's 24000 MiB.
TEST_P(MachineShareTest, TheTightestBoundHolds)
{
    // A fractional quota is rounded up, 1.5 to 2 and 0.2 to 1, so a small quota cannot end in zero
    // cores.
    EXPECT_EQ(UsableCores(GetParam().share), GetParam().cores);
    EXPECT_EQ(UsableMemoryBytes(GetParam().share), GetParam().memoryBytes);
}

INSTANTIATE_TEST_SUITE_P(Bounds, MachineShareTest,
    ::testing::Values(ShareCase { "the_machine", { 15, 24000 * MiB, {}, {} }, 15, 24000 * MiB },
        ShareCase { "affinity_mask", { 3, 24000 * MiB, { 8.0, {} }, { 4, {} } }, 3, 24000 * MiB },
        // A quota of a part of a CPU still runs on a whole one.
        ShareCase { "cgroup_quota", { 15, 24000 * MiB, { 1.5, 800 * MiB }, {} }, 2, 800 * MiB },
        ShareCase { "small_quota", { 15, 24000 * MiB, { 0.2, {} }, {} }, 1, 24000 * MiB },
        ShareCase { "slurm_job", { 15, 24000 * MiB, { 4.0, 2000 * MiB }, { 2, 1000 * MiB } }, 2,
            1000 * MiB },
        // A limit above the machine's memory is the machine's.
        ShareCase { "limit_above_the_machine",
            { 15, 24000 * MiB, { {}, 9223372036854771712 }, { {}, 30000 * MiB } }, 15,
            24000 * MiB }),
    [](const auto& param) { return std::string(param.param.name); });

// The live reading: a thread's affinity mask of one core and a job's
// variables are what this process uses.
TEST(MachineShare, ThisProcessHonoursItsAffinityAndItsJob)
{
    // The mask as it was found, needed to undo the narrowing below; otherwise the rest of this
    // thread's tests would stay on one core.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    // Core 0 may lie outside the allowed set, so the first permitted one is looked up. The mask of
    // a running thread holds at least one core, so the loop ends.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Kept in a variable and checked only after the full mask is back, so the narrowed state lasts
    // for this one call.
    const int coresOnOne = UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(coresOnOne, 1);

    // Taken before the job's variables are set, as the bound to compare with afterwards.
    const std::uint64_t machine = UsableMemoryBytes();
    ::setenv("SLURM_JOB_ID", "7", 1);
    ::setenv("SLURM_MEM_PER_NODE", "64", 1);
    ::setenv("SLURM_CPUS_ON_NODE", "1", 1);
    const int jobCores = UsableCores();
    // Must follow the variables just set, so a value remembered from the earlier call would fail
    // the last check.
    const std::uint64_t jobMemory = UsableMemoryBytes();
    // Removed before the results are checked, so that later tests in this process do not see a
    // job.
    for (const char* name : { "SLURM_JOB_ID", "SLURM_MEM_PER_NODE", "SLURM_CPUS_ON_NODE" })
        ::unsetenv(name);
    EXPECT_EQ(jobCores, 1);
    // The job grants 64 MiB, but a machine or cgroup that already allowed less keeps its tighter
    // bound, hence the minimum.
    EXPECT_EQ(jobMemory, std::min(machine, 64 * MiB));
}

} // namespace
