// quorvane-calc's commands under mpirun on two ranks of this machine: each
// either gives one process's output once or is refused at once, and a rank
// that cannot take its part in a field solve ends the whole job with the
// first rank's message and a failure status. Every run is bounded by a
// timeout, so that a job that never ends fails the test instead of holding
// it (the bound says nothing of speed). mpirun is started by the test; when
// it cannot start, the test fails with what it said.

#include "mpi_launch.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The status `timeout` gives a command it had to stop.
constexpr int TimedOut = 124;

std::string Bounded(const std::string& line)
{
    return "timeout -k 5 30 env " + line;
}

class MpiRanksTest : public testing::Test {
protected:
    static fs::path Dir() { return ScratchDir("mpi_ranks"); }
    static ShellRun Run(const std::string& line, const std::string& name)
    {
        return RunShell(Bounded(line), Dir() / name);
    }
};

// A command that has nothing to share among ranks runs on the first alone:
// two ranks print (and write) exactly what one process does.
struct SameAsOneCase {
    const char* name;
    std::string arguments; // after the program; $D is the scratch folder
    const char* written; // a file the command writes, compared too, or ""
};

void PrintTo(const SameAsOneCase& c, std::ostream* out)
{
    *out << c.name;
}

class SameAsOneProcess : public MpiRanksTest, public testing::WithParamInterface<SameAsOneCase> { };

std::string InDir(std::string text, const fs::path& dir)
{
    for (auto at = text.find("$D"); at != std::string::npos; at = text.find("$D"))
        text.replace(at, 2, dir.string());
    return text;
}

