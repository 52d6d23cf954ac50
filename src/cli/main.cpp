// quorvane-calc: runs the calculation of "Start Cal" on pattern files without
// the window and prints the figures the window's labels would show.

#include "base/failure_text.h"
#include "base/shown_number.h"
#include "calc/calculation_run.h"
#include "capacitance_report.h"
#include "cli_options.h"
#include "decision_report.h"
#include "exit_status.h"
#include "export_command.h"
#include "field_section/field_sections.h"
#include "headless_host.h"
#include "import_command.h"
#include "output/json_line.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "physics/capacitance_summary.h"
#include "physics/case_table.h"
#include "physics/launcher_rank.h"
#include "physics/mpi_environment.h"
#include "physics/shared_solves.h"
#include "png_writer_loader.h"
#include "quorvane_version.h"
#include "report_output.h"
#include "scan_command.h"
#include "scan_options.h"
#include "sensor_run.h"
#include "solve_ranks.h"
#include "spice_output.h"
#include "standard_output.h"
#include "study/run_setting.h"
#include "study_picture_loader.h"
#include "sweep_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Why a pattern file cannot be read, for the message.
std::string UnreadableReason(const std::string& path)
{
    if (path.empty())
        return "a pattern file's name is empty";
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "is a directory";
    return "cannot be read";
}

std::string UnreadableText(const std::string& path)
{
    return path.empty() ? UnreadableReason(path) : path + ": " + UnreadableReason(path);
}

// Whether two outputs would be one file: one already (another spelling, a
// link), or the same path once written.
bool SameOutput(const std::string& a, const std::string& b)
{
    if (IsSameFile(a, b))
        return true;
    std::error_code aFailed, bFailed;
    const auto aPath = std::filesystem::weakly_canonical(a, aFailed);
    const auto bPath = std::filesystem::weakly_canonical(b, bFailed);
    return !aFailed && !bFailed && aPath == bPath;
}

CapacitanceRequest RunRequest(const CliOptions& options)
{
    const CapacitanceOptions& c = options.capacitance;
    return { .setting = c.setting,
        .maxwellMatrix = c.matrix || options.spice.has_value(),
        .keepField = options.fieldPicture.Wanted() };
}

// The field solve of one file; on failure (its memory or hypre's ran out,
// hypre reported an error) the reason, and the other files still run.
std::variant<std::optional<CapacitanceFigures>, std::string> Solve(
    const PatternGridData& grid, const CliOptions& options)
{
    try {
        return SolveCapacitance(grid, RunRequest(options));
    } catch (const std::exception& error) {
        return FailureText(error);
    }
}

// The field picture's files of one solved file; false when one could not be
// written, or when there is no field to draw (no Cin or no Cdrv).
bool WriteFieldPictures(const std::string& path, const PatternGridData& grid,
    const CliOptions& options, const std::optional<CapacitanceFigures>& figures)
{
    const FieldPictureOptions& picture = options.fieldPicture;
    const FieldSolveSetting& setting = options.capacitance.setting;
    bool done = true;
    for (const auto& file : { picture.png, picture.svg }) {
        if (!file)
            continue;
        if (!figures || !figures->field) {
            Fail(ExitFailed, *file + ": no field to draw: " + path + " has no Cin or no Cdrv");
            done = false;
            continue;
        }
        const FieldSections sections = MakeFieldSections(*figures->field,
            picture.line.value_or(DefaultSectionLine(grid, setting)), setting, path);
        std::string error;
        if (!WriteFieldSectionThroughModule(sections, {}, *file, error)) {
            Fail(ExitFailed, *file + ": " + error);
            done = false;
        }
    }
    return done;
}

// What the netlist of a layout records of the setting it was solved with.
std::vector<std::string> LayoutNetlistComments(const CapacitanceFigures& figures)
{
    const StackUp& s = figures.setting.stackUp;
    const auto layer = [](const DielectricLayer& l) {
        return quorvane::ShownNumber(l.thicknessMm) + " mm er "
            + quorvane::ShownNumber(l.relativePermittivity);
    };
    return { "Stack-up: pitch " + quorvane::ShownNumber(s.pitchMm) + " mm, cover " + layer(s.cover)
            + ", substrate " + layer(s.substrate) + "; box margin "
            + quorvane::ShownNumber(s.marginMm) + " mm; mesh level " + std::to_string(s.refinement)
            + ".",
        "Finger: " + FingerText(figures) + "; its port is the matrix's last." };
}

