#pragma once
// A DXF drawing made into a sensor's electrodes: one electrode per layer that
// has closed outlines (named by the layer), its outlines filled by the
// even-odd rule so that an outline inside another is a hole, all on the top
// copper. Roles follow the layers' names as they follow Gerber nets'.

#include "base/result.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string>

namespace quorvane::interop {

// Each layer's copper as an electrode, unchecked: a drawing whose layers
// overlap (a ground pour drawn under the buttons) still gives each layer.
Result<sensor::Sensor> DxfLayerElectrodes(
    const std::filesystem::path& path, const std::string& unitsWhenNone = {});

// Reads a DXF file (at most 64 MiB); `unitsWhenNone` as ParseDxf takes it.
Result<sensor::Sensor> ImportDxf(
    const std::filesystem::path& path, const std::string& unitsWhenNone = {});

} // namespace quorvane::interop
