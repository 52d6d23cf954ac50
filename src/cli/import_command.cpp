#include "import_command.h"

#include "exit_status.h"
#include "interop/gerber_import.h"
#include "output/atomic_file.h"
#include "output/same_file.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"
#include "standard_output.h"

#include <CLI/CLI.hpp>

namespace {

constexpr const char* Description
    = "Import: Gerber copper layers (RS-274X; top, then bottom) made into a sensor file of\n"
      "electrodes in mm, one per net (X2 .N attributes) or per island. Roles follow the\n"
      "nets' names (GND... ground, TX.../DRV... drive, the rest sense): edit the file to\n"
      "set them, and the stack-up and finger, before a --capacitance run.";

} // namespace

int RunImportCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::string out;
    CLI::App app(Description, "quorvane-calc import");
    app.add_option("files", files, "Gerber files: the top copper, then the bottom")->required();
    app.add_option("--out", out, "the sensor file to write (TOML)")->required();
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        return WriteStandardOutput(app.help()) ? ExitOk : ExitFailed;
    } catch (const CLI::ParseError& error) {
        return UsageFailure(error.what(), "import");
    }
    for (const std::string& file : files)
        if (IsSameFile(out, file))
            return UsageFailure(
                out + ": is the input " + file + "; write the sensor elsewhere", "import");
    const auto sensor = quorvane::interop::ImportGerbers({ files.begin(), files.end() });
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
