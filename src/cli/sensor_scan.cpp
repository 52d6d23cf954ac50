#include "sensor_scan.h"

#include "base/failure_text.h"
#include "base/shown_number.h"
#include "exit_status.h"
#include "in_index_order.h"
#include "output/json_line.h"
#include "physics/solver_revision.h"
#include "progress_line.h"
#include "sensor/electrode_area.h"
#include "sensor/pattern_sensor.h"
#include "sensor_input.h"
#include "sensor_report.h"
#include "sensor_scan_plot.h"
#include "sensor_solve/sensor_solve.h"
#include "standard_output.h"
#include "study/linearity.h"
#include "study/run_setting.h"
#include "study/scan_rows_file.h"
#include "study/scan_workers.h"
#include "study/worker_pool.h"
#include "study_picture_loader.h"
#include "worker_messages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

namespace {

using Json = nlohmann::ordered_json;
using quorvane::ShownNumber;
using quorvane::sensor::Role;
using quorvane::sensor::Sensor;
using quorvane::sensor::SensorFigures;

// What the header says of the scan; the rows file's identity.
struct SensorScanHeader {
    std::string file;
    Json setting; // the single run's record
    SensorScanRequest request;
    std::size_t positions = 0;
    std::vector<std::string> senseNames;
    std::vector<PointMm> centroids; // of the sense electrodes
    Shard shard;
};

Json PointJson(const PointMm& p)
{
    return Json::array({ p.x, p.y });
}

Json HeaderJson(const SensorScanHeader& header)
{
    const AreaMm& area = header.request.area;
    Json sense = Json::array();
    for (std::size_t k = 0; k < header.senseNames.size(); ++k)
        sense.push_back({ { "name", header.senseNames[k] },
            { "centroid_mm", PointJson(header.centroids[k]) } });
    return Json { { "format", SensorScanRowsFormat }, { "solver", std::string(SolverRevision) },
        { "sensor_scan",
            { { "file", header.file }, { "setting", header.setting },
                { "area",
                    { { "shape", area.shape == ScanShape::Line ? "line" : "rect" },
                        { "corners_mm", area.corners }, { "step_mm", header.request.stepMm } } },
                { "positions", header.positions }, { "sense", sense } } },
        { "shard", Json::array({ header.shard.k, header.shard.n }) } };
}

// What makes two headers the same scan: all but the file's name as spelt and
// the program's version.
Json ScanIdentity(Json header)
{
    Json& scan = header["sensor_scan"];
    scan.erase("file");
    scan["setting"].erase("file");
    scan["setting"].erase("version");
    return header;
}

// The figures without the solves' times.
Json RowFiguresJson(const SensorFigures& figures)
{
    Json json = SensorCapacitanceJson(figures, {}, {});
    json.erase("seconds");
    for (Json& level : json["levels"])
        level.erase("seconds");
    return json;
}

// How strongly each sense electrode feels the finger: its |ΔCp|, or where
// the figures have none (a .pat's) its pairs' |ΔCm| together.
std::vector<double> SenseWeights(const SensorFigures& figures)
{
    std::vector<double> weights;
    for (const auto& electrode : figures.electrodes) {
        if (electrode.role != Role::Sense)
            continue;
        double weight = 0.0;
        if (electrode.deltaCp)
            weight = std::fabs(*electrode.deltaCp);
        else
            for (const auto& pair : figures.pairs)
                if (pair.sense == electrode.name && pair.delta)
                    weight += std::fabs(*pair.delta);
        weights.push_back(weight);
    }
    return weights;
}

// A line study's row's error, mm, where its sense electrodes reported a
// place.
std::optional<double> LineError(const std::string& row)
{
    const Json json = Json::parse(row, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const Json error = json.value("line", Json::object()).value("error_mm", Json());
    return error.is_number() ? std::optional(error.get<double>()) : std::nullopt;
}

// The rows file's content for ScanRowsFile: an earlier file resumes when it
// holds this scan and shard, written by a build of the same format and
// solver.
class SensorScanRowsContent : public RowsFileContent {
public:
    explicit SensorScanRowsContent(const SensorScanHeader& header)
        : header_(header)
        , json_(HeaderJson(header))
        , line_(JsonLine(json_) + "\n")
    { }
    std::string HeaderLine() const override { return line_; }
    Earlier ReadEarlier(std::istream& in, const std::string& path) override;
    std::vector<std::string_view> LineStarts() const override
    {
        return { "{\"index\": ", "{\"linearity\": " };
    }

    std::set<std::size_t> kept; // the earlier file's complete rows
    std::vector<Json> keptRows; // and the rows themselves, for the picture
    std::vector<double> keptErrors; // a line study's, of those rows that report a place

private:
    const SensorScanHeader& header_;
    Json json_;
    std::string line_;
};

RowsFileContent::Earlier SensorScanRowsContent::ReadEarlier(
    std::istream& in, const std::string& path)
{
    using Kind = ScanRowsFileProblem::Kind;
    EarlierRows earlier;
    bool headerRead = false;
    std::string line;
    std::size_t offset = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t start = offset;
        offset += line.size() + (in.eof() ? 0 : 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (in.eof()) {
            // Cut off before its '\n': a run killed while writing it.
            earlier.cutOffLine = number;
            earlier.cutOffStart = start;
            break;
        }
        const Json json = Json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return ScanRowsError { number, "not a JSON object" };
        if (headerRead && json.contains("linearity"))
            continue; // the summary of a complete line study, written again
        if (!headerRead) {
            if (!json.contains("sensor_scan"))
                return ScanRowsError { number, "not a sensor scan's header" };
            for (const char* key : { "format", "solver" })
                if (json.value(key, Json()) != json_[key])
                    return ScanRowsFileProblem { Kind::AnotherBuild,
                        path + ": "
                            + AnotherBuildMessage(
                                BuildDifference { key, json_[key].dump(),
                                    json.contains(key) ? json[key].dump() : "none" },
                                "the file", "this build") };
            if (ScanIdentity(json) != ScanIdentity(json_))
                return ScanRowsFileProblem { Kind::AnotherScan,
                    path + ": holds the rows of another scan or shard" };
            headerRead = true;
        } else {
            const Json index = json.value("index", Json());
            if (!index.is_number_unsigned() || index.get<std::size_t>() >= header_.positions
                || !header_.shard.Holds(index.get<int>()))
                return ScanRowsError { number, "not a row of this scan's shard" };
            if (!kept.insert(index.get<std::size_t>()).second)
                return ScanRowsError { number, "position " + index.dump() + " a second time" };
            keptRows.push_back(json);
            if (const auto error = LineError(line))
                keptErrors.push_back(*error);
        }
        earlier.rowsEnd = offset;
    }
    if (in.bad())
        return ScanRowsError { 1, "cannot be read" };
    if (!headerRead)
        return ScanRowsError { 1, "no sensor scan header", true };
    return earlier;
}

// The rows of a scan's positions, in this process or a worker: the same
// bytes wherever they are made.
struct PositionSolver {
    const Sensor& sensor;
    const SensorScanHeader& header;
    const std::vector<PointMm>& points;
    int refinement = 1;

    // The sensor with the finger at position k, which the plan has checked.
    Sensor At(int k) const
    {
        return std::get<Sensor>(SensorWithFingerAt(sensor, points[static_cast<std::size_t>(k)]));
    }

    quorvane::Result<std::string> RowLine(std::size_t k) const
    {
        const Sensor moved = At(static_cast<int>(k));
        quorvane::sensor::SensorSolveRequest solve;
        solve.refinement = refinement;
        quorvane::Result<SensorFigures> figures = quorvane::Problem { "" };
        try {
            figures = SolveSensor(moved, solve);
        } catch (const std::exception& error) {
            figures = quorvane::Problem { FailureText(error) };
        }
        if (!figures)
            return quorvane::Problem { "field solve failed: " + figures.Error().message };
        Json row { { "index", k }, { "at_mm", PointJson(points[k]) },
            { "capacitance", RowFiguresJson(*figures) } };
        if (header.request.area.shape == ScanShape::Line) {
            const auto& c = header.request.area.corners;
            const LineReading reading = ReadAlongLine({ c[0], c[1] }, { c[2], c[3] }, points[k],
                header.centroids, SenseWeights(*figures));
            row["line"] = { { "along_mm", reading.alongMm },
                { "reported_mm", reading.reportedMm ? Json(*reading.reportedMm) : Json() },
                { "error_mm",
                    reading.reportedMm ? Json(*reading.reportedMm - reading.alongMm) : Json() } };
        }
        return JsonLine(row) + "\n";
    }
};

// The last line of a whole line study: its errors summed up, in the order of
// its positions.
std::optional<std::string> SummaryLine(const std::vector<double>& errors)
{
    const auto summary = SummariseErrors(errors);
    if (!summary)
        return std::nullopt;
    return JsonLine({ { "linearity",
               { { "max_error_mm", summary->maxError }, { "rms_error_mm", summary->rmsError } } } })
        + "\n";
}

// A rows file of a sensor scan as map reads it: its header and its rows by
// index, each line as written.
struct SensorScanShard {
    Json header;
    std::map<std::size_t, std::string> rows;
};

std::optional<Json> FirstLineJson(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// The message names the file and the line.
std::variant<SensorScanShard, std::string> ReadSensorScanShard(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return path + ": cannot be read";
    SensorScanShard shard;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (in.eof()) {
            std::fprintf(
                stderr, "quorvane-calc: %s:%d: line cut off, left out\n", path.c_str(), number);
            break;
        }
        const Json json = Json::parse(line, nullptr, false);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (json.is_discarded() || !json.is_object())
            return where + "not a JSON object";
        if (number == 1) {
            if (!json.contains("sensor_scan"))
                return where + "not a sensor scan's header";
            shard.header = json;
            continue;
        }
        if (json.contains("linearity"))
            continue;
        const Json index = json.value("index", Json());
        if (!index.is_number_unsigned())
            return where + "not a row of a sensor scan";
        shard.rows.emplace(index.get<std::size_t>(), line + "\n");
    }
    if (shard.header.is_null())
        return path + ": holds no sensor scan header";
    return shard;
}

// What the shards of one scan share: all but the shard and what ScanIdentity
// leaves out.
Json OfTheWholeScan(Json header)
{
    header = ScanIdentity(std::move(header));
    header.erase("shard");
    return header;
}

// Written as a scan writes its rows file, never resumed.
class MergedRowsContent : public RowsFileContent {
public:
    explicit MergedRowsContent(std::string line)
        : line_(std::move(line))
    { }
    std::string HeaderLine() const override { return line_; }
    Earlier ReadEarlier(std::istream&, const std::string& path) override
    {
        return ScanRowsFileProblem { ScanRowsFileProblem::Kind::NotRows, path + ": not resumed" };
    }
    std::vector<std::string_view> LineStarts() const override { return { "{\"index\": " }; }

private:
    std::string line_;
};

// Where the rows go: the --out file, or standard output.
bool WriteRow(ScanRowsFile* file, const std::string& line)
{
    return file ? file->Write(line) : WriteStandardOutput(line);
}

} // namespace

LineReading ReadAlongLine(const PointMm& from, const PointMm& to, const PointMm& at,
    const std::vector<PointMm>& centroids, const std::vector<double>& weights)
{
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
    const auto along = [&](const PointMm& p) { return (p.x - from.x) * ux + (p.y - from.y) * uy; };
    LineReading reading { along(at), std::nullopt };
    double sum = 0.0, weighted = 0.0;
    for (std::size_t k = 0; k < centroids.size() && k < weights.size(); ++k) {
        sum += weights[k];
        weighted += weights[k] * along(centroids[k]);
    }
    if (sum > 0.0)
        reading.reportedMm = weighted / sum;
    return reading;
}

std::variant<Sensor, std::string> SensorWithFingerAt(const Sensor& sensor, const PointMm& at)
{
    Sensor moved = sensor;
    moved.finger->at = { at.x, at.y };
    Sensor copper = sensor;
    copper.finger.reset();
    if (copper.layout) {
        auto drawn = quorvane::sensor::WithLayoutElectrodes(copper);
        if (!drawn)
            return drawn.Error().message;
        copper = *std::move(drawn);
    }
    const auto box = quorvane::sensor::SensorBounds(copper).Grown(sensor.marginMm);
    const double r = 0.5 * sensor.finger->diameterMm;
    if (at.x - r < box.lo.x || at.x + r > box.hi.x || at.y - r < box.lo.y || at.y + r > box.hi.y)
        return "the finger " + ShownNumber(sensor.finger->diameterMm) + " mm across at ("
            + ShownNumber(at.x) + ", " + ShownNumber(at.y) + ") mm reaches beyond the box, x "
            + ShownNumber(box.lo.x) + " to " + ShownNumber(box.hi.x) + " mm and y "
            + ShownNumber(box.lo.y) + " to " + ShownNumber(box.hi.y)
            + " mm (the copper grown by margin_mm): keep the area within it";
    return moved;
}

namespace {

// Every position of the shard is checked before anything is solved: the
// first whose finger reaches beyond the box, said.
std::optional<std::string> PositionBeyondTheBox(
    const Sensor& sensor, const std::vector<PointMm>& points, const Shard& shard)
{
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!shard.Holds(static_cast<int>(k)))
            continue;
        auto moved = SensorWithFingerAt(sensor, points[k]);
        if (const auto* problem = std::get_if<std::string>(&moved))
            return "position " + std::to_string(k) + ": " + *problem;
    }
    return std::nullopt;
}

