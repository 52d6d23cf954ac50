#pragma once
// A sensor file as every command reads it: its electrodes' `from` files read
// by the PCB readers, an SVG drawing through the SVG import module.

#include "base/result.h"
#include "sensor/expression.h"
#include "sensor/sensor.h"
#include "study/setting_json.h"

#include <filesystem>
#include <string>

// Whether the command line names this file as a sensor file rather than a
// pattern file: by its ending, .toml.
bool IsSensorFile(const std::string& path);

// overrides: the parameters given other values than the file's (a sweep's
// case).
quorvane::Result<quorvane::sensor::Sensor> ReadSensorInput(
    const std::filesystem::path& path, const quorvane::sensor::ParameterValues& overrides = {});

// What a run of the sensor file at path records of its setting (the
// header's or the JSON line's "setting"): the file's checksum, its stack,
// margin, finger and layout, the mesh level, this build.
SensorResultSetting SensorRunSetting(
    const std::string& path, const quorvane::sensor::Sensor& sensor, int refinement);
