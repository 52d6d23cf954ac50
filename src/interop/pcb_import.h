#pragma once
// One road from PCB files to a sensor: the files' kind told by their
// extension (.kicad_mod a KiCad footprint, anything else Gerber copper).

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <vector>

namespace quorvane::interop {

Result<sensor::Sensor> ImportPcbFiles(const std::vector<std::filesystem::path>& files);

} // namespace quorvane::interop