// The scan's header with the sense electrodes' names and centroids, or the
// exit status when the layout cannot be drawn or lacks the --pair.
std::variant<SensorScanHeader, int> ScanHeaderOf(
    const ScanCommand& command, const Sensor& sensor, std::size_t positions)
{
    const std::string& path = command.request.file;
    SensorScanHeader header;
    header.file = path;
    header.setting = SensorSettingJson(
        SensorSolveRecord(FileSetting(path), sensor, command.sensor->refinement));
    header.request = *command.sensor;
    header.positions = positions;
    header.shard = command.request.shard;
    auto drawn = quorvane::sensor::WithLayoutElectrodes(sensor);
    if (!drawn)
        return Fail(ExitUsage, path + ": " + drawn.Error().message);
    if (command.pair) {
        const auto has = [&](const std::string& name, Role role) {
            return std::any_of(drawn->electrodes.begin(), drawn->electrodes.end(),
                [&](const auto& e) { return e.name == name && e.role == role; });
        };
        if (!has(command.pair->drive, Role::Drive) || !has(command.pair->sense, Role::Sense))
            return UsageFailure("--pair " + command.pair->drive + ":" + command.pair->sense + ": "
                    + path + " has no such drive electrode and sense electrode",
                "scan");
    }
    for (const auto& electrode : drawn->electrodes)
        if (electrode.role == Role::Sense) {
            const auto c = CopperCentroid(quorvane::sensor::ElectrodeArea(electrode));
            header.senseNames.push_back(electrode.name);
            header.centroids.push_back({ c.x, c.y });
        }
    return header;
}

