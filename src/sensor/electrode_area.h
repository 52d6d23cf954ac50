#pragma once
// Where an electrode's copper is: the union of its shapes' regions less the
// union of its cut-outs, prepared once for many point tests.

#include "sensor/sensor.h"

namespace quorvane::sensor {

class ElectrodeArea {
public:
    explicit ElectrodeArea(const Electrode& electrode);

    bool Contains(Point p) const;
    // The box around the copper (the shapes' box; cut-outs do not shrink it).
    const Box& Bounds() const { return bounds_; }

private:
    struct PreparedRegion {
        Region outlines;
        Box box;
    };
    static std::vector<PreparedRegion> Prepare(const std::vector<Shape>& shapes);
    static bool AnyContains(const std::vector<PreparedRegion>& regions, Point p);

    std::vector<PreparedRegion> copper_;
    std::vector<PreparedRegion> cutOuts_;
    Box bounds_;
};

// The box around every electrode's copper on both layers, and the finger's
// disc when there is one.
Box SensorBounds(const Sensor& sensor);

} // namespace quorvane::sensor
