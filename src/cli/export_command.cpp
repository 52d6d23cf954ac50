#include "export_command.h"

#include "exit_status.h"
#include "interop/dxf_writer.h"
#include "interop/gerber_writer.h"
#include "output/atomic_file.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "pcb_files_options.h"
#include "scan_command.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_file.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using quorvane::Problem;
using quorvane::Result;
using quorvane::sensor::Sensor;

// The borders of the board's outline around the copper (mm).
constexpr double OutlineBorderMm = 2.0;

Result<Sensor> ReadInput(const std::string& path, double pitchMm)
{
    if (fs::path(path).extension() == ".pat") {
        PatternGridData layout;
        if (!LoadPatternFile(path, layout, PatternReader::Sources::StreamsToo))
            return Problem { path + ": the file cannot be read." };
        return quorvane::sensor::PatternSensor(layout, pitchMm);
    }
    return quorvane::sensor::ReadSensorFile(path);
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseExportCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "export");
    const ExportCommand& command = std::get<ExportCommand>(parsed);
    const std::string& input = command.file;
    const std::string& gerberDir = command.gerberDir;
    const auto sensor = ReadInput(input, command.pitchMm);
    if (!sensor)
        return Fail(ExitUsage, sensor.Error().message);
    if (sensor->electrodes.empty())
        return Fail(ExitUsage, input + ": has no electrodes to export.");

    struct Output {
        std::string path;
        std::string text;
    };
    std::vector<Output> outputs;
    if (!gerberDir.empty()) {
        std::error_code error;
        fs::create_directories(gerberDir, error);
        if (error)
            return Fail(ExitFailed, gerberDir + ": " + error.message());
        const std::string stem = fs::path(input).stem().string();
        const std::string comment = "Exported by quorvane-calc from " + input;
        const auto add = [&](const std::string& name, std::string text) {
            outputs.push_back({ (fs::path(gerberDir) / name).string(), std::move(text) });
        };
        for (const auto layer :
            { quorvane::sensor::CopperLayer::Top, quorvane::sensor::CopperLayer::Bottom }) {
            const bool used = std::any_of(sensor->electrodes.begin(), sensor->electrodes.end(),
                [layer](const auto& electrode) { return electrode.layer == layer; });
            if (used)
                add(stem
                        + (layer == quorvane::sensor::CopperLayer::Top ? "-F_Cu.gbr" : "-B_Cu.gbr"),
                    quorvane::interop::GerberCopperText(*sensor, layer, comment));
        }
        add(stem + "-Edge_Cuts.gbr",
            quorvane::interop::GerberProfileText(*sensor, OutlineBorderMm));
    }
    if (!command.dxfFile.empty()) {
        auto text = quorvane::interop::DxfText(*sensor);
        if (!text)
            return Fail(ExitFailed, text.Error().message);
        outputs.push_back({ command.dxfFile, std::move(*text) });
    }
    for (const Output& output : outputs)
        if (IsSameFile(output.path, input))
            return UsageFailure(output.path + ": is the input; export elsewhere", "export");
    for (const Output& output : outputs) {
        if (const auto problem = WriteFileAtomically(output.path, output.text))
            return Fail(ExitFailed, output.path + ": " + *problem);
    }
    return ExitOk;
}