// The --out file opened and started (it holds the rows kept from an earlier
// run), or none with the header on standard output; the exit status when
// neither can be.
std::variant<std::unique_ptr<ScanRowsFile>, int> StartRows(
    const ScanCommand& command, SensorScanRowsContent& content)
{
    if (!command.out) {
        if (!WriteStandardOutput(content.HeaderLine()))
            return ExitFailed;
        return std::unique_ptr<ScanRowsFile>();
    }
    auto opened = ScanRowsFile::Open(*command.out, content, command.resume);
    if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
        return RowsFileFailure(*problem);
    auto file = std::get<std::unique_ptr<ScanRowsFile>>(std::move(opened));
    if (const auto problem = file->Start(content))
        return RowsFileFailure(*problem);
    return file;
}

// The positions of the shard the rows file does not hold yet.
std::vector<int> PendingPositions(
    std::size_t positions, const Shard& shard, const SensorScanRowsContent& content)
{
    std::vector<int> pending;
    for (std::size_t k = 0; k < positions; ++k)
        if (shard.Holds(static_cast<int>(k)) && !content.kept.contains(k))
            pending.push_back(static_cast<int>(k));
    return pending;
}

// The worker processes for the pending positions, none when they are solved
// in this one; forked before this process starts a solver.
void StartPositionWorkers(std::optional<WorkerPool>& workers, int jobs,
    const PositionSolver& solver, const std::vector<int>& pending)
{
    const SolvingProcesses processes = SolvingProcessesFor(static_cast<int>(pending.size()), jobs,
        pending.empty() ? 0.0 : SensorSolveBytes(solver.At(pending.front()), solver.refinement));
    SayWorkersInMemory(jobs, processes);
    if (processes.count <= 1)
        return;
    try {
        workers.emplace(processes.count, [&solver](const std::string& task) {
            auto row = solver.RowLine(static_cast<std::size_t>(std::stoul(task)));
            if (!row)
                throw std::runtime_error(row.Error().message);
            return *row;
        });
        SayWorkersStarted(workers->Size(), processes.count);
    } catch (const std::system_error& error) {
        SayNoWorkers(error, "positions");
    }
}

