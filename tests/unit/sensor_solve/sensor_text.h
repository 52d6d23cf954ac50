#pragma once
// A sensor from the text of a sensor file, for the tests.

#include "sensor/sensor_file.h"

#include <gtest/gtest.h>
#include <string>

inline quorvane::sensor::Sensor SensorOf(const std::string& text)
{
    quorvane::Result<quorvane::sensor::Sensor> sensor
        = quorvane::sensor::ParseSensor(text, "test.toml");
    if (!sensor)
        ADD_FAILURE() << sensor.Error().message;
    return sensor ? *sensor : quorvane::sensor::Sensor {};
}
