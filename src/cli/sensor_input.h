#pragma once
// A sensor file as every command reads it: its electrodes' `from` files read
// by the PCB readers, an SVG drawing through the SVG import module.

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>

quorvane::Result<quorvane::sensor::Sensor> ReadSensorInput(const std::filesystem::path& path);
