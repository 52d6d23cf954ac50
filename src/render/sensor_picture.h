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

#include <QRectF>
#include <string>

// Whether the finger is dragged over the picture (a window's): the plan then
// keeps its place wherever the finger goes, the heading taking the room of
// the longest place it can name, so that the finger stays under the pointer.
enum class FingerPlace { Fixed, Dragged };

// The sensor must outlive the drawing; title names the picture (the file the
// sensor came from).
PictureDrawing SensorPictureDrawing(const quorvane::sensor::Sensor& sensor, const QString& title,
    FingerPlace finger = FingerPlace::Fixed);

// Where the drawing laid out at a logical size puts the sensor seen from
// above: the plan's pixels and the mm they show, so that a window can take
// a pointer's place in mm (the finger dragged over the copper).
struct SensorPlan {
    QRectF pixels;
    quorvane::sensor::Box extent; // mm
    double pxPerMm = 1.0;

    QPointF At(quorvane::sensor::Point mm) const;
    quorvane::sensor::Point MmAt(const QPointF& pixel) const;
};
SensorPlan SensorPlanOf(const quorvane::sensor::Sensor& sensor, const QString& title,
    const QSize& logical, FingerPlace finger = FingerPlace::Fixed);

// The drawing as a file (PNG, or SVG or PDF by the name's ending); false
// with the reason when it cannot be written.
bool WriteSensorPicture(const quorvane::sensor::Sensor& sensor, const std::string& title,
    const PictureOptions& options, const std::string& path, std::string& error);
