#pragma once
// A sensor as the sensor file's text: what ParseSensor reads back to the same
// sensor (the round trip is tested), laid out for a person to read and edit.

#include "sensor/sensor.h"

#include <string>

namespace quorvane::sensor {

// `header` goes first, each line as a comment.
std::string SensorFileText(const Sensor& sensor, const std::string& header = {});

} // namespace quorvane::sensor
