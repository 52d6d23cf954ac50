// quorvane-calc: runs the calculation of "Start Cal" on pattern files without
// the window and prints the figures the window's labels would show.

#include "calc/calculation_run.h"
#include "canvas/canvas_png.h"
#include "capacitance_report.h"
#include "cli_options.h"
#include "headless_host.h"
#include "json_line.h"
#include "pattern/pattern_file.h"
#include "physics/launcher_rank.h"
#include "quorvane_version.h"
#include "report_output.h"
#include "scan_command.h"
#include "scan_options.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitUnreadableFile = 1;
constexpr int ExitUsage = 2;

// Why a pattern file cannot be read, for the message.
std::string UnreadableReason(const std::string& path)
{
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
    return { options.capacitance.stackUp, options.capacitance.matrix, {} };
}

// Runs one file; false when it could not be read or its picture not written.
bool RunFile(const std::string& path, const CliOptions& options)
{
    PatternGridData grid;
    if (!LoadPatternFile(path, grid, PatternReader::Sources::StreamsToo)) {
        std::fprintf(
            stderr, "quorvane-calc: %s: %s\n", path.c_str(), UnreadableReason(path).c_str());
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

    std::optional<CapacitanceFigures> capacitance;
    if (options.capacitance.enabled) {
        try {
            capacitance = SolveCapacitance(grid, FieldSolveRequest(options));
        } catch (const std::exception& error) {
            std::fprintf(
                stderr, "quorvane-calc: %s: field solve failed: %s\n", path.c_str(), error.what());
            return false;
        }
    }

    std::string out;
    if (options.json) {
        nlohmann::ordered_json json = JsonReportObject(path, report, elapsed.count());
        if (options.capacitance.enabled)
            json["capacitance"] = CapacitanceJson(capacitance);
        out = JsonLine(json) + "\n";
    } else {
        out = TextReport(path, report);
        if (options.capacitance.enabled)
            out += CapacitanceText(capacitance, options.capacitance.mesh);
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);

    if (options.png) {
        std::string error;
        if (!WritePng(host.DrawingCanvas(), *options.png, error)) {
            std::fprintf(stderr, "quorvane-calc: %s: %s\n", options.png->c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The study commands come first; a pattern file named like one is
    // passed as ./scan.
    if (!args.empty() && (args[0] == "scan" || args[0] == "map")) {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        return args[0] == "scan" ? RunScanCommand(rest) : RunMapCommand(rest);
    }
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::fputs(UsageText, stdout);
        std::fputs(CapacitanceUsageText, stdout);
        std::fputs(StudiesUsageText, stdout);
        return ExitOk;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        std::puts("quorvane-calc " QUORVANE_VERSION);
        return ExitOk;
    }
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "quorvane-calc: %s\n(quorvane-calc --help lists the options)\n",
            usage->message.c_str());
        return ExitUsage;
    }

    const auto& options = std::get<CliOptions>(parsed);
    int status = ExitOk;
    for (const auto& file : options.files)
        if (!RunFile(file, options))
            status = ExitUnreadableFile;
    return status;
}
