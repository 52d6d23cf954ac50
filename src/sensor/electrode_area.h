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

// The centroid of the copper, from its area sampled on a grid of
// CentroidSamples x CentroidSamples points over its box: where a study
// says an electrode stands (a slider's reported position weighs the sense
// electrodes' centroids). The box's centre for copper no sample hits.
inline constexpr int CentroidSamples = 256;
Point CopperCentroid(const ElectrodeArea& area);

} // namespace quorvane::sensor