// The pending positions' rows handed to inOrder as they are solved, by the
// workers or here; the exit status of a failed solve.
std::optional<int> SolvePositions(std::optional<WorkerPool>& workers, const PositionSolver& solver,
    const std::vector<int>& pending, const std::string& path, ProgressLine& progress,
    InIndexOrder<std::string>& inOrder, std::atomic<bool>& failed)
{
    const auto finished = [&](std::size_t k, const std::string& row) {
        progress.Step();
        inOrder.Add(pending[k], row);
    };
    if (!workers) {
        for (std::size_t k = 0; k < pending.size() && !failed; ++k) {
            auto row = solver.RowLine(static_cast<std::size_t>(pending[k]));
            if (!row)
                return Fail(ExitFailed,
                    path + ": position " + std::to_string(pending[k]) + ": " + row.Error().message);
            finished(k, *row);
        }
        return std::nullopt;
    }
    try {
        workers->WatchStalls(StallTime(), [&](const std::vector<WorkerStall>& stalls) {
            std::vector<std::string> said;
            for (const WorkerStall& stall : stalls)
                said.push_back("the worker process " + std::to_string(stall.pid)
                    + " has made no progress for " + DurationText(StallTime())
                    + (stall.stopped ? " (stopped)" : ""));
            progress.SayStalls(said);
        });
        workers->Run(
            pending.size(), [&](std::size_t k) { return std::to_string(pending[k]); }, finished,
            &failed);
    } catch (const WorkerFailure& failure) {
        return Fail(ExitFailed,
            path + ": "
                + (failure.Task() ? "position " + std::to_string(pending[*failure.Task()]) + ": "
                                  : std::string())
                + failure.what());
    }
    return std::nullopt;
}

