#pragma once
// Where a sensor's picture writes each electrode's name: on its own copper,
// away from the names already placed and, for the bottom layer, off the top
// layer's copper that hides it where it can. Pure C++, so that the choice can
// be tested without drawing.

#include "sensor/sensor.h"

#include <vector>

// One point (mm) per electrode, in the sensor's order. Each is a sample of
// the electrode's copper on a grid over its box: the one farthest (up to
// clearanceMm) from the names placed before it, nearest its box's middle
// among equals; the samples made finer where none falls on the copper (a
// thin frame, a narrow trace). The middle of the box itself when not even
// the finest does.
std::vector<quorvane::sensor::Point> ElectrodeLabelPoints(
    const quorvane::sensor::Sensor& sensor, double clearanceMm);
