#include "sensor_solve/sensor_solve.h"

namespace quorvane::sensor {

Result<SensorFigures> SolveSensor(const Sensor&, const SensorSolveRequest&)
{
    return Problem { "The field solve of a sensor is not built yet." };
}

} // namespace quorvane::sensor
