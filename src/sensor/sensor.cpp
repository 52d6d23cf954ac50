#include "sensor/sensor.h"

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

double CoverThicknessMm(const Sensor& sensor)
{
    double total = 0.0;
    for (const DielectricLayer& layer : sensor.cover)
        total += layer.thicknessMm;
    return total;
}

} // namespace quorvane::sensor
