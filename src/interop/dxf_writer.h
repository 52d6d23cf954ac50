#pragma once
// A sensor's copper as a DXF drawing (R2000, mm) that CAD programs read: a
// layer per electrode (its name), each island of its copper a closed
// LWPOLYLINE and each hole another inside it, so that even-odd filling gives
// the copper back. Written through dxflib.

#include "base/result.h"
#include "sensor/sensor.h"

#include <string>

namespace quorvane::interop {

// The drawing's text; a Problem only when dxflib's file cannot be written.
Result<std::string> DxfText(const sensor::Sensor& sensor);

} // namespace quorvane::interop
