#pragma once
// A .pat layout at a pitch as a sensor's electrodes: the visible cells of
// each conductor kind as one electrode of rectangles (Cin sense, Cdrv drive,
// GND ground), in millimetres from the layout's corner: cell (c, r) spans
// [c, c + 1] x [r, r + 1] pitches. Finger cells are the finger, not copper,
// and are left out, as are cells of no known kind.

#include "base/result.h"
#include "pattern/pattern_grid.h"
#include "sensor/sensor.h"

namespace quorvane::sensor {

Sensor PatternSensor(const PatternGridData& layout, double pitchMm);

// A sensor file's sensor with its `layout` read: the .pat's conductors at
// the layout's pitch as its electrodes (PatternSensor), its stack, margin,
// finger and layout kept. A sensor without a layout comes back as it is;
// a layout that cannot be read is the Problem naming its path.
Result<Sensor> WithLayoutElectrodes(const Sensor& sensor);

} // namespace quorvane::sensor
