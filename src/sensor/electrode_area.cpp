/*
 * Tells whether a point lies on an electrode's copper. The constructor turns shapes and cut-outs
 * into regions with their boxes once, and Contains then tests a point against the boxes first and
 * the outlines second. SensorBounds merges the boxes of the electrodes, while CopperCentroid calls
 * Contains over a grid.
 */
#include "sensor/electrode_area.h"

namespace quorvane::sensor {

std::vector<ElectrodeArea::PreparedRegion> ElectrodeArea::Prepare(const std::vector<Shape>& shapes)
{
    std::vector<PreparedRegion> prepared;
    for (const Shape& shape : shapes) {
        for (Region& region : Regions(shape)) {
            Box box;
            for (const Polygon& outline : region)
                box.Add(BoundingBox(outline));
            // The box is finished before this line because the outlines are moved out of region
            // here.
            prepared.push_back({ std::move(region), box });
        }
    }
    return prepared;
}

ElectrodeArea::ElectrodeArea(const Electrode& electrode)
    : copper_(Prepare(electrode.shapes))
    , cutOuts_(Prepare(electrode.cutOuts))
{
    for (const PreparedRegion& region : copper_)
        bounds_.Add(region.box);
}

bool ElectrodeArea::AnyContains(const std::vector<PreparedRegion>& regions, Point p)
{
    for (const PreparedRegion& region : regions) {
        // Points exactly on the box's edge go on to the outline test.
        if (p.x < region.box.lo.x || p.x > region.box.hi.x || p.y < region.box.lo.y
            || p.y > region.box.hi.y)
            continue;
        // Even-odd counting applies within one region only, so overlapping regions add up instead
        // of cancelling.
        if (InsideEvenOdd(region.outlines, p))
            return true;
    }
    return false;
}

bool ElectrodeArea::Contains(Point p) const
{
    return AnyContains(copper_, p) && !AnyContains(cutOuts_, p);
}

Box SensorBounds(const Sensor& sensor)
{
    Box box;
    for (const Electrode& electrode : sensor.electrodes)
        box.Add(ElectrodeArea(electrode).Bounds());
    if (sensor.finger) {
        const double r = sensor.finger->diameterMm / 2.0;
        box.Add(Point { sensor.finger->at.x - r, sensor.finger->at.y - r });
        box.Add(Point { sensor.finger->at.x + r, sensor.finger->at.y + r });
    }
    return box;
}

Point CopperCentroid(const ElectrodeArea& area)
{
    const Box& box = area.Bounds();
    const double dx = (box.hi.x - box.lo.x) / CentroidSamples;
    const double dy = (box.hi.y - box.lo.y) / CentroidSamples;
    double sx = 0.0, sy = 0.0;
    long hits = 0;
    for (int j = 0; j < CentroidSamples; ++j)
        for (int i = 0; i < CentroidSamples; ++i) {
            // Samples sit at cell centres: a box from 0 to 256 is sampled at 0.5, 1.5 and so on to
            // 255.5.
            const Point p { box.lo.x + (i + 0.5) * dx, box.lo.y + (j + 0.5) * dy };
            if (!area.Contains(p))
                continue;
            sx += p.x;
            sy += p.y;
            ++hits;
        }
    // Copper thinner than the grid's spacing can slip between the samples, and the mean would then
    // divide by zero.
    if (hits == 0)
        return { 0.5 * (box.lo.x + box.hi.x), 0.5 * (box.lo.y + box.hi.y) };
    return { sx / static_cast<double>(hits), sy / static_cast<double>(hits) };
}

} // namespace quorvane::sensor
