// The worker every study computes through: its reports reach the window's
// thread in order with the last one before the end, Stop() ends a job at its
// next look, what a job throws is kept, and a worker that goes while its job
// runs stops it and waits for it without a signal; the time since a start
// as the status bar shows it.
#include "app/studies/study_worker.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Waits for the worker's end without a time limit of its own (ctest has one).
void WaitForEnd(const StudyWorker& worker)
{
    while (worker.Running())
        QTest::qWait(5);
}

TEST(StudyWorker, ReportsArriveInOrderAndTheLastBeforeTheEnd)
{
    StudyWorker worker;
    std::vector<std::size_t> seen;
    bool endedAfterLast = false;
    QObject::connect(&worker, &StudyWorker::progressed,
        [&](const StudyProgress& progress) { seen.push_back(progress.done); });
    QObject::connect(&worker, &StudyWorker::finished,
        [&](bool stopped) { endedAfterLast = !stopped && !seen.empty() && seen.back() == 10000; });
    ASSERT_TRUE(worker.Start([](StudyWorker::Task& task) {
        for (std::size_t done = 1; done <= 10000; ++done)
            task.Report({ done, 10000, {}, 0.0 });
    }));
    EXPECT_FALSE(worker.Start([](StudyWorker::Task&) {})) << "a second job while one runs";
    WaitForEnd(worker);
    EXPECT_TRUE(endedAfterLast);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(worker.Failure().isEmpty());
}

// Said in the words quorvane-calc uses: the window never shows the
// library's "std::bad_alloc", and what is not an exception is a failure too.
TEST(StudyWorker, OutOfMemoryAndOtherThrowsAreSaidPlainly)
{
    const std::vector<std::pair<std::function<void()>, QString>> throws {
        { [] { throw std::bad_alloc(); }, QStringLiteral("out of memory") },
        { [] { throw std::out_of_range("row 3"); }, QStringLiteral("row 3") },
        { [] { throw 42; }, QStringLiteral("an unknown failure") },
    };
    for (const auto& [job, said] : throws) {
        StudyWorker worker;
        QSignalSpy finished(&worker, &StudyWorker::finished);
        worker.Start([job = job](StudyWorker::Task&) { job(); });
        WaitForEnd(worker);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(worker.Failure(), said);
    }
}

TEST(StudyWorker, StopEndsTheJobAtItsNextLook)
{
    StudyWorker worker;
    QSignalSpy finished(&worker, &StudyWorker::finished);
    std::atomic<bool> looking { false };
    worker.Start([&](StudyWorker::Task& task) {
        while (!task.Stopped())
            looking = true;
    });
    while (!looking)
        QTest::qWait(1);
    worker.Stop();
    WaitForEnd(worker);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.front().front().toBool());
}

TEST(StudyWorker, WhatTheJobThrowsIsKept)
{
    StudyWorker worker;
    QSignalSpy finished(&worker, &StudyWorker::finished);
    worker.Start([](StudyWorker::Task&) { throw std::runtime_error("the grid does not fit"); });
    WaitForEnd(worker);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(worker.Failure(), QStringLiteral("the grid does not fit"));
    // The next job starts afresh.
    worker.Start([](StudyWorker::Task&) {});
    WaitForEnd(worker);
    EXPECT_TRUE(worker.Failure().isEmpty());
}

TEST(StudyWorker, GoingWhileTheJobRunsStopsItAndWaits)
{
    auto worker = std::make_unique<StudyWorker>();
    QSignalSpy finished(worker.get(), &StudyWorker::finished);
    std::atomic<bool> started { false }, returned { false };
    worker->Start([&](StudyWorker::Task& task) {
        started = true;
        while (!task.Stopped())
            task.Report({ 1, 2, {}, 0.0 });
        returned = true;
    });
    while (!started)
        QTest::qWait(1);
    worker.reset();
    EXPECT_TRUE(returned);
    QTest::qWait(20); // queued reports and the end are dropped with the worker
    EXPECT_EQ(finished.count(), 0);
}

TEST(StudyWorker, ElapsedTimeReadsInSecondsThenMinutes)
{
    const struct {
        double seconds;
        const char* text;
    } cases[]
        = { { 0.4, "0 s" }, { 59.9, "59 s" }, { 65.0, "1 min 05 s" }, { 3600.0, "60 min 00 s" } };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

} // namespace
