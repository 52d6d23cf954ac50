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
// channels = false }`. An electrode's copper may come from a PCB file in
// place of (or beside) its shapes:
//
//   from = { gerber = "F_Cu.gbr", at = [x, y] }    # the island under the point
//   from = { dxf = "sensor.dxf", layer = "BTN" }    # units = "mm" for a drawing without
//   from = { svg = "sensor.svg", id = "btn" }
//   from = { kicad = "Touch.kicad_mod", pad = "1" }
//
// Any number but a count may be written as an expression of the parameters
// in quotes (sensor/expression.h): `inner_diameter = "button + 2*gap"`. A
// parameter is a plain number.

#include "base/result.h"
#include "sensor/expression.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvane::sensor {

// An electrode's copper as read from its `from` file, for the electrode's
// copper layer; the source's path already resolved against the sensor file's
// folder. The PCB readers live above this library (interop/copper_source.h):
// whoever reads a sensor file hands one in.
struct ImportedCopper {
    std::vector<Shape> shapes;
    std::vector<Shape> cutOuts;
};
using CopperImporter
    = std::function<Result<ImportedCopper>(const CopperSource& source, CopperLayer layer)>;

// How a sensor file is read beyond its text: the parameters given other
// values than the file's (a sweep's case; one the file does not name is
// refused), and the reader of `from` files (without one, an electrode with
// `from` is refused).
struct SensorReading {
    ParameterValues overrides {};
    CopperImporter importer {};
};

// Reads and checks the sensor in `text`; `source` names it in messages
// ("button.toml:12: ..."). A layout's path is kept as written; a `from`
// file's path is taken against `folder`.
Result<Sensor> ParseSensor(std::string_view text, std::string_view source,
    const SensorReading& reading = {}, const std::filesystem::path& folder = {});

// The same from a file; a layout's path, and every `from` file's, are then
// resolved against the file's folder.
Result<Sensor> ReadSensorFile(const std::filesystem::path& path, const SensorReading& reading = {});

} // namespace quorvane::sensor
