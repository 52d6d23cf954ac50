#include "sensor_input.h"

#include "interop/copper_source.h"
#include "svg_import_loader.h"

bool IsSensorFile(const std::string& path)
{
    return std::filesystem::path(path).extension() == ".toml";
}

quorvane::Result<quorvane::sensor::Sensor> ReadSensorInput(
    const std::filesystem::path& path, const quorvane::sensor::ParameterValues& overrides)
{
    const auto svg = [](const std::filesystem::path& drawing) {
        return ImportSvgThroughModule(drawing.string());
    };
    return quorvane::interop::ReadSensorWithCopper(path, svg, overrides);
}