// After the rows: the linearity summary when asked for (a whole line
// scanned), and the rows file put in place; the exit status when a row or
// the file could not be written.
std::optional<int> FinishRows(
    ScanRowsFile* file, bool failed, bool summarised, const std::vector<double>& errors)
{
    const auto failure = [&] { return file ? Fail(ExitFailed, file->Error()) : ExitFailed; };
    if (failed)
        return failure();
    if (summarised)
        if (const auto linearity = SummaryLine(errors))
            if (!WriteRow(file, *linearity))
                return failure();
    if (file && !file->Finish())
        return Fail(ExitFailed, file->Error());
    return std::nullopt;
}

// The map of a sensor scan's rows, in the order of their positions, to png.
int WriteSensorScanPicture(const Json& header, std::vector<Json> rows,
    const std::optional<PairChoice>& pair, const std::string& png)
{
    std::sort(rows.begin(), rows.end(),
        [](const Json& a, const Json& b) { return a["index"] < b["index"]; });
    auto plot = SensorScanPlot(header, rows, pair);
    if (const auto* problem = std::get_if<std::string>(&plot))
        return Fail(ExitUsage, png + ": " + *problem);
    std::string error;
    if (!WriteSweepPlotThroughModule(std::get<SweepPlot>(plot), png, error))
        return Fail(ExitFailed, png + ": " + error);
    return ExitOk;
}

} // namespace

