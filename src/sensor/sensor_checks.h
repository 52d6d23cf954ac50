#pragma once
// What makes a sensor's description unsound beyond its single values: two
// electrodes of one name, copper of two electrodes that overlaps or touches on
// one layer, a finger that cannot stand in the box. And the narrow gaps a
// solve must resolve.

#include "sensor/sensor.h"

#include <string>
#include <vector>

namespace quorvane::sensor {

struct SensorFault {
    int line = 0; // the file's line of the electrode or value at fault
    std::string reason; // empty: no fault
};

SensorFault CheckSensor(const Sensor& sensor);

// The distance between the copper of two electrodes on one layer (mm); 0
// when they touch or overlap. Distances beyond `within` may come out larger
// than they are (only nearby outlines are measured).
double CopperGapMm(const Electrode& a, const Electrode& b, double within = 1e300);

struct Gap {
    std::string first;
    std::string second;
    double mm = 0.0;
};

// Every pair of electrodes on one layer whose copper lies closer than
// withinMm, narrowest first.
std::vector<Gap> NarrowGaps(const Sensor& sensor, double withinMm);

} // namespace quorvane::sensor
