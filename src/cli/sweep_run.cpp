#include "sweep_run.h"

#include "base/failure_text.h"
#include "exit_status.h"
#include "in_index_order.h"
#include "progress_line.h"
#include "scan_command.h"
#include "standard_output.h"
#include "study/scan_workers.h"
#include "study/worker_pool.h"
#include "study_picture_loader.h"
#include "worker_messages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

// Up to count worker processes; fewer (or none, the cases then solved in
// this process) when the system gives fewer, said in one line.
std::unique_ptr<WorkerPool> StartWorkers(const SweepWork& work, int count)
{
    std::unique_ptr<WorkerPool> pool;
    try {
        pool = std::make_unique<WorkerPool>(
            count, [&work](const std::string& task) { return work.solve(std::stoul(task)); });
    } catch (const std::system_error& error) {
        SayNoWorkers(error, "cases");
        return nullptr;
    }
    SayWorkersStarted(pool->Size(), count);
    return pool;
}

// The rows the conclusion takes: this run's, or for a resumed sweep the
// whole file's, read back from it.
std::optional<std::vector<std::string>> AllRows(
    const SweepCommand& command, std::vector<std::string> written)
{
    if (!command.resume || !command.out)
        return written;
    std::vector<std::string> rows;
    std::ifstream in(*command.out, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    if (in.bad())
        return std::nullopt;
    return rows;
}

// The cases of the shard still to solve, in the order of the cases and in
// the order they are handed out.
struct PendingCases {
    std::vector<int> inOrder;
    // The largest cases first, so that the last to finish is not a large one
    // started when the others are done (the rows still go out in the order of
    // the cases).
    std::vector<int> handedOut;
    double largestBytes = 0.0;
};

PendingCases PendingCasesOf(
    const SweepCommand& command, const SweepWork& work, const SweepRowsContent& content)
{
    const SweepCases& all = work.header.cases;
    PendingCases cases;
    std::vector<double> bytes(all.values.size(), 0.0);
    for (int k = 0; k < static_cast<int>(all.values.size()); ++k)
        if (command.shard.Holds(k) && content.kept.count(k) == 0) {
            cases.inOrder.push_back(k);
            bytes[static_cast<std::size_t>(k)] = work.bytes(static_cast<std::size_t>(k));
        }
    cases.largestBytes = *std::max_element(bytes.begin(), bytes.end());
    cases.handedOut = cases.inOrder;
    std::stable_sort(cases.handedOut.begin(), cases.handedOut.end(), [&](int a, int b) {
        return bytes[static_cast<std::size_t>(a)] > bytes[static_cast<std::size_t>(b)];
    });
    return cases;
}

// The worker processes for the pending cases, none when they are solved in
// this one. They are forked before anything here could start a solver.
std::unique_ptr<WorkerPool> WorkersFor(
    const SweepCommand& command, const SweepWork& work, const PendingCases& cases)
{
    // The largest case's solve and its potentials, the starts of its
    // solves, as for a scan's positions.
    const SolvingProcesses processes = SolvingProcessesFor(
        static_cast<int>(cases.inOrder.size()), command.jobs, 1.5 * cases.largestBytes);
    SayWorkersInMemory(command.jobs, processes);
    if (processes.count <= 1)
        return nullptr;
    return StartWorkers(work, processes.count);
}

// "case k: " for the case a worker's task names, nothing when it names none.
std::string CasePrefix(const std::vector<int>& handedOut, std::optional<std::size_t> task)
{
    return task ? "case " + std::to_string(handedOut[*task]) + ": " : std::string();
}

void SolveInWorkers(WorkerPool& pool, const std::vector<int>& handedOut, ProgressLine& progress,
    InIndexOrder<std::string>& inOrder, std::atomic<bool>& failed)
{
    pool.WatchStalls(StallTime(), [&](const std::vector<WorkerStall>& stalls) {
        std::vector<std::string> said;
        for (const WorkerStall& stall : stalls)
            said.push_back(CasePrefix(handedOut, stall.task) + "the worker process "
                + std::to_string(stall.pid) + " has made no progress for "
                + DurationText(StallTime()) + (stall.stopped ? " (stopped)" : ""));
        progress.SayStalls(said);
    });
    try {
        pool.Run(
            handedOut.size(), [&](std::size_t k) { return std::to_string(handedOut[k]); },
            [&](std::size_t k, const std::string& line) {
                progress.Step();
                inOrder.Add(handedOut[k], line);
            },
            &failed);
    } catch (const WorkerFailure& failure) {
        throw std::runtime_error(CasePrefix(handedOut, failure.Task()) + failure.what());
    }
}

void SolveHere(const SweepWork& work, const std::vector<int>& pending, ProgressLine& progress,
    InIndexOrder<std::string>& inOrder, const std::atomic<bool>& failed)
{
    for (std::size_t k = 0; k < pending.size() && !failed; ++k) {
        std::string line;
        try {
            line = work.solve(static_cast<std::size_t>(pending[k]));
        } catch (const std::exception& error) {
            throw std::runtime_error(
                "case " + std::to_string(pending[k]) + ": " + FailureText(error));
        }
        progress.Step();
        inOrder.Add(pending[k], line);
    }
}

} // namespace

