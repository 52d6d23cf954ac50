#pragma once
// The study-picture module's entry point for a sensor's picture
// (sensor_picture.h), so that quorvane-calc loads Qt only when it draws one.
// Both sides are built by this project with the same compiler, so the plain
// C++ types cross the boundary unchanged.

#include "render/picture_options.h"
#include "sensor/sensor.h"

#include <string>

inline constexpr const char* SensorPictureEntryName = "quorvane_write_sensor_picture";

using SensorPictureEntry
    = bool (*)(const quorvane::sensor::Sensor& sensor, const std::string& title,
        const PictureOptions& options, const std::string& path, std::string& error);