int RunSensorScan(const ScanCommand& command)
{
    const std::string& path = command.request.file;
    const SensorScanRequest& request = *command.sensor;
    auto read = ReadSensorInput(path);
    if (!read)
        return Fail(ExitUsage, read.Error().message);
    const Sensor& sensor = *read;
    if (!sensor.finger)
        return Fail(ExitUsage,
            path + ": has no [finger] to scan with; write its diameter_mm, model and hover_mm");
    const auto points = std::get<std::vector<PointMm>>(PointsOfArea(request.area, request.stepMm));
    if (const auto beyond = PositionBeyondTheBox(sensor, points, command.request.shard))
        return Fail(ExitUsage, path + ": " + *beyond);
    auto headed = ScanHeaderOf(command, sensor, points.size());
    if (const int* status = std::get_if<int>(&headed))
        return *status;
    const SensorScanHeader& header = std::get<SensorScanHeader>(headed);

    SensorScanRowsContent content(header);
    auto started = StartRows(command, content);
    if (const int* status = std::get_if<int>(&started))
        return *status;
    const std::unique_ptr<ScanRowsFile> file
        = std::get<std::unique_ptr<ScanRowsFile>>(std::move(started));
    const std::vector<int> pending = PendingPositions(points.size(), header.shard, content);
    const PositionSolver solver { sensor, header, points, request.refinement };
    std::optional<WorkerPool> workers;
    StartPositionWorkers(workers, command.jobs, solver, pending);

    // Rows go out in the order of their positions, whoever solved them; a
    // row that cannot be written stops the scan.
    std::vector<double> errors = content.keptErrors;
    std::vector<Json> drawn = content.keptRows; // for --png
    std::atomic<bool> failed = false;
    {
        ProgressLine progress(
            content.kept.size() + pending.size(), content.kept.size(), "positions");
        InIndexOrder<std::string> inOrder(pending, [&](const std::string& row) {
            if (failed || !WriteRow(file.get(), row)) {
                failed = true;
                return;
            }
            if (const auto error = LineError(row))
                errors.push_back(*error);
            if (command.png)
                drawn.push_back(Json::parse(row));
        });
        if (const auto status
            = SolvePositions(workers, solver, pending, path, progress, inOrder, failed))
            return *status;
    }
    if (const auto status = FinishRows(file.get(), failed,
            request.area.shape == ScanShape::Line && header.shard.n == 1, errors))
        return *status;
    if (!command.png)
        return ExitOk;
    return WriteSensorScanPicture(
        Json::parse(content.HeaderLine()), std::move(drawn), command.pair, *command.png);
}

bool IsSensorScanRowsFile(const std::string& path)
{
    const auto header = FirstLineJson(path);
    return header && header->contains("sensor_scan");
}

