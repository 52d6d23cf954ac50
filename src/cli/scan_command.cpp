#include "scan_command.h"

#include "base/failure_text.h"
#include "exit_status.h"
#include "headless_host.h"
#include "in_index_order.h"
#include "output/file_checksum.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "progress_line.h"
#include "scan_decisions.h"
#include "scan_options.h"
#include "sensor_scan.h"
#include "standard_output.h"
#include "study/scan_rows_file.h"
#include "study/scan_runner.h"
#include "study/scan_workers.h"
#include "study_picture_loader.h"
#include "sweep_merge.h"
#include "worker_messages.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <variant>
#include <vector>

// Help that was asked for is a normal result: it goes to standard output and the command succeeds.
// Other exits are reported as usage errors.
int CommandLineFailure(const CommandLineExit& exit, const char* command)
{
    if (exit.help)
        return WriteStandardOutput(exit.text) ? ExitOk : ExitFailed;
    return UsageFailure(exit.text, command);
}

namespace {

// The first output that is the same file as an input, or as another output;
// such a run would replace what it reads.
std::optional<std::string> OutputOverInput(
    const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        for (const std::string& input : inputs)
            if (IsSameFile(outputs[k], input))
                return outputs[k] + ": is the input " + input + "; write the output elsewhere";
        for (std::size_t j = 0; j < k; ++j)
            if (IsSameFile(outputs[k], outputs[j]))
                return outputs[k] + ": is given for two outputs; write each to a file of its own";
    }
    return std::nullopt;
}

int WritePicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path)
{
    std::string error;
    if (!WriteStudyPictureThroughModule(header, rows, options, path, error))
        return Fail(ExitFailed, path + ": " + error);
    return ExitOk;
}

// Where the rows go: the --out file, or standard output.
class RowsSink {
public:
    // A null file selects standard output for the life of the sink.
    explicit RowsSink(std::unique_ptr<ScanRowsFile> file)
        : file_(std::move(file))
    { }
    bool Write(const std::string& line)
    {
        return file_ ? file_->Write(line) : WriteStandardOutput(line);
    }
    bool Finish() { return !file_ || file_->Finish(); }
    // Standard output's failure is reported when it is closed.
    std::optional<std::string> Error() const
    {
        return file_ ? std::optional(file_->Error()) : std::nullopt;
    }

private:
    std::unique_ptr<ScanRowsFile> file_;
};

// The shards' rows as the rows file of the whole scan: what one process
// scanning everything with one thread writes, row for row. Written as a
// scan writes its rows file, so that a scan writing to it refuses this (and
// this that scan), and a failed or interrupted merge leaves the old file.
int WriteMergedRows(const std::string& path, ScanHeader header, std::vector<ScanRow> rows)
{
    header.shard = Shard {};
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    auto opened = ScanRowsFile::Open(path, header, false);
    if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
        return RowsFileFailure(*problem);
    ScanRowsFile& file = *std::get<std::unique_ptr<ScanRowsFile>>(opened);
    if (const auto problem = file.Start(header))
        return RowsFileFailure(*problem);
    bool written = true;
    for (std::size_t k = 0; written && k < rows.size(); ++k)
        written = file.Write(RowLine(rows[k]));
    if (const auto summary = LinearityOfRows(rows); written && summary)
        written = file.Write(LinearityLine(*summary, header.PitchMm()));
    return written && file.Finish() ? ExitOk : Fail(ExitFailed, file.Error());
}

// Up to count worker processes for a scan's positions. Fewer when the system
// gives fewer (a process or memory limit), and none when it gives none: the
// positions are then solved in this process, as with --jobs 1. Either is
// said in one line; the rows are the same bytes whoever solves them.
void StartWorkers(std::optional<ScanWorkers>& workers, const ScanPlan& plan, int count)
{
    try {
        workers.emplace(plan, count);
    } catch (const std::system_error& error) {
        SayNoWorkers(error, "positions");
        return;
    }
    SayWorkersStarted(workers->Size(), count);
}

int SolveFailure(const ScanCommand& command, const std::exception& error)
{
    return Fail(ExitFailed, command.request.file + ": field solve: " + FailureText(error));
}

// The scan of layout planned, its base layout not yet solved, or the exit
// status of a scan that cannot be planned.
std::variant<ScanPlan, int> PlanOfCommand(const ScanCommand& command, const PatternGridData& layout)
{
    std::variant<ScanPlan, ScanProblem> planned;
    try {
        planned = PlanScanBeforeSolves(layout, command.request);
    } catch (const std::exception& error) {
        return SolveFailure(command, error);
    }
    if (const auto* problem = std::get_if<ScanProblem>(&planned))
        return Fail(ExitUsage, command.request.file + ": " + problem->message);
    ScanPlan& plan = std::get<ScanPlan>(planned);
    if (plan.header.capacitance)
        plan.header.capacitance->sha256 = FileSha256(command.request.file);
    if (plan.header.pointChargesNotComputed)
        std::fprintf(stderr, "quorvane-calc: %s: %s\n", command.request.file.c_str(),
            plan.header.pointChargesNotComputed->c_str());
    return std::move(plan);
}

