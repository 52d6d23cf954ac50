#pragma once
// The formats a sensor's layout is exported in, and the files each makes:
// one table that quorvane-calc's export and the window's File > Export
// Layout both read, so a new format is one row and one writer.

#include "base/result.h"
#include "sensor/sensor.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvane::interop {

enum class LayoutFormat { Gerber, Svg, Kicad, Dxf };

struct LayoutFormatInfo {
    LayoutFormat format;
    const char* name; // as a person reads it
    const char* extension; // of the one file, or empty for a folder of files
};

const std::vector<LayoutFormatInfo>& LayoutFormats();

struct LayoutFile {
    std::string path;
    std::string text;
};

// The files `format` writes at `target` (the folder, or the file), named
// after `stem` where they are many; `comment` says where they come from. A
// Problem when a writer fails (dxflib writes through a file of its own).
Result<std::vector<LayoutFile>> LayoutFiles(LayoutFormat format, const sensor::Sensor& sensor,
    const std::string& target, const std::string& stem, const std::string& comment);

// Writes each file atomically (making a folder that is missing); the
// failure as "PATH: reason".
std::optional<std::string> WriteLayoutFiles(const std::vector<LayoutFile>& files);

} // namespace quorvane::interop
