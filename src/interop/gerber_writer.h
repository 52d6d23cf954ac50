#pragma once
// A sensor's copper as Gerber files (RS-274X with X2 attributes), as a PCB
// fab and every PCB tool read them: one file per copper layer, each
// electrode's islands as regions carrying its net (.N), holes joined to their
// outline by a cut-in; and the board's profile.

#include "sensor/sensor.h"

#include <string>

namespace quorvane::interop {

// The layer's file; `comment` is written as G04 lines at its head.
std::string GerberCopperText(
    const sensor::Sensor& sensor, sensor::CopperLayer layer, const std::string& comment = {});

// The board's outline: the sensor's copper and finger box grown by
// `borderMm`, as a profile file.
std::string GerberProfileText(const sensor::Sensor& sensor, double borderMm);

// One outline with its holes as one contour: each hole joined to the outline
// by a bridge along which the contour runs out and back (a cut-in), the way
// Gerber regions carry holes.
sensor::Polygon WithCutIns(
    const sensor::Polygon& outline, const std::vector<sensor::Polygon>& holes);

} // namespace quorvane::interop
