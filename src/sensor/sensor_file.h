#pragma once
// The sensor file: a TOML description of a sensor that a designer writes by
// hand or a script generates. Every key is checked; a file that cannot be a
// sensor is refused with its line and the reason, and nothing of it is used.
//
//   margin_mm = 10
//   substrate = { thickness_mm = 1.6, er = 4.4 }
//   cover = [ { thickness_mm = 2.0, er = 7.0 } ]
//   [parameters]                   # names for numbers, used as "button + 2*gap"
//   gap = 0.5
//   button = 10
//   [[electrode]]
//   name = "BTN"
//   role = "sense"                 # sense | drive | ground | floating
//   layer = "top"                  # top (default) | bottom
//   shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
//   subtract = [ ... ]             # cut-outs, the same shapes
//   repeat = { count = 4, step = [10, 0] }   # NAME1 ... NAME4
//   [finger]
//   diameter_mm = 9
//   at = [0, 0]
//   model = "grounded"             # grounded | floating | body:PF
//   hover_mm = 0
//
// or, in place of electrodes, `layout = { pat = "FILE.pat", pitch_mm = 0.5,
// channels = false }`.
//
// Any number but a count may be written as an expression of the parameters
// in quotes (sensor/expression.h): `inner_diameter = "button + 2*gap"`. A
// parameter is a plain number.

#include "base/result.h"
#include "sensor/expression.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string_view>

namespace quorvane::sensor {

// Reads and checks the sensor in `text`; `source` names it in messages
// ("button.toml:12: ..."). A layout's path is kept as written. overrides
// give parameters other values than the file's (a sweep's case); one the
// file does not name is refused.
Result<Sensor> ParseSensor(
    std::string_view text, std::string_view source, const ParameterValues& overrides = {});

// The same from a file; a layout's path is then resolved against the file's
// folder.
Result<Sensor> ReadSensorFile(
    const std::filesystem::path& path, const ParameterValues& overrides = {});

} // namespace quorvane::sensor
