#pragma once
// A sensor's copper as a KiCad footprint (.kicad_mod) to place on a board:
// one custom pad per electrode, numbered by its name, its islands as filled
// gr_poly primitives (holes joined to their outline by cut-ins), on F.Cu or
// B.Cu. The copper is left under the solder mask, as a touch electrode is.
// Each pad sits at a point inside its first island, its small round anchor
// wholly inside the copper, so the pad's copper is the electrode's.
//
// KiCad's y axis points down: a sensor point (x, y) is (x, -y) in the
// footprint, which therefore looks as the sensor does (kicad_import.h reads
// it back the same way).

#include "sensor/sensor.h"

#include <string>

namespace quorvane::interop {

// The footprint named `name`; `description` goes in its (descr ...).
std::string KicadFootprintText(
    const sensor::Sensor& sensor, const std::string& name, const std::string& description);

} // namespace quorvane::interop
