#include "import_command.h"

#include "exit_status.h"
#include "interop/pcb_import.h"
#include "output/atomic_file.h"
#include "output/same_file.h"
#include "pcb_files_options.h"
#include "scan_command.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"
#include "svg_import_loader.h"

#include <filesystem>

namespace {

// One SVG drawing holds both layers.
bool IsSvgImport(const std::vector<std::string>& files)
{
    return files.size() == 1 && std::filesystem::path(files.front()).extension() == ".svg";
}

} // namespace

int RunImportCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseImportCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "import");
    const auto& [files, out, dxfUnits] = std::get<ImportCommand>(parsed);
    for (const std::string& file : files)
        if (IsSameFile(out, file))
            return UsageFailure(
                out + ": is the input " + file + "; write the sensor elsewhere", "import");
    // A drawing goes through Qt SVG, in a module of its own; every other PCB
    // file through the one pure entry that picks its reader by extension.
    const auto sensor = IsSvgImport(files)
        ? ImportSvgThroughModule(files.front())
        : quorvane::interop::ImportPcbFiles({ files.begin(), files.end() }, { dxfUnits });
    if (!sensor)
        return Fail(ExitUsage, sensor.Error().message);
    std::string header = "Imported by quorvane-calc from";
    for (const std::string& file : files)
        header += " " + file;
    const std::string text = quorvane::sensor::SensorFileText(*sensor, header);
    // What is written must read back: a fault here is the program's own.
    if (const auto check = quorvane::sensor::ParseSensor(text, out); !check)
        return Fail(ExitFailed, "the imported sensor does not read back: " + check.Error().message);
    if (const auto problem = WriteFileAtomically(out, text))
        return Fail(ExitFailed, out + ": " + *problem);
    return ExitOk;
}
