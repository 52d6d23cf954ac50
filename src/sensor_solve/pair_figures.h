#pragma once
// A sensor's figures as every reader of them names and judges them: a pair's
// name, the first sense electrode, a pair's bands for the decisions and for
// the table's columns.

#include "physics/requirements.h"
#include "sensor_solve/sensor_solve.h"

#include <string>

namespace quorvane::sensor {

// A pair as texts and CSV columns name it: "TX–BTN" (an en dash, which no
// electrode's name holds).
std::string PairName(const PairFigures& pair);

// The first sense electrode's figures, or none in a sensor without one.
const ElectrodeFigures* FirstSense(const SensorFigures& figures);

// A pair's figures as the decisions judge them: its Cm, ΔCm and its sense
// electrode's Cp.
CaseParts PairBands(const SensorFigures& figures, const PairFigures& pair);

} // namespace quorvane::sensor
