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
// among equals. The middle of the box itself when no sample falls on copper
// (a hatch whose lines fall between the samples).
std::vector<quorvane::sensor::Point> ElectrodeLabelPoints(
    const quorvane::sensor::Sensor& sensor, double clearanceMm);