bool SweepConcludes(const SweepCommand& command)
{
    return command.png || command.decision.csv || !command.decision.requirements.empty();
}

int RunSweepWork(const SweepCommand& command, const SweepWork& work)
{
    SweepRowsContent content(work.header);
    std::unique_ptr<ScanRowsFile> file;
    if (command.out) {
        auto opened = ScanRowsFile::Open(*command.out, content, command.resume);
        if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
            return RowsFileFailure(*problem);
        file = std::get<std::unique_ptr<ScanRowsFile>>(std::move(opened));
    }
    const PendingCases cases = PendingCasesOf(command, work, content);
    const std::unique_ptr<WorkerPool> pool = WorkersFor(command, work, cases);

    const auto write = [&](const std::string& line) {
        return file ? file->Write(line) : WriteStandardOutput(line);
    };
    if (file) {
        if (const auto problem = file->Start(content))
            return RowsFileFailure(*problem);
    } else if (!write(content.HeaderLine()))
        return ExitFailed;

    // A row that cannot be written stops the sweep: no case is started
    // after it.
    std::atomic<bool> failed = false;
    std::vector<std::string> written; // this run's rows, for the plot and the decisions
    const bool concludes = SweepConcludes(command);
    try {
        const std::size_t shardCases = cases.inOrder.size() + content.kept.size();
        ProgressLine progress(shardCases, content.kept.size(), "cases");
        InIndexOrder<std::string> inOrder(cases.inOrder, [&](const std::string& line) {
            if (failed || !write(line))
                failed = true;
            else if (concludes)
                written.push_back(line);
        });
        if (pool)
            SolveInWorkers(*pool, cases.handedOut, progress, inOrder, failed);
        else
            SolveHere(work, cases.inOrder, progress, inOrder, failed);
    } catch (const std::exception& error) {
        // The rows so far stay for --resume; a new file is not put in place.
        return Fail(ExitFailed, command.file + ": field solve: " + FailureText(error));
    }
    if (failed)
        return file ? Fail(ExitFailed, file->Error()) : ExitFailed;
    if (file && !file->Finish())
        return Fail(ExitFailed, file->Error());
    if (!concludes)
        return ExitOk;
    auto rows = AllRows(command, std::move(written));
    if (!rows)
        return Fail(ExitFailed, *command.out + ": cannot be read back");
    return work.conclude(std::move(*rows));
}

int ConcludeSweep(const SweepHeader& header, const std::vector<SweepCaseFigures>& parts,
    const SweepCommand& command, const std::string& title)
{
    const SweepDecisions decided = DecideSweep(command.decision, header, parts);
    if (command.png) {
        std::vector<std::pair<std::size_t, CaseParts>> shown;
        for (const SweepCaseFigures& c : parts)
            if (c.shown)
                shown.emplace_back(c.k, c.parts);
        SweepPlot plot = SweepPlotOf(header, shown);
        plot.title = title;
        if (header.cases.keys.size() == 2)
            plot.table = HeatTableOf(header, decided.cases, command.figure, command.decision);
        std::string error;
        if (!WriteSweepPlotThroughModule(plot, *command.png, error))
            return Fail(ExitFailed, *command.png + ": " + error);
    }
    return decided.status;
}
