#pragma once
// quorvane-calc on a sensor file (.toml): the file read and checked before
// anything runs, then its line of electrodes, its field solve per electrode
// and pair with the decisions (--capacitance, --require, --csv), its SPICE
// netlist (--spice) and its picture (--png). The point-charge passes are the
// layouts' (.pat) alone.

#include "base/result.h"
#include "cli_options.h"
#include "decision_report.h"
#include "sensor/sensor.h"
#include "sensor_input.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

// Every sensor file of the run, read and checked, by its name; or the usage
// error of the first that is refused (its line and the reason) or that is
// given an option it sets in its own keys.
std::variant<std::map<std::string, quorvane::sensor::Sensor>, std::string> ReadSensorFiles(
    const CliOptions& options);

// Runs one sensor file; false when it could not be solved, drawn or its
// output written.
bool RunSensorFile(const std::string& path, const quorvane::sensor::Sensor& sensor,
    const CliOptions& options, CaseDecisions& decisions);

// A rank after the first under a launcher: its part in the sensor's solves;
// the reason when the solve failed.
std::optional<std::string> SolveSensorAsRank(
    const quorvane::sensor::Sensor& sensor, const CliOptions& options);
