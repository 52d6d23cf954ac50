#include "render/sensor_labels.h"

#include "sensor/electrode_area.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using quorvane::sensor::Box;
using quorvane::sensor::CopperLayer;
using quorvane::sensor::ElectrodeArea;
using quorvane::sensor::Point;
using quorvane::sensor::Sensor;

// Samples across each side of an electrode's box; odd, so that its middle is
// one. Where none falls on the copper (a thin frame, a narrow trace), three
// times as many, up to the last.
constexpr int SamplesPerSide[] = { 25, 75, 225, 675 };

Point Middle(const Box& box)
{
    return { (box.lo.x + box.hi.x) / 2.0, (box.lo.y + box.hi.y) / 2.0 };
}

double Distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// How good a place is, compared in this order.
struct Score {
    bool seen = false; // not under the top layer's copper
    double room = 0.0; // to the nearest name placed, up to the clearance
    double nearness = 0.0; // minus the distance to the box's middle
    bool operator<(const Score& other) const
    {
        if (seen != other.seen)
            return !seen;
        if (room != other.room)
            return room < other.room;
        return nearness < other.nearness;
    }
};

} // namespace

std::vector<Point> ElectrodeLabelPoints(const Sensor& sensor, double clearanceMm)
{
    std::vector<ElectrodeArea> areas;
    areas.reserve(sensor.electrodes.size());
    for (const auto& electrode : sensor.electrodes)
        areas.emplace_back(electrode);
    const auto underTopCopper = [&](Point p) {
        for (std::size_t k = 0; k < areas.size(); ++k)
            if (sensor.electrodes[k].layer == CopperLayer::Top && areas[k].Contains(p))
                return true;
        return false;
    };

    std::vector<Point> placed;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Box& box = areas[i].Bounds();
        const Point middle = Middle(box);
        const bool bottom = sensor.electrodes[i].layer == CopperLayer::Bottom;
        Point best = middle;
        Score bestScore;
        bool found = false;
        for (const int samples : SamplesPerSide) {
            for (int row = 0; row < samples; ++row)
                for (int column = 0; column < samples; ++column) {
                    const Point p { box.lo.x + (column + 0.5) * (box.hi.x - box.lo.x) / samples,
                        box.lo.y + (row + 0.5) * (box.hi.y - box.lo.y) / samples };
                    if (!areas[i].Contains(p))
                        continue;
                    double room = clearanceMm;
                    for (const Point q : placed)
                        room = std::min(room, Distance(p, q));
                    const Score score { !(bottom && underTopCopper(p)), room,
                        -Distance(p, middle) };
                    if (!found || bestScore < score) {
                        best = p;
                        bestScore = score;
                        found = true;
                    }
                }
            if (found)
                break;
        }
        placed.push_back(best);
    }
    return placed;
}
