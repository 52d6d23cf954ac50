// Worker processes: every task answered once, by other processes side by
// side; a task that throws, and a worker that is killed or ends, fail the
// run with the task and why, never a task silently missing; stop hands out
// nothing more.

#include "study/worker_pool.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A task is its number; the answer is the number and the worker's pid.
std::string Answer(const std::string& task)
{
    return task + " " + std::to_string(getpid());
}

std::map<std::size_t, std::string> RunAll(
    WorkerPool& pool, std::size_t count, const std::atomic<bool>* stop = nullptr)
{
    std::map<std::size_t, std::string> answers;
    pool.Run(
        count, [](std::size_t k) { return std::to_string(k); },
        [&](std::size_t k, std::string answer) {
            EXPECT_TRUE(answers.emplace(k, std::move(answer)).second) << "task " << k << " twice";
        },
        stop);
    return answers;
}

TEST(WorkerPoolTest, EveryTaskIsAnsweredOnceByWorkersSideBySide)
{
    WorkerPool pool(3, Answer);
    ASSERT_EQ(pool.Size(), 3);
    const auto answers = RunAll(pool, 20);
    ASSERT_EQ(answers.size(), 20u);
    std::set<std::string> workers;
    for (const auto& [k, answer] : answers) {
        const std::string pid = answer.substr(answer.find(' ') + 1);
        EXPECT_EQ(answer.substr(0, answer.find(' ')), std::to_string(k));
        EXPECT_NE(pid, std::to_string(getpid())) << "solved in this process";
        if (k < 3)
            workers.insert(pid);
    }
    // The first three tasks go out at once, one to each worker.
    EXPECT_EQ(workers.size(), 3u);

    // The pool goes on after a run, and every worker hears what it is told.
    pool.Tell("ready");
    EXPECT_EQ(RunAll(pool, 2).size(), 2u);
}

struct FaultCase {
    const char* name;
    void (*fault)(); // what the worker does at task 5
    bool workerEnds;
    const char* says;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkerFaultTest : public testing::TestWithParam<FaultCase> { };

TEST_P(WorkerFaultTest, FailsTheRunWithTheTaskAndWhy)
{
    const FaultCase& c = GetParam();
    WorkerPool pool(2, [&](const std::string& task) {
        if (task == "5")
            c.fault();
        return Answer(task);
    });
    try {
        RunAll(pool, 40);
        FAIL() << "the run went through";
    } catch (const WorkerFailure& failure) {
        ASSERT_TRUE(failure.Task());
        EXPECT_EQ(*failure.Task(), 5u);
        EXPECT_EQ(failure.WorkerEnded(), c.workerEnds);
        EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WorkerFaultTest,
    testing::Values(FaultCase { "Throws", [] { throw std::runtime_error("hypre failed in setup"); },
                        false, "hypre failed in setup" },
        FaultCase { "RunsOutOfMemory", [] { throw std::bad_alloc(); }, false, "out of memory" },
        FaultCase { "IsKilled", [] { std::raise(SIGKILL); }, true, "killed by signal 9" },
        FaultCase { "Exits", [] { std::_Exit(3); }, true, "ended with status 3" }),
    [](const testing::TestParamInfo<FaultCase>& test) { return test.param.name; });

TEST(WorkerPoolTest, NoTaskIsHandedOutOnceStopIsSet)
{
    WorkerPool pool(2, Answer);
    std::atomic<bool> stop = false;
    std::size_t answered = 0;
    pool.Run(
        100, [](std::size_t k) { return std::to_string(k); },
        [&](std::size_t, std::string) {
            if (++answered == 3)
                stop = true;
        },
        &stop);
    // The one still under way when stop was set comes in too.
    EXPECT_GE(answered, 3u);
    EXPECT_LE(answered, 4u);
}

// A worker whose processor time stands still while it holds a task is
// stalled (here: it sleeps, as a stopped or hung one would not compute),
// said with its task while it lasts and cleared once it answers; one that
// computes as long is not. A stopped worker is said stopped; a stall ends
// nothing: continued, it answers.
TEST(WorkerPoolTest, AWorkerWhoseTimeStandsStillIsSaidStalledUntilItAnswers)
{
    const auto work = [](const std::string& task) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        if (task == "sleep") {
            std::this_thread::sleep_until(until);
        } else if (task == "compute") {
            volatile double sum = 0.0;
            while (std::chrono::steady_clock::now() < until)
                for (int k = 0; k < 10000; ++k)
                    sum = sum + 1.0;
        }
        // About to be stopped: in a process group of its own, which has its
        // parent outside it, so that no process ending in the test's group
        // (orphaned when ctest runs the test in a session of its own) hangs
        // it up.
        if (task == "pid") {
            setpgid(0, 0);
            return std::to_string(getpid());
        }
        return task + " " + std::to_string(getpid());
    };
    for (const char* task : { "sleep", "compute" }) {
        SCOPED_TRACE(task);
        WorkerPool pool(1, work);
        std::vector<std::vector<WorkerStall>> said;
        pool.WatchStalls(std::chrono::milliseconds(800),
            [&](const std::vector<WorkerStall>& stalls) { said.push_back(stalls); });
        std::string answer;
        pool.Run(
            1, [&](std::size_t) { return std::string(task); },
            [&](std::size_t, std::string a) { answer = std::move(a); });
        EXPECT_EQ(answer.substr(0, answer.find(' ')), task);
        if (std::string(task) == "compute") {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 2u);
        ASSERT_EQ(said[0].size(), 1u);
        EXPECT_EQ(said[0][0].task, std::optional<std::size_t>(0));
        EXPECT_EQ(std::to_string(said[0][0].pid), answer.substr(answer.find(' ') + 1));
        EXPECT_FALSE(said[0][0].stopped);
        EXPECT_TRUE(said[1].empty()) << "cleared with its answer";
    }

    // Stopped while it is told something, then continued.
    WorkerPool pool(1, work);
    std::vector<std::vector<WorkerStall>> said;
    pool.WatchStalls(std::chrono::milliseconds(300), [&](const std::vector<WorkerStall>& stalls) {
        said.push_back(stalls);
        for (const WorkerStall& stall : stalls)
            kill(stall.pid, SIGCONT);
    });
    pool.Run(
        1, [](std::size_t) { return std::string("pid"); },
        [](std::size_t, const std::string& pid) { kill(std::stoi(pid), SIGSTOP); });
    pool.Tell("now");
    ASSERT_EQ(said.size(), 2u);
    ASSERT_EQ(said[0].size(), 1u);
    EXPECT_EQ(said[0][0].task, std::nullopt) << "no task: an instruction of Tell";
    EXPECT_TRUE(said[0][0].stopped);
    EXPECT_TRUE(said[1].empty());
}

} // namespace
