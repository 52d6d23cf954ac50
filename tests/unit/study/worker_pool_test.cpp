// Worker processes: every task answered once, by other processes side by
// side; a task that throws, and a worker that is killed or ends, fail the
// run with the task and why, never a task silently missing; stop hands out
// nothing more.

#include "study/worker_pool.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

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

} // namespace
