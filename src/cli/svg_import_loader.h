#pragma once
// Reads an SVG drawing into a sensor through the SVG import module, loaded on
// first use, so runs that import no drawing never load Qt.

#include "base/result.h"
#include "sensor/sensor.h"

#include <string>

quorvane::Result<quorvane::sensor::Sensor> ImportSvgThroughModule(const std::string& path);
