#pragma once
// A sensor as a picture, for a designer to check a sensor file before a
// solve: the copper seen from above, each electrode in a colour of its own
// with its name (the top layer solid, the bottom layer lighter and hatched,
// seen where the top layer leaves it bare), the finger's outline, scales in
// mm along the edges, and beside it the stack-up as a cross-section, each
// layer named with its thickness and permittivity, and a legend of the
// electrodes' roles and layers.

#include "render/picture_file.h"
#include "render/picture_options.h"
#include "sensor/sensor.h"

#include <string>

// The sensor must outlive the drawing; title names the picture (the file the
// sensor came from).
PictureDrawing SensorPictureDrawing(const quorvane::sensor::Sensor& sensor, const QString& title);

// The drawing as a file (PNG, or SVG or PDF by the name's ending); false
// with the reason when it cannot be written.
bool WriteSensorPicture(const quorvane::sensor::Sensor& sensor, const std::string& title,
    const PictureOptions& options, const std::string& path, std::string& error);