TEST_P(SameAsOneProcess, OutputOnce)
{
    const SameAsOneCase& c = GetParam();
    const fs::path one = Dir() / (std::string(c.name) + "_one"),
                   two = Dir() / (std::string(c.name) + "_two");
    fs::create_directories(one);
    fs::create_directories(two);
    // The map's rows: a small point-charge scan, in each folder.
    for (const fs::path& dir : { one, two }) {
        const ShellRun rows = Run(Calc() + " scan --rect 38,28,42,32 --step 2 --out '"
                + (dir / "rows.jsonl").string() + "'" + Example("button_ring"),
            std::string(c.name) + "_rows");
        ASSERT_EQ(rows.status, 0) << rows.err;
    }
    const ShellRun alone = Run(Calc() + " " + InDir(c.arguments, one), std::string(c.name) + "_1");
    const ShellRun ranks
        = Run(TwoRanks + Calc() + " " + InDir(c.arguments, two), std::string(c.name) + "_2");
    ASSERT_NE(ranks.status, TimedOut) << "mpirun did not end:\n" << ranks.err;
    EXPECT_EQ(ranks.status, alone.status) << ranks.err;
    EXPECT_EQ(ranks.out, alone.out);
    EXPECT_EQ(ranks.err.find("quorvane-calc"), alone.err.find("quorvane-calc")) << ranks.err;
    if (*c.written != '\0') {
        EXPECT_TRUE(ReadAll(two / c.written) == ReadAll(one / c.written)) << c.written;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SameAsOneProcess,
    testing::Values(
        SameAsOneCase { "PointCharges", Example("button_ring") + Example("slider"), "" },
        SameAsOneCase { "Png", "--png $D/ring.png" + Example("button_ring"), "ring.png" },
        SameAsOneCase { "Map", "map --out $D/merged.jsonl $D/rows.jsonl", "merged.jsonl" },
        SameAsOneCase { "Help", "--help", "" },
        SameAsOneCase { "UsageError", "--capacitance --refine 0" + Example("button_ring"), "" }),
    [](const auto& test) { return std::string(test.param.name); });

// A scan is refused under a launcher before it reads or writes anything:
// its positions are solved side by side by its own workers and shards.
struct ScanCase {
    const char* name;
    std::string options; // $D is the case's scratch folder
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScanUnderLauncher : public MpiRanksTest, public testing::WithParamInterface<ScanCase> { };

TEST_P(ScanUnderLauncher, IsRefusedAtOnceByTheFirstRank)
{
    const fs::path dir = Dir() / GetParam().name;
    fs::create_directories(dir);
    const ShellRun ranks = Run(TwoRanks + Calc() + " scan --step 8 "
            + InDir(GetParam().options, dir) + Example("button_ring"),
        GetParam().name);
    ASSERT_NE(ranks.status, TimedOut) << "mpirun did not end:\n" << ranks.err;
    EXPECT_EQ(ranks.status, 2) << ranks.err;
    EXPECT_EQ(ranks.out, "");
    EXPECT_EQ(Occurrences(ranks.err, "scan does not run under mpirun"), 1) << ranks.err;
    EXPECT_NE(ranks.err.find("--jobs"), std::string::npos) << ranks.err;
    EXPECT_NE(ranks.err.find("slurm-scan"), std::string::npos) << ranks.err;
    EXPECT_TRUE(fs::is_empty(dir)) << "the refused scan wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Scans, ScanUnderLauncher,
    testing::Values(ScanCase { "ToStandardOutput", "--capacitance" },
        ScanCase { "ToRowsFile", "--capacitance --out $D/rows.jsonl" },
        ScanCase { "Resumed", "--capacitance --out $D/rows.jsonl --resume" },
        ScanCase { "WithThreads", "--capacitance --threads 4" },
        ScanCase { "PointCharges", "--out $D/rows.jsonl" }),
    [](const auto& test) { return std::string(test.param.name); });

// A rank that cannot take its part in the field solve, for want of memory
// or because it read another input, ends the job: the first rank says why,
// once, and the status is a failure. `command` is the job after "mpirun";
// $Q is the program, $A its arguments.
struct FailingRankCase {
    const char* name;
    std::string command;
    const char* said; // part of the first rank's message
};

void PrintTo(const FailingRankCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailingRank : public MpiRanksTest, public testing::WithParamInterface<FailingRankCase> { };

std::string Job(std::string command)
{
    // A level-2 mesh of button_ring takes over 500 MB: 300 MB of address
    // space start a process and its MPI, but not the solve.
    const std::string arguments = " --capacitance --refine 2" + Example("button_ring");
    for (auto at = command.find("$A"); at != std::string::npos; at = command.find("$A"))
        command.replace(at, 2, arguments);
    for (auto at = command.find("$Q"); at != std::string::npos; at = command.find("$Q"))
        command.replace(at, 2, Calc());
    return command;
}

TEST_P(FailingRank, EndsTheJobWithTheFirstRanksMessage)
{
    const ShellRun job = Run(MpiRun + Job(GetParam().command), GetParam().name);
    ASSERT_NE(job.status, TimedOut) << "the job did not end:\n" << job.err;
    EXPECT_NE(job.status, 0) << job.err;
    EXPECT_EQ(Occurrences(job.err, "field solve failed"), 1) << job.err;
    EXPECT_EQ(Occurrences(job.err, "quorvane-calc: "), 1) << job.err;
    EXPECT_NE(job.err.find(GetParam().said), std::string::npos) << job.err;
    EXPECT_EQ(Occurrences(job.out, "rate of change"), 1) << job.out;
}

INSTANTIATE_TEST_SUITE_P(Ranks, FailingRank,
    testing::Values(
        FailingRankCase { "SecondOutOfMemory", "-np 1 $Q $A : -np 1 prlimit --as=314572800 $Q $A",
            "rank 1 of 2 cannot take its part: " QUORVANE_EXAMPLES_DIR
            "/button_ring.pat: out of memory" },
        FailingRankCase { "FirstOutOfMemory", "-np 1 prlimit --as=314572800 $Q $A : -np 1 $Q $A",
            "button_ring.pat: field solve failed: out of memory" },
        // The launcher gives standard input to rank 0; rank 1 reads an
        // empty layout, which has nothing to solve.
        FailingRankCase { "StandardInputOnlyToTheFirst",
            "-np 2 $Q --capacitance /dev/stdin <" + Example("button_ring"),
            "rank 1 of 2 has finished its run while rank 0 sets up a solve: do all ranks read "
            "the same input?" },
        FailingRankCase { "SecondCannotRead", "-np 1 $Q $A : -np 1 $Q --capacitance /nowhere.pat",
            "rank 1 of 2 cannot take its part: /nowhere.pat: no such file" },
        FailingRankCase { "SecondReadsAnotherLayout",
            "-np 1 $Q $A : -np 1 $Q --capacitance --refine 2" + Example("slider"),
            "rank 1 of 2 sets up a solve on another grid than rank 0" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
