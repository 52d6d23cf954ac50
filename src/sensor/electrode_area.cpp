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
        if (p.x < region.box.lo.x || p.x > region.box.hi.x || p.y < region.box.lo.y
            || p.y > region.box.hi.y)
            continue;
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

} // namespace quorvane::sensor
