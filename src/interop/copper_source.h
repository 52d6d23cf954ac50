#pragma once
// The copper of a sensor file's `from` entries, read from the PCB files the
// program takes: the island of a Gerber layer under a point, the outlines of
// a DXF layer, the pads of one number in a KiCad footprint, and (through the
// reader a host hands in, Qt SVG's being in a module of its own) the
// element of an SVG drawing with an id.
//
//     const auto sensor = sensor::ReadSensorFile(path, PcbCopperImporter(svgReader));

#include "base/result.h"
#include "sensor/sensor.h"
#include "sensor/sensor_file.h"

#include <filesystem>
#include <functional>

namespace quorvane::interop {

// An SVG drawing read into a sensor, each element an electrode named by its
// id (interop_svg's ImportSvg, or the command line's module that hosts it).
using SvgReader = std::function<Result<sensor::Sensor>(const std::filesystem::path& path)>;

// The copper `source` names, for an electrode on `layer`: refused with the
// file's own reason, or with what was not found in it.
Result<sensor::ImportedCopper> ImportCopper(
    const sensor::CopperSource& source, sensor::CopperLayer layer, const SvgReader& svg = {});

// ImportCopper as the sensor file's reader takes it.
sensor::CopperImporter PcbCopperImporter(SvgReader svg = {});

// A sensor file with its `from` copper read from the PCB files, the one
// reader of every program that opens one (quorvane-calc hands in its SVG
// module, the window Qt SVG itself); overrides as SensorReading's.
Result<sensor::Sensor> ReadSensorWithCopper(const std::filesystem::path& path, SvgReader svg,
    const sensor::ParameterValues& overrides = {});

} // namespace quorvane::interop
