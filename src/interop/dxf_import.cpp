/*
 * Turns a DXF file into a sensor in two steps: the bounded text is parsed into layers of fills,
 * then a layer's fills become islands and each island a polygon shape of that layer's electrode.
 * DxfLayerElectrodes returns this result as built, and ImportDxf puts the sensor check behind it.
 * A failure to read, to parse or to pass the check comes back as a Problem instead of a sensor.
 */
#include "interop/dxf_import.h"

#include "interop/bounded_read.h"
#include "interop/copper_layer.h"
#include "interop/dxf_reader.h"
#include "interop/gerber_import.h"
#include "sensor/sensor_checks.h"

#include <set>

namespace quorvane::interop {

namespace {

constexpr std::size_t LargestFileMiB = 64;

} // namespace

Result<sensor::Sensor> DxfLayerElectrodes(
    const std::filesystem::path& path, const std::string& unitsWhenNone)
{
    const auto text = ReadBoundedFile(path, LargestFileMiB);
    if (!text)
        return text.Error();
    const auto drawing = ParseDxf(*text, path.string(), unitsWhenNone);
    if (!drawing)
        return drawing.Error();
    sensor::Sensor sensor;
    std::set<std::string> names;
    for (const DxfLayer& layer : drawing->layers) {
        std::vector<Island> islands = RegionIslands(layer.fills);
        if (islands.empty())
            continue;
        // Layers whose names differ only in what an electrode's name cannot
        // hold stay apart.
        std::string name = ElectrodeName(layer.name);
        if (name.empty())
            name = "L";
        // The number goes on a name made afresh from the layer, so suffixes do not pile up: three
        // layers that all give "A" become A, A_2 and A_3.
        for (int copy = 2; names.contains(name); ++copy)
            name = ElectrodeName(layer.name) + "_" + std::to_string(copy);
        names.insert(name);
        sensor::Electrode electrode;
        electrode.name = name;
        electrode.role = RoleFromName(name);
        for (Island& island : islands)
            electrode.shapes.push_back(
                sensor::PolygonShape { std::move(island.outline), std::move(island.holes) });
        sensor.electrodes.push_back(std::move(electrode));
    }
    if (sensor.electrodes.empty())
        return Problem { path.string() + ": the drawing's outlines enclose no area." };
    return sensor;
}

Result<sensor::Sensor> ImportDxf(
    const std::filesystem::path& path, const std::string& unitsWhenNone)
{
    auto sensor = DxfLayerElectrodes(path, unitsWhenNone);
    if (!sensor)
        return sensor;
    if (const sensor::SensorFault fault = sensor::CheckSensor(*sensor); !fault.reason.empty())
        return Problem { path.string() + ": " + fault.reason + "." };
    return sensor;
}

} // namespace quorvane::interop
