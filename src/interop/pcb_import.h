#pragma once
// The one way in for PCB files: any file the program reads made into a
// sensor's electrodes, the reader chosen by the file's extension (.dxf a
// drawing, .kicad_mod a KiCad footprint, anything else Gerber copper; an SVG
// drawing goes through Qt SVG's module, interop_svg).

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::interop {

struct ImportOptions {
    std::string dxfUnits; // what a DXF without units is drawn in (empty: refuse it)
};

// One DXF drawing (.dxf), one KiCad footprint (.kicad_mod), or one or two
// Gerber copper layers (any other extension: top, then bottom).
Result<sensor::Sensor> ImportPcbFiles(
    const std::vector<std::filesystem::path>& files, const ImportOptions& options = {});

} // namespace quorvane::interop
