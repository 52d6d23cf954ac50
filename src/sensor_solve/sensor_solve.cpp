#include "sensor_solve/sensor_solve.h"

#include <algorithm>

namespace quorvane::sensor {

Result<SensorFigures> SolveSensor(const Sensor&, const SensorSolveRequest&)
{
    return Problem { "The field solve of a sensor is not built yet." };
}

} // namespace quorvane::sensor

namespace quorvane::sensor {

double SensorFigures::LargestError() const
{
    double largest = 0.0;
    const auto take = [&largest](const std::optional<FigureError>& error) {
        if (error)
            largest = std::max(largest, error->relative);
    };
    for (const ElectrodeFigures& e : electrodes) {
        take(e.cpError);
        take(e.cp1Error);
        take(e.deltaCpError);
    }
    for (const PairFigures& p : pairs) {
        take(p.cm0Error);
        take(p.cm1Error);
        take(p.deltaError);
    }
    return largest;
}

} // namespace quorvane::sensor
