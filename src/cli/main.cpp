// quorvane-calc: runs the calculation of "Start Cal" on pattern files without
// the window and prints the figures the window's labels would show.

#include "calc/calculation_run.h"
#include "capacitance_report.h"
#include "cli_options.h"
#include "exit_status.h"
#include "export_command.h"
#include "headless_host.h"
#include "import_command.h"
#include "output/json_line.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "physics/launcher_rank.h"
#include "png_writer_loader.h"
#include "quorvane_version.h"
#include "report_output.h"
#include "scan_command.h"
#include "scan_options.h"
#include "standard_output.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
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

CapacitanceRequest FieldSolveRequest(const CliOptions& options)
{
    const CapacitanceOptions& c = options.capacitance;
    return { c.stackUp, c.matrix, {}, c.fingerModel, c.fingerDisc };
}

// The field solve of one file; on failure (its memory or hypre's ran out,
// hypre reported an error) the reason, and the other files still run.
std::variant<std::optional<CapacitanceFigures>, std::string> Solve(
    const PatternGridData& grid, const CliOptions& options)
{
    try {
        return SolveCapacitance(grid, FieldSolveRequest(options));
    } catch (const std::bad_alloc&) {
        return std::string("out of memory");
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// Runs one file; false when it could not be read, solved or its output not
// written.
bool RunFile(const std::string& path, const CliOptions& options)
{
    PatternGridData grid;
    if (!LoadPatternFile(path, grid, PatternReader::Sources::StreamsToo)) {
        Fail(ExitFailed,
            path.empty() ? UnreadableReason(path) : path + ": " + UnreadableReason(path));
        return false;
    }
    // Under mpirun every rank takes its part in the field solves; the first
    // alone calculates the rest, reports and writes.
    if (LauncherRank().value_or(0) != 0) {
        if (options.capacitance.enabled) {
            try {
                SolveCapacitance(grid, FieldSolveRequest(options));
            } catch (const std::exception&) {
                return false; // the first rank says why
            }
        }
        return true;
    }

    HeadlessHost host(
        grid, options.densityIndex, path, StderrIsTerminal(), options.png.has_value());
    const auto start = std::chrono::steady_clock::now();
    const RunReport report
        = RunCalculation(host, WithSmallPassesInline({ options.kernel, options.threads }));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.ClearBar();

    std::variant<std::optional<CapacitanceFigures>, std::string> capacitance;
    if (options.capacitance.enabled) {
        capacitance = Solve(grid, options);
        if (const auto* failure = std::get_if<std::string>(&capacitance))
            Fail(ExitFailed, path + ": field solve failed: " + *failure);
    }
    const auto* solved = std::get_if<std::optional<CapacitanceFigures>>(&capacitance);

    std::string out;
    if (options.json) {
        nlohmann::ordered_json json = JsonReportObject(path, report, elapsed.count());
        if (options.capacitance.enabled)
            json["capacitance"] = solved
                ? CapacitanceJson(*solved)
                : nlohmann::ordered_json { { "not_solved", std::get<std::string>(capacitance) } };
        out = JsonLine(json) + "\n";
    } else {
        out = TextReport(path, report);
        if (options.capacitance.enabled)
            out += solved
                ? CapacitanceText(*solved, options.capacitance.mesh)
                : "  capacitance     not solved: " + std::get<std::string>(capacitance) + "\n";
    }
    bool done = WriteStandardOutput(out) && solved != nullptr;

    if (options.png) {
        std::string error;
        if (!WritePngThroughModule(host.DrawingCanvas(), *options.png, error)) {
            Fail(ExitFailed, *options.png + ": " + error);
            done = false;
        }
    }
    return done;
}

int RunCalculation(const CliOptions& options)
{
    if (options.png)
        for (const auto& file : options.files)
            if (IsSameFile(*options.png, file))
                return UsageFailure(
                    *options.png + ": is the input " + file + "; write the picture elsewhere", "");
    int status = ExitOk;
    for (const auto& file : options.files)
        if (!RunFile(file, options))
            status = ExitFailed;
    return status;
}

int Run(const std::vector<std::string>& args)
{
    // The study commands come first; a pattern file named like one is
    // passed as ./scan.
    if (!args.empty()
        && (args[0] == "scan" || args[0] == "map" || args[0] == "import" || args[0] == "export")) {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "import")
            return RunImportCommand(rest);
        if (args[0] == "export")
            return RunExportCommand(rest);
        return args[0] == "scan" ? RunScanCommand(rest) : RunMapCommand(rest);
    }
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (std::holds_alternative<HelpRequest>(parsed))
        return WriteStandardOutput(std::string(UsageText) + CapacitanceUsageText + StudiesUsageText)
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
    return CloseStandardOutput(Run({ argv + 1, argv + argc }));
}
