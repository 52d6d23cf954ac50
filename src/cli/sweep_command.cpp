#include "sweep_command.h"

#include "base/failure_text.h"
#include "capacitance_options.h"
#include "exit_status.h"
#include "in_index_order.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "progress_line.h"
#include "scan_command.h"
#include "sensor_input.h"
#include "sensor_sweep.h"
#include "standard_output.h"
#include "study/run_setting.h"
#include "study/scan_workers.h"
#include "study/worker_pool.h"
#include "study_picture_loader.h"
#include "sweep_decisions.h"
#include "sweep_options.h"
#include "sweep_rows.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

// Everything a case needs, worked out before any solve: the worker
// processes are forked with it.
struct SweepPlan {
    PatternGridData layout;
    SweepHeader header;
    std::vector<SweepSetting> settings; // one per case
};

// The field solve of case k as a single --capacitance run makes it, and its
// row.
std::string SolveCase(const SweepPlan& plan, std::size_t k)
{
    const SweepSetting& setting = plan.settings[k];
    const CapacitanceRequest request { .setting = setting };
    return SweepRowLine(k, SolveRecord(plan.header.base, plan.layout, setting),
        SolveCapacitance(plan.layout, request));
}

// What the solve of case k takes: its mesh with the finger's planes (a
// round finger's edges are mesh planes too).
double SolveBytes(const SweepPlan& plan, std::size_t k)
{
    const SweepSetting& setting = plan.settings[k];
    try {
        const FingerPlacement placement
            = PlaceFinger(plan.layout, setting.fingerDisc, setting.stackUp);
        return EstimatedSolveBytes(setting.stackUp, placement.layout, placement.fingerCells);
    } catch (const std::invalid_argument&) {
        // A finger the solve refuses: it fails at once, whatever its size.
        return EstimatedSolveBytes(setting.stackUp, plan.layout);
    }
}

std::variant<SweepCases, std::string> CasesOf(const SweepCommand& command)
{
    if (!command.casesFile)
        return SweepGrid(command.axes);
    std::ifstream in(*command.casesFile, std::ios::binary);
    if (!in)
        return *command.casesFile + ": cannot be read";
    return ReadSweepCases(in, *command.casesFile);
}

// Up to count worker processes; fewer (or none, the cases then solved in
// this process) when the system gives fewer, said in one line.
std::unique_ptr<WorkerPool> StartWorkers(const SweepPlan& plan, int count)
{
    std::unique_ptr<WorkerPool> pool;
    try {
        pool = std::make_unique<WorkerPool>(
            count, [&plan](const std::string& task) { return SolveCase(plan, std::stoul(task)); });
    } catch (const std::system_error& error) {
        std::fprintf(stderr,
            "quorvane-calc: no worker process could be started (%s): the cases are solved in "
            "this one\n",
            error.code().message().c_str());
        return nullptr;
    }
    if (pool->Size() < count)
        std::fprintf(stderr, "quorvane-calc: %d of %d worker processes could be started\n",
            pool->Size(), count);
    return pool;
}

// What is made of the rows once they are all written: the decisions and
// their CSV, and the plot (a heat table when two settings vary). The rows
// are this run's, and for a resumed sweep those of the file it went on from
// too, read back from it.
int Conclude(const SweepHeader& header, std::vector<std::string> rows, const SweepCommand& command)
{
    if (command.resume && command.out) {
        rows.clear();
        std::ifstream in(*command.out, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            rows.push_back(line);
        if (in.bad())
            return Fail(ExitFailed, *command.out + ": cannot be read back");
    }
    const SweepDecisions decided
        = DecideSweep(command.decision, header, CasePartsOfRows(header, rows));
    if (command.png) {
        SweepPlot plot = SweepPlotOfRows(header, rows);
        if (header.cases.keys.size() == 2)
            plot.table = HeatTableOf(header, decided.cases, command.figure, command.decision);
        std::string error;
        if (!WriteSweepPlotThroughModule(plot, *command.png, error))
            return Fail(ExitFailed, *command.png + ": " + error);
    }
    return decided.status;
}

int RowsFileFailure(const ScanRowsFileProblem& problem)
{
    return Fail(problem.Usage() ? ExitUsage : ExitFailed, problem.message);
}

} // namespace

int RunSweepCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseSweepCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "sweep");
    const SweepCommand& command = std::get<SweepCommand>(parsed);
    std::vector<std::pair<std::string, std::string>> outputs; // option, file
    for (const auto& [option, output] : { std::pair { "--out", command.out },
             std::pair { "--png", command.png }, std::pair { "--csv", command.decision.csv } })
        if (output)
            outputs.emplace_back(option, *output);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto& [option, output] = outputs[k];
        for (const auto& input : { std::optional(command.file), command.casesFile })
            if (input && IsSameFile(output, *input))
                return UsageFailure(
                    output + ": is the input " + *input + "; write the output elsewhere", "sweep");
        for (std::size_t j = 0; j < k; ++j)
            if (IsSameFile(output, outputs[j].second))
                return UsageFailure(
                    output + ": is written twice, by " + outputs[j].first + " and by " + option,
                    "sweep");
    }

    if (IsSensorFile(command.file)) {
        auto cases = CasesOf(command);
        if (const auto* problem = std::get_if<std::string>(&cases))
            return Fail(ExitUsage, *problem);
        return RunSensorSweep(command, std::get<SweepCases>(cases));
    }
    SweepPlan plan;
    if (!LoadPatternFile(command.file, plan.layout, PatternReader::Sources::StreamsToo))
        return Fail(ExitFailed, command.file + ": cannot be read");
    if (!HasSenseAndDrive(plan.layout))
        return Fail(ExitUsage, command.file + ": has no Cin and Cdrv to solve between");
    auto cases = CasesOf(command);
    if (const auto* problem = std::get_if<std::string>(&cases))
        return Fail(ExitUsage, *problem);
    for (const std::string& key : std::get<SweepCases>(cases).keys)
        if (key.starts_with(ParameterKeyPrefix))
            return Fail(ExitUsage,
                key + ": " + command.file
                    + " is a pattern file, which names no parameters (a sensor file's "
                      "[parameters] do)");
    // The file's checksum is read once: every row records the bytes the
    // layout was read from, even if the file changes while the sweep runs.
    plan.header = SweepHeader { SolveRecord(FileSetting(command.file), plan.layout, command.base),
        std::get<SweepCases>(std::move(cases)), command.shard };

    // Every case is checked before the first solve: a sweep does not stop
    // half-way at a value it could have refused at once.
    const SweepCases& all = plan.header.cases;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        auto setting = CaseSetting(command.base, all, k);
        if (const auto* problem = std::get_if<std::string>(&setting))
            return Fail(ExitUsage, *problem);
        plan.settings.push_back(std::get<SweepSetting>(std::move(setting)));
        if (const std::string problem = SweepSettingProblem(plan.settings.back(), plan.layout);
            !problem.empty())
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + problem);
        if (const auto unplaced = UnplacedFingerProblem(plan.layout, plan.settings.back()))
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + *unplaced);
    }

    SweepRowsContent content(plan.header);
    std::unique_ptr<ScanRowsFile> file;
    if (command.out) {
        auto opened = ScanRowsFile::Open(*command.out, content, command.resume);
        if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
            return RowsFileFailure(*problem);
        file = std::get<std::unique_ptr<ScanRowsFile>>(std::move(opened));
    }
    std::vector<int> pending;
    std::vector<double> bytes(all.values.size(), 0.0);
    for (int k = 0; k < static_cast<int>(all.values.size()); ++k)
        if (command.shard.Holds(k) && content.kept.count(k) == 0) {
            pending.push_back(k);
            bytes[static_cast<std::size_t>(k)] = SolveBytes(plan, static_cast<std::size_t>(k));
        }
    const double largest = *std::max_element(bytes.begin(), bytes.end());
    // The largest cases first, so that the last to finish is not a large one
    // started when the others are done (the rows still go out in the order of
    // the cases).
    std::vector<int> handedOut = pending;
    std::stable_sort(handedOut.begin(), handedOut.end(), [&](int a, int b) {
        return bytes[static_cast<std::size_t>(a)] > bytes[static_cast<std::size_t>(b)];
    });

    // The workers are forked before anything here could start a solver.
    std::unique_ptr<WorkerPool> pool;
    // The largest case's solve and its potentials, the starts of its
    // solves, as for a scan's positions.
    const SolvingProcesses processes
        = SolvingProcessesFor(static_cast<int>(pending.size()), command.jobs, 1.5 * largest);
    if (processes.memoryEach > 0.0)
        std::fprintf(stderr,
            "quorvane-calc: --jobs %d: %d solves side by side fit in memory (%.0f MB each)\n",
            command.jobs, processes.count, processes.memoryEach / 1e6);
    if (processes.count > 1)
        pool = StartWorkers(plan, processes.count);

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
    const bool concludes
        = command.png || command.decision.csv || !command.decision.requirements.empty();
    try {
        const std::size_t shardCases = pending.size() + content.kept.size();
        ProgressLine progress(shardCases, content.kept.size(), "cases");
        InIndexOrder<std::string> inOrder(pending, [&](const std::string& line) {
            if (failed || !write(line))
                failed = true;
            else if (concludes)
                written.push_back(line);
        });
        if (pool) {
            pool->WatchStalls(StallTime(), [&](const std::vector<WorkerStall>& stalls) {
                std::vector<std::string> said;
                for (const WorkerStall& stall : stalls)
                    said.push_back(
                        (stall.task ? "case " + std::to_string(handedOut[*stall.task]) + ": "
                                    : std::string())
                        + "the worker process " + std::to_string(stall.pid)
                        + " has made no progress for " + DurationText(StallTime())
                        + (stall.stopped ? " (stopped)" : ""));
                progress.SayStalls(said);
            });
            try {
                pool->Run(
                    handedOut.size(), [&](std::size_t k) { return std::to_string(handedOut[k]); },
                    [&](std::size_t k, const std::string& line) {
                        progress.Step();
                        inOrder.Add(handedOut[k], line);
                    },
                    &failed);
            } catch (const WorkerFailure& failure) {
                throw std::runtime_error(
                    (failure.Task() ? "case " + std::to_string(handedOut[*failure.Task()]) + ": "
                                    : std::string())
                    + failure.what());
            }
        } else {
            for (std::size_t k = 0; k < pending.size() && !failed; ++k) {
                std::string line;
                try {
                    line = SolveCase(plan, static_cast<std::size_t>(pending[k]));
                } catch (const std::exception& error) {
                    throw std::runtime_error(
                        "case " + std::to_string(pending[k]) + ": " + FailureText(error));
                }
                progress.Step();
                inOrder.Add(pending[k], line);
            }
        }
    } catch (const std::exception& error) {
        // The rows so far stay for --resume; a new file is not put in place.
        return Fail(ExitFailed, command.file + ": field solve: " + FailureText(error));
    }
    if (failed)
        return file ? Fail(ExitFailed, file->Error()) : ExitFailed;
    if (file && !file->Finish())
        return Fail(ExitFailed, file->Error());
    return concludes ? Conclude(plan.header, std::move(written), command) : ExitOk;
}
