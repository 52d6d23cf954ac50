#include "sensor_input.h"

#include "interop/copper_source.h"
#include "sensor/sensor_file.h"
#include "svg_import_loader.h"

quorvane::Result<quorvane::sensor::Sensor> ReadSensorInput(const std::filesystem::path& path)
{
    return quorvane::sensor::ReadSensorFile(
        path, quorvane::interop::PcbCopperImporter([](const std::filesystem::path& drawing) {
            return ImportSvgThroughModule(drawing.string());
        }));
}
