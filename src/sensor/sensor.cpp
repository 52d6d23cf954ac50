/*
 * Gives the sensor's enums their words and answers two questions about a sensor as a whole. The
 * sensor file's reader compares its text with RoleName and LayerName, so changing a word here
 * changes what such a file may say.
 */
#include "sensor/sensor.h"

#include <algorithm>

namespace quorvane::sensor {

const char* RoleName(Role role)
{
    switch (role) {
    case Role::Sense:
        return "sense";
    case Role::Drive:
        return "drive";
    case Role::Ground:
        return "ground";
    case Role::Floating:
        return "floating";
    }
    // Reached only by a value outside the enum, as each role returns above.
    return "sense";
}

const char* LayerName(CopperLayer layer)
{
    return layer == CopperLayer::Top ? "top" : "bottom";
}

const char* FormatName(CopperSource::Format format)
{
    switch (format) {
    case CopperSource::Format::Gerber:
        return "gerber";
    case CopperSource::Format::Dxf:
        return "dxf";
    case CopperSource::Format::Svg:
        return "svg";
    case CopperSource::Format::Kicad:
        return "kicad";
    }
    return "gerber";
}

bool HasRole(const Sensor& sensor, Role role)
{
    return std::any_of(sensor.electrodes.begin(), sensor.electrodes.end(),
        [role](const Electrode& electrode) { return electrode.role == role; });
}

double CoverThicknessMm(const Sensor& sensor)
{
    // A sensor without cover layers gives 0.
    double total = 0.0;
    for (const DielectricLayer& layer : sensor.cover)
        total += layer.thicknessMm;
    return total;
}

} // namespace quorvane::sensor
