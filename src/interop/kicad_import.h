#pragma once
// KiCad footprints (.kicad_mod) made into a sensor's electrodes. Each pad on
// the top or bottom copper (F.Cu, B.Cu, or both by *.Cu) adds its copper to
// the electrode named by its net, when the file gives one, or else by its
// number: pads of one number are one electrode. Pad shapes rect, circle,
// oval, roundrect and custom (primitives gr_poly, gr_circle, gr_line,
// gr_rect), turned by the pad's angle; a drilled pad loses its hole. Copper
// drawn outside pads (fp_poly, fp_rect, fp_circle, fp_line on a copper layer)
// becomes an electrode per island, E1, E2... Roles follow the names as for
// Gerber nets.
//
// KiCad's y axis points down, the sensor's up: a point (x, y) of the
// footprint is (x, -y) in the sensor, so the footprint looks the same in
// both. Angles are counter-clockwise as seen, in both.

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::interop {

// The footprint in `text`; `name` names it in refusals ("NAME:LINE: ...").
// Refuses a footprint without copper and copper that makes no valid sensor.
// With onlyPad, the pads of that number alone, as one electrode per copper
// layer named by the number (refused when there is no such pad).
Result<sensor::Sensor> ParseKicadFootprint(
    std::string_view text, const std::string& name, const std::string* onlyPad = nullptr);

// Reads a footprint file (at most 16 MiB).
Result<sensor::Sensor> ImportKicadFootprint(
    const std::filesystem::path& path, const std::string* onlyPad = nullptr);

} // namespace quorvane::interop
