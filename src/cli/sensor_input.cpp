/*
 * Tells sensor files from pattern files by their extension, reads one into a Sensor with the
 * caller's parameter overrides, and collects from that Sensor the record a run keeps of its
 * setting.
 */
#include "sensor_input.h"

#include "interop/copper_source.h"
#include "output/file_checksum.h"
#include "quorvane_version.h"
#include "sensor/sensor_file.h"
#include "svg_import_loader.h"

bool IsSensorFile(const std::string& path)
{
    // The comparison is case-sensitive, so a.TOML is not a sensor file, and neither is a file
    // named just .toml, whose extension is empty.
    return std::filesystem::path(path).extension() == ".toml";
}

quorvane::Result<quorvane::sensor::Sensor> ReadSensorInput(
    const std::filesystem::path& path, const quorvane::sensor::ParameterValues& overrides)
{
    const auto svg = [](const std::filesystem::path& drawing) {
        return ImportSvgThroughModule(drawing.string());
    };
    return quorvane::sensor::ReadSensorFile(
        path, { overrides, quorvane::interop::PcbCopperImporter(svg) });
}

SensorResultSetting SensorRunSetting(
    const std::string& path, const quorvane::sensor::Sensor& sensor, int refinement)
{
    return { .file = path,
        .sha256 = FileSha256(path),
        .marginMm = sensor.marginMm,
        .substrate = sensor.substrate,
        .cover = sensor.cover,
        .finger = sensor.finger,
        .layout = sensor.layout,
        .refinement = refinement,
        .version = QUORVANE_VERSION,
        .solver = std::string(SolverRevision) };
}
