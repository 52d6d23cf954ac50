#pragma once
// The sweep of a sensor file (FILE.toml): its cases vary the file's named
// parameters (parameters.NAME keys, sensor/sensor_file.h). Every case's
// sensor is read with its values and checked before anything is solved, as
// a pattern file's cases are; a case whose values make no sensor is refused
// with status 2, naming the case, the file's line and why.
//
// SolveSensorCase is the one seam where the field solve of a sensor joins
// the sweep: the case's sensor and setting in, its row out. This build has
// no field solve of a sensor file, so the seam says so and the sweep ends
// with status 2 once its cases are checked.

#include "base/result.h"
#include "sensor/sensor.h"
#include "sweep_options.h"

#include <string>

// The row of case k of a sensor file's sweep, or why it cannot be solved.
quorvane::Result<std::string> SolveSensorCase(
    const quorvane::sensor::Sensor& sensor, const SweepSetting& setting, std::size_t k);

// Runs the sweep of command.file, a sensor file; the exit status.
int RunSensorSweep(const SweepCommand& command, const SweepCases& cases);
