#pragma once
// Gerber copper layers made into a sensor's electrodes: one electrode per net
// and layer (named by the file's .N attribute), or per island where the file
// names no nets, as polygons with their holes. A layer is the top or bottom
// copper by its .FileFunction, or by its place among the files (top first).
// Roles follow the names a designer gives nets: GND... ground, TX.../DRV...
// drive, the rest sense; the file written can be edited.

#include "base/result.h"
#include "interop/copper_layer.h"
#include "sensor/sensor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::interop {

// Reads a Gerber file (at most 256 MiB).
Result<std::vector<NetCopper>> ReadGerberCopper(
    const std::filesystem::path& path, std::string* fileFunction = nullptr);

// The electrodes of the layers' copper, added to `sensor`. Refuses files whose
// layer cannot be told, more than two copper layers, and copper that makes no
// valid sensor (the reason as the sensor file's checks give it).
Result<sensor::Sensor> ImportGerbers(const std::vector<std::filesystem::path>& files);

// A net's name as an electrode's: the characters a SPICE node allows, the
// leading '/' of a KiCad sheet path left out.
std::string ElectrodeName(const std::string& net);

// The role a net's name suggests.
sensor::Role RoleFromName(const std::string& name);

} // namespace quorvane::interop