// The rows file is locked and what it holds checked before anything is
// spent on solves: a file another scan writes, or one that cannot be
// resumed, is refused at once. None without --out; the exit status of a
// refused file.
std::variant<std::unique_ptr<ScanRowsFile>, int> OpenRowsFile(
    const ScanCommand& command, const ScanHeader& header)
{
    if (!command.out)
        return std::unique_ptr<ScanRowsFile>();
    auto opened = ScanRowsFile::Open(*command.out, header, command.resume);
    if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
        return RowsFileFailure(*problem);
    return std::get<std::unique_ptr<ScanRowsFile>>(std::move(opened));
}

// The workers are forked before this process starts a solver, then the
// base layout is solved here while they wait for positions. Throws when the
// base layout's solve fails.
void StartWorkersAndSolveBase(std::optional<ScanWorkers>& workers, ScanPlan& plan, int jobs)
{
    const SolvingProcesses processes = SolvingProcessesFor(plan, jobs);
    SayWorkersInMemory(jobs, processes);
    if (processes.count > 1)
        StartWorkers(workers, plan, processes.count);
    SolvePlanBase(plan);
}

// The positions not yet in rows solved, by the workers or by this process's
// threads, each row written and added to rows in the order of the
// positions. A row that cannot be written stops the scan: no position is
// started after it. Throws when a solve fails.
void SolvePendingPositions(const ScanCommand& command, const ScanPlan& plan,
    std::optional<ScanWorkers>& workers, RowsSink& sink, std::vector<ScanRow>& rows,
    std::atomic<bool>& failed)
{
    const std::vector<int> pending = PendingIndices(plan, rows);
    ProgressLine progress(rows.size() + pending.size(), rows.size(), "positions");
    InIndexOrder<ScanRow> inOrder(pending, [&](const ScanRow& row) {
        if (failed || !sink.Write(RowLine(row))) {
            failed = true;
            return;
        }
        rows.push_back(row);
    });
    const auto finished = [&](const ScanRow& row) {
        progress.Step();
        inOrder.Add(row.index, row);
    };
    if (workers) {
        workers->WatchStalls(StallTime(),
            [&](const std::vector<std::string>& stalls) { progress.SayStalls(stalls); });
        workers->Run(plan, pending, finished, &failed);
    } else
        RunScan(plan, pending, command.threads, finished, &failed);
}

} // namespace

int RunScanCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseScanCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "scan");
    const ScanCommand& command = std::get<ScanCommand>(parsed);

    std::vector<std::string> outputs;
    for (const auto& output : { command.out, command.png, command.decision.csv })
        if (output)
            outputs.push_back(*output);
    if (const auto clash = OutputOverInput({ command.request.file }, outputs))
        return UsageFailure(*clash, "scan");
    if (command.sensor)
        return RunSensorScan(command);

    PatternGridData layout;
    if (!LoadPatternFile(command.request.file, layout, PatternReader::Sources::StreamsToo))
        return Fail(ExitFailed, command.request.file + ": cannot be read");
    auto planned = PlanOfCommand(command, layout);
    if (const int* status = std::get_if<int>(&planned))
        return *status;
    ScanPlan& plan = std::get<ScanPlan>(planned);
    auto opened = OpenRowsFile(command, plan.header);
    if (const int* status = std::get_if<int>(&opened))
        return *status;
    std::unique_ptr<ScanRowsFile> file = std::get<std::unique_ptr<ScanRowsFile>>(std::move(opened));
    std::optional<ScanWorkers> workers;
    if (plan.header.capacitance) {
        try {
            StartWorkersAndSolveBase(workers, plan, command.jobs);
        } catch (const std::exception& error) {
            return SolveFailure(command, error);
        }
    }

    // The rows kept from an earlier run of the same scan.
    std::vector<ScanRow> rows;
    if (file) {
        if (const auto problem = file->Start(plan.header))
            return RowsFileFailure(*problem);
        rows = std::move(file->Kept());
    }
    RowsSink sink(std::move(file));
    if (!command.out && !sink.Write(HeaderLine(plan.header)))
        return ExitFailed;
    std::atomic<bool> failed = false;
    try {
        SolvePendingPositions(command, plan, workers, sink, rows, failed);
    } catch (const std::exception& error) {
        // The rows so far stay for --resume; a new file is not put in place.
        return SolveFailure(command, error);
    }
    if (!failed && plan.header.shard.n == 1)
        if (const auto summary = LinearityOfRows(rows))
            failed = !sink.Write(LinearityLine(*summary, plan.header.PitchMm()));
    if (failed || !sink.Finish())
        return sink.Error() ? Fail(ExitFailed, *sink.Error()) : ExitFailed;
    if (command.png)
        if (const int drawn = WritePicture(plan.header, rows, command.picture, *command.png);
            drawn != ExitOk)
            return drawn;
    return DecideScan(command.decision, plan.header, std::move(rows));
}

