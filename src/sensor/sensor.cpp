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

double CoverThicknessMm(const Sensor& sensor)
{
    double total = 0.0;
    for (const DielectricLayer& layer : sensor.cover)
        total += layer.thicknessMm;
    return total;
}

} // namespace quorvane::sensor