namespace {

// The shards' rows as one scan's, each position's first row kept.
struct MergedSensorRows {
    Json whole; // the first shard's header
    std::map<std::size_t, std::string> rows;
    std::size_t duplicates = 0;
};

// The merged rows, or the exit status of a file that cannot be read or holds
// another scan's rows.
std::variant<MergedSensorRows, int> ReadSensorShards(const std::vector<std::string>& rowsFiles)
{
    std::optional<Json> whole;
    MergedSensorRows merged;
    for (const std::string& path : rowsFiles) {
        auto read = ReadSensorScanShard(path);
        if (const auto* problem = std::get_if<std::string>(&read))
            return Fail(ExitUsage, *problem);
        SensorScanShard& shard = std::get<SensorScanShard>(read);
        if (!whole)
            whole = shard.header;
        else if (OfTheWholeScan(shard.header) != OfTheWholeScan(*whole))
            return Fail(ExitUsage,
                path + ": holds the rows of another scan or build than " + rowsFiles.front());
        for (auto& [index, line] : shard.rows)
            merged.duplicates += merged.rows.emplace(index, std::move(line)).second ? 0 : 1;
    }
    merged.whole = std::move(*whole);
    return merged;
}

// Says on standard output how many positions the rows cover, with their
// errors along a line, and on standard error which are missing or how many
// given twice; the number missing.
std::size_t SayCoverage(
    const MergedSensorRows& merged, std::size_t positions, const std::vector<double>& errors)
{
    const Json& scan = merged.whole["sensor_scan"];
    std::string missingList;
    std::size_t missing = 0;
    for (std::size_t k = 0; k < positions; ++k)
        if (!merged.rows.contains(k) && ++missing <= 10)
            missingList += (missingList.empty() ? "" : " ") + std::to_string(k);
    std::string said = scan.value("file", std::string()) + ": " + std::to_string(merged.rows.size())
        + " of " + std::to_string(positions) + " positions";
    if (const auto summary = SummariseErrors(errors)) {
        char text[96];
        std::snprintf(text, sizeof text, ", max error %.3f mm, RMS error %.3f mm",
            summary->maxError, summary->rmsError);
        said += text;
    }
    WriteStandardOutput(said + "\n");
    if (missing > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions missing: %s%s\n", missing,
            missingList.c_str(), missing > 10 ? " ..." : "");
    if (merged.duplicates > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions given more than once (first kept)\n",
            merged.duplicates);
    return missing;
}

// The merged rows as the rows file of the whole scan, its header the first
// shard's as one run of every position writes it; the exit status.
int WriteMergedSensorRows(
    const std::string& path, const MergedSensorRows& merged, const std::vector<double>& errors)
{
    Json whole = merged.whole;
    whole["shard"] = Json::array({ 0, 1 });
    MergedRowsContent content(JsonLine(whole) + "\n");
    auto opened = ScanRowsFile::Open(path, content, false);
    if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
        return RowsFileFailure(*problem);
    ScanRowsFile& file = *std::get<std::unique_ptr<ScanRowsFile>>(opened);
    if (const auto problem = file.Start(content))
        return Fail(ExitFailed, problem->message);
    bool written = true;
    for (auto row = merged.rows.begin(); written && row != merged.rows.end(); ++row)
        written = file.Write(row->second);
    if (const auto linearity = SummaryLine(errors); written && linearity)
        written = file.Write(*linearity);
    if (!written || !file.Finish())
        return Fail(ExitFailed, file.Error());
    return ExitOk;
}

} // namespace

int MapSensorScanRows(const MapCommand& command)
{
    auto read = ReadSensorShards(command.rowsFiles);
    if (const int* status = std::get_if<int>(&read))
        return *status;
    MergedSensorRows& merged = std::get<MergedSensorRows>(read);
    const std::size_t positions = merged.whole["sensor_scan"].value("positions", std::size_t { 0 });
    std::erase_if(merged.rows, [&](const auto& row) { return row.first >= positions; });
    std::vector<Json> drawn;
    std::vector<double> errors;
    for (const auto& [index, line] : merged.rows) {
        drawn.push_back(Json::parse(line));
        if (const auto error = LineError(line))
            errors.push_back(*error);
    }
    const std::size_t missing = SayCoverage(merged, positions, errors);
    if (command.out) {
        if (missing > 0)
            return Fail(ExitFailed, *command.out + ": not written, positions are missing");
        if (const int written = WriteMergedSensorRows(*command.out, merged, errors);
            written != ExitOk)
            return written;
    }
    if (command.png)
        if (const int pictured
            = WriteSensorScanPicture(merged.whole, std::move(drawn), command.pair, *command.png);
            pictured != ExitOk)
            return pictured;
    return missing > 0 ? ExitIncomplete : ExitOk;
}