namespace {

// The rows of the given files as one scan's: each position's first row,
// with how many times each position was given.
struct MergedRows {
    ScanHeader header;
    std::vector<ScanRow> rows;
    std::vector<int> seen;
};

// The merged rows, or the exit status of a file that cannot be read or holds
// another scan's rows.
std::variant<MergedRows, int> ReadMergedRows(const std::vector<std::string>& rowsFiles)
{
    std::optional<ScanHeader> header;
    std::vector<ScanRow> rows;
    std::vector<int> seen;
    for (const std::string& path : rowsFiles) {
        auto read = ReadScanRowsFile(path);
        if (const auto* error = std::get_if<std::string>(&read))
            return Fail(ExitUsage, *error);
        ScanRowsText& file = std::get<ScanRowsText>(read);
        if (file.cutOffLine)
            std::fprintf(stderr, "quorvane-calc: %s:%d: line cut off, left out\n", path.c_str(),
                *file.cutOffLine);
        if (!header)
            header = file.header;
        else if (const auto difference = header->OtherBuild(file.header))
            return Fail(
                ExitUsage, path + ": " + AnotherBuildMessage(*difference, path, rowsFiles.front()));
        else if (!header->SameScan(file.header))
            return Fail(
                ExitUsage, path + ": holds the rows of another scan than " + rowsFiles.front());
        seen.resize(static_cast<std::size_t>(header->positions), 0);
        for (ScanRow& row : file.rows)
            if (seen[static_cast<std::size_t>(row.index)]++ == 0)
                rows.push_back(std::move(row));
    }
    return MergedRows { std::move(*header), std::move(rows), std::move(seen) };
}

// Says on standard output how many positions the rows cover, with their
// errors, and on standard error which are missing or given twice; the
// number missing.
std::size_t SayCoverage(const MergedRows& merged)
{
    std::size_t missing = 0, duplicates = 0;
    std::string missingList, duplicateList;
    const auto note = [](std::string& list, int index) {
        if (list.size() >= 60)
            return;
        if (!list.empty())
            list += ' ';
        list += std::to_string(index);
    };
    for (std::size_t k = 0; k < merged.seen.size(); ++k) {
        if (merged.seen[k] == 0) {
            ++missing;
            note(missingList, static_cast<int>(k));
        } else if (merged.seen[k] > 1) {
            ++duplicates;
            note(duplicateList, static_cast<int>(k));
        }
    }
    std::string line = merged.header.file + ": " + std::to_string(merged.rows.size()) + " of "
        + std::to_string(merged.header.positions) + " positions";
    if (const auto summary = LinearityOfRows(merged.rows)) {
        char errors[96];
        std::snprintf(errors, sizeof errors, ", max error %.3f cells, RMS error %.3f cells",
            summary->maxError, summary->rmsError);
        line += errors;
    }
    WriteStandardOutput(line + "\n");
    if (missing > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions missing: %s%s\n", missing,
            missingList.c_str(), missing > 10 ? " ..." : "");
    if (duplicates > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions given more than once (first kept): %s\n",
            duplicates, duplicateList.c_str());
    return missing;
}

} // namespace

int RunMapCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseMapCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "map");
    const MapCommand& command = std::get<MapCommand>(parsed);
    std::vector<std::string> outputs;
    for (const auto& output : { command.out, command.png })
        if (output)
            outputs.push_back(*output);
    if (const auto clash = OutputOverInput(command.rowsFiles, outputs))
        return UsageFailure(*clash, "map");
    if (IsSweepRowsFile(command.rowsFiles.front()))
        return MapSweepRows(command);
    if (IsSensorScanRowsFile(command.rowsFiles.front()))
        return MapSensorScanRows(command);
    if (command.pair)
        return UsageFailure("--pair goes with a sensor file's scan rows", "map");

    auto read = ReadMergedRows(command.rowsFiles);
    if (const int* status = std::get_if<int>(&read))
        return *status;
    const MergedRows& merged = std::get<MergedRows>(read);
    const std::size_t missing = SayCoverage(merged);
    if (command.out) {
        if (missing > 0)
            return Fail(ExitFailed, *command.out + ": not written, positions are missing");
        if (const int written = WriteMergedRows(*command.out, merged.header, merged.rows);
            written != ExitOk)
            return written;
    }
    const int drawn = command.png
        ? WritePicture(merged.header, merged.rows, command.picture, *command.png)
        : ExitOk;
    return drawn == ExitOk && missing > 0 ? ExitIncomplete : drawn;
}
