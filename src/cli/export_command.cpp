/*
 * Reads one sensor file or .pat layout and turns it into the files of each PCB format asked for.
 * The formats' files are gathered in memory first and written by one call at the end, so a format
 * that cannot be made stops the command before that call. Input that cannot be used ends with
 * ExitUsage, a failure to make or write the files with ExitFailed.
 */
#include "export_command.h"

#include "exit_status.h"
#include "interop/layout_files.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "pcb_files_options.h"
#include "scan_command.h"
#include "sensor/pattern_sensor.h"
#include "sensor_input.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using quorvane::Problem;
using quorvane::Result;
using quorvane::sensor::Sensor;

Result<Sensor> ReadInput(const std::string& path, double pitchMm)
{
    // The match is exact: "touch.PAT" is read as a sensor file. The pitch counts for a .pat layout
    // only; a sensor file is read without it.
    if (fs::path(path).extension() == ".pat") {
        PatternGridData layout;
        if (!LoadPatternFile(path, layout, PatternReader::Sources::StreamsToo))
            return Problem { path + ": the file cannot be read." };
        return quorvane::sensor::PatternSensor(layout, pitchMm);
    }
    return ReadSensorInput(path);
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseExportCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "export");
    const ExportCommand& command = std::get<ExportCommand>(parsed);
    const std::string& input = command.file;
    const auto sensor = ReadInput(input, command.pitchMm);
    if (!sensor)
        return Fail(ExitUsage, sensor.Error().message);
    if (sensor->electrodes.empty())
        return Fail(ExitUsage, input + ": has no electrodes to export.");

    const std::string stem = fs::path(input).stem().string();
    const std::string comment = "Exported by quorvane-calc from " + input;
    std::vector<quorvane::interop::LayoutFile> files;
    // No value means both "made" and "not asked for"; only a message stops the loop below.
    const auto add = [&](quorvane::interop::LayoutFormat format, const std::string& target) {
        if (target.empty())
            return std::optional<std::string> {};
        auto made = quorvane::interop::LayoutFiles(format, *sensor, target, stem, comment);
        if (!made)
            return std::optional<std::string> { made.Error().message };
        files.insert(files.end(), made->begin(), made->end());
        return std::optional<std::string> {};
    };
    for (const auto& [format, target] : {
             std::pair { quorvane::interop::LayoutFormat::Gerber, command.gerberDir },
             std::pair { quorvane::interop::LayoutFormat::Svg, command.svgFile },
             std::pair { quorvane::interop::LayoutFormat::Kicad, command.kicadFile },
             std::pair { quorvane::interop::LayoutFormat::Dxf, command.dxfFile },
         })
        if (const auto problem = add(format, target))
            return Fail(ExitFailed, *problem);
    // The paths are known only once every format is made, and the check must come before the
    // write, which would otherwise replace the input.
    for (const auto& file : files)
        if (IsSameFile(file.path, input))
            return UsageFailure(file.path + ": is the input; export elsewhere", "export");
    if (const auto problem = quorvane::interop::WriteLayoutFiles(files))
        return Fail(ExitFailed, *problem);
    return ExitOk;
}