// Runs one pattern file; ExitFailed when it could not be read, solved or
// its output not written, ExitUsage when the finger asked for has no place
// on it (nothing is run then).
int RunFile(
    const std::string& path, const CliOptions& options, CaseDecisions& decisions, bool pairColumns)
{
    PatternGridData grid;
    if (!LoadPatternFile(path, grid, PatternReader::Sources::StreamsToo))
        return Fail(ExitFailed, UnreadableText(path));
    if (options.capacitance.enabled)
        if (const auto unplaced = UnplacedFingerProblem(grid, options.capacitance.setting))
            return Fail(ExitUsage, path + ": " + *unplaced);

    HeadlessHost host(
        grid, options.densityIndex, path, StderrIsTerminal(), options.png.has_value());
    const auto start = std::chrono::steady_clock::now();
    RunReport report;
    try {
        report = RunCalculation(host, WithSmallPassesInline({ options.kernel, options.threads }));
    } catch (const std::exception& error) {
        // Out of memory for this layout (a memory limit): its failure, and
        // the next file runs.
        host.ClearBar();
        return Fail(ExitFailed, path + ": " + FailureText(error));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.ClearBar();

    std::variant<std::optional<CapacitanceFigures>, std::string> capacitance;
    if (options.capacitance.enabled) {
        capacitance = Solve(grid, options);
        if (const auto* failure = std::get_if<std::string>(&capacitance))
            Fail(ExitFailed, path + ": field solve failed: " + *failure);
    }
    const auto* solved = std::get_if<std::optional<CapacitanceFigures>>(&capacitance);
    DecidedCase decided;
    if (options.capacitance.enabled)
        decided = decisions.Add(pairColumns ? std::vector<std::string> { path, "Cdrv", "Cin" }
                                            : std::vector<std::string> { path },
            solved && *solved ? std::optional(PartsOfRun(**solved)) : std::nullopt);

    std::string out;
    if (options.json) {
        nlohmann::ordered_json json = JsonReportObject(path, report, elapsed.count());
        if (options.capacitance.enabled)
            json["setting"] = SettingJson(RunSetting(path, grid, options.capacitance.setting));
        if (options.capacitance.enabled)
            json["capacitance"] = solved
                ? CapacitanceJson(*solved)
                : nlohmann::ordered_json { { "not_solved", std::get<std::string>(capacitance) } };
        AddDecisionJson(json, decided, options.decision);
        out = JsonLine(json) + "\n";
    } else {
        out = TextReport(path, report);
        if (options.capacitance.enabled)
            out += solved
                ? CapacitanceText(*solved, options.capacitance.mesh)
                : "  capacitance     not solved: " + std::get<std::string>(capacitance) + "\n";
        out += DecisionText(decided, options.decision);
    }
    bool done = WriteStandardOutput(out) && solved != nullptr;

    if (options.spice && solved && *solved)
        if (const auto problem = WriteSpiceFile(
                *options.spice, path, *(*solved)->maxwell, LayoutNetlistComments(**solved))) {
            Fail(ExitFailed, *problem);
            done = false;
        }
    if (options.png) {
        std::string error;
        if (!WritePngThroughModule(host.DrawingCanvas(), *options.png, error)) {
            Fail(ExitFailed, *options.png + ": " + error);
            done = false;
        }
    }
    if (solved && options.fieldPicture.Wanted())
        done = WriteFieldPictures(path, grid, options, *solved) && done;
    return done ? ExitOk : ExitFailed;
}

int RunCalculation(const CliOptions& options)
{
    const std::vector<std::pair<const char*, std::optional<std::string>>> outputs {
        { "--png", options.png }, { "--csv", options.decision.csv }, { "--spice", options.spice },
        { "--field-png", options.fieldPicture.png }, { "--field-svg", options.fieldPicture.svg }
    };
    for (auto output = outputs.begin(); output != outputs.end(); ++output) {
        if (!output->second)
            continue;
        const std::string& name = *output->second;
        for (const auto& file : options.files)
            if (IsSameFile(name, file))
                return UsageFailure(
                    name + ": is the input " + file + "; write the output elsewhere", "");
        for (auto other = outputs.begin(); other != output; ++other)
            if (other->second && SameOutput(name, *other->second))
                return UsageFailure(*other->second + ": is given for " + other->first + " and "
                        + output->first + "; write each elsewhere",
                    "");
    }
    // Sensor files are read and checked before anything runs: a refused one
    // is a usage error, and nothing is written.
    const auto read = ReadSensorFiles(options);
    if (const auto* problem = std::get_if<std::string>(&read))
        return Fail(ExitUsage, *problem);
    const auto& sensors = std::get<std::map<std::string, quorvane::sensor::Sensor>>(read);
    // A sensor names each case by its pair; a layout's is Cdrv with Cin.
    CaseDecisions decisions(options.decision,
        sensors.empty() ? std::vector<std::string> { "file" }
                        : std::vector<std::string> { "file", "drive", "sense" });
    // Under a launcher the ranks share every file's field solves: the first
    // file that fails ends the run of every rank (shared_solves.h), since
    // the others cannot go on without this one.
    const bool shared = options.capacitance.enabled && LauncherRank();
    int status = ExitOk;
    try {
        for (const auto& file : options.files) {
            const auto sensor = sensors.find(file);
            const int ran = sensor != sensors.end()
                ? (RunSensorFile(file, sensor->second, options, decisions) ? ExitOk : ExitFailed)
                : RunFile(file, options, decisions, !sensors.empty());
            if (ran == ExitOk)
                continue;
            status = std::max(status, ran);
            if (shared) {
                DeclineSharedSolves("rank 0 stopped at " + file);
                return status;
            }
        }
        if (shared)
            if (const auto problem = FinishSharedSolves())
                return Fail(ExitFailed, *problem);
    } catch (const std::exception& error) {
        return Fail(ExitFailed, std::string("field solve: ") + error.what());
    }
    if (const auto problem = decisions.WriteCsv())
        return Fail(ExitFailed, *problem);
    // A file that could not be run says more than a verdict.
    return status != ExitOk ? status : DecisionStatus(decisions.Worst());
}

// A rank after the first under a launcher: takes its part in every file's
// field solves and writes nothing. The first file it cannot take its part in
// ends its run, and the other ranks are told, so that the first one says
// why and ends the job with a failure status; this one then ends with 0, so
// that the launcher does not stop the first before it has said it. Only
// where this rank cannot tell the others (MPI does not start) does it say
// why itself and end with a failure, on which the launcher ends the job.
int TakePartInSolves(const CliOptions& options, int rank)
{
    std::optional<std::string> failure;
    for (const auto& path : options.files) {
        if (IsSensorFile(path)) {
            auto sensor = ReadSensorInput(path);
            failure = sensor ? SolveSensorAsRank(*sensor, options) : sensor.Error().message;
            if (failure) {
                failure = path + ": " + *failure;
                break;
            }
            continue;
        }
        PatternGridData grid;
        if (!LoadPatternFile(path, grid, PatternReader::Sources::StreamsToo)) {
            failure = UnreadableText(path);
            break;
        }
        // Where the first rank refuses the finger, as it does.
        if (const auto unplaced = UnplacedFingerProblem(grid, options.capacitance.setting)) {
            failure = path + ": " + *unplaced;
            break;
        }
        const auto solved = Solve(grid, options);
        if (const auto* reason = std::get_if<std::string>(&solved)) {
            failure = path + ": " + *reason;
            break;
        }
    }
    try {
        if (failure)
            DeclineSharedSolves(*failure);
        else
            FinishSharedSolves();
        return ExitOk;
    } catch (const std::exception& error) {
        return Fail(ExitFailed,
            "rank " + std::to_string(rank) + ": "
                + failure.value_or(std::string("field solve: ") + error.what()));
    }
}

// A scan's positions (a sweep's cases) are solved side by side already, by
// its own worker processes (--jobs) and by shards; under a launcher every
// rank would run the whole study (README, "Beyond one machine").
std::string UnderLauncher(const std::string& command)
{
    const std::string items = command == "scan" ? "positions" : "cases";
    return command + " does not run under mpirun or srun, whose ranks would each run the whole "
        + command + ": it solves its " + items
        + " side by side itself. Use --jobs N on one machine, or slurm-scan "
          "(/usr/share/quorvane/slurm-scan) to spread its shards over a cluster.";
}

int Run(const std::vector<std::string>& args)
{
    // The study commands come first; a pattern file named like one is
    // passed as ./scan. Under a launcher the first rank alone runs what is
    // not a shared field solve, and says what is refused; the others end at
    // once, quietly, with 0 (a failure would make the launcher stop the
    // first before it has said why).
    const std::optional<int> rank = LauncherRank();
    const bool firstRank = rank.value_or(0) == 0;
    if (!args.empty()
        && (args[0] == "scan" || args[0] == "sweep" || args[0] == "map" || args[0] == "import"
            || args[0] == "export")) {
        if (!firstRank)
            return ExitOk;
        if (rank && (args[0] == "scan" || args[0] == "sweep"))
            return Fail(ExitUsage, UnderLauncher(args[0]));
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "sweep")
            return RunSweepCommand(rest);
        if (args[0] == "import")
            return RunImportCommand(rest);
        if (args[0] == "export")
            return RunExportCommand(rest);
        return args[0] == "scan" ? RunScanCommand(rest) : RunMapCommand(rest);
    }
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!firstRank) {
        const auto* options = std::get_if<CliOptions>(&parsed);
        return options && options->capacitance.enabled ? TakePartInSolves(*options, *rank) : ExitOk;
    }
    if (std::holds_alternative<HelpRequest>(parsed))
        return WriteStandardOutput(std::string(UsageText) + CapacitanceUsageText + DecisionUsageText
                   + FieldPictureUsageText + StudiesUsageText)
            ? ExitOk
            : ExitFailed;
    if (std::holds_alternative<VersionRequest>(parsed))
        return WriteStandardOutput("quorvane-calc " QUORVANE_VERSION "\n") ? ExitOk : ExitFailed;
    if (const auto* usage = std::get_if<UsageError>(&parsed))
        return UsageFailure(usage->message, "");
    return RunCalculation(std::get<CliOptions>(parsed));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Both before any thread starts: the calculation's workers read the
    // environment while setenv would change it.
    if (const int ranks = SolveRanksFor(args); ranks > 1)
        RunUnderMpirun(ranks, argv);
    PrepareMpiEnvironment();
    return CloseStandardOutput(Run(args));
}
