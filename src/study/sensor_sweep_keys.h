#pragma once
// A sweep's keys on a sensor file: the file's own settings (its stack-up,
// margin and finger, list entries counted from 1) set on the sensor read for
// a case. The keys are named as SweepKeyName names them (sweep_plan.h);
// parameters.NAME keys are given to the file's reader and mesh_level to the
// solve, not here.

#include "sensor/sensor.h"

#include <string>

// Sets the key on the sensor; the sentence saying why it cannot (a key a
// sensor file has not, such as pitch_mm; a cover layer or a finger the
// sensor has not; a value outside the key's bounds). The sensor as a whole
// is judged after every key is set (CheckSensor).
std::string SetSensorSweepValue(
    quorvane::sensor::Sensor& sensor, const std::string& key, double value);
