#pragma once
// The one symbol the SVG import module exports, so quorvane-calc, which links
// no Qt, loads Qt SVG only when it imports a drawing. Both sides are built by
// this project with the same compiler, so the plain C++ types cross the
// boundary unchanged.

#include "base/result.h"
#include "sensor/sensor.h"

#include <string>

inline constexpr const char* SvgImportEntryName = "quorvane_import_svg";

// False with the reason in `error` when the drawing makes no sensor.
using SvgImportEntry
    = bool (*)(const std::string& path, quorvane::sensor::Sensor& sensor, std::string& error);
