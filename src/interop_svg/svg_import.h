#pragma once
// An SVG drawing made into a sensor's electrodes, its geometry as Qt SVG
// reads it: every filled path, rect, circle, ellipse, polygon (and what a
// <use> draws), with its transforms, in mm from the document's size and view
// box. A shape with an id is the electrode of that name; one without is
// named by its fill colour, so shapes of one colour make one electrode. The
// user space's origin is the sensor's, y turned upward; shapes in a group
// with the id "B_Cu" lie on the bottom copper. Roles follow the fill colours
// the SVG export writes, else the names (interop/gerber_import.h).

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string_view>

namespace quorvane::interop {

// At most 64 MiB; messages name the file and, where there is one, the line.
Result<sensor::Sensor> ImportSvg(const std::filesystem::path& path);

// The drawing's text, named `name` in the messages.
Result<sensor::Sensor> ImportSvgText(std::string_view text, const std::filesystem::path& name);

} // namespace quorvane::interop
