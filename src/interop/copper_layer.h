#pragma once
// The copper a Gerber image leaves, net by net: every dark object adds to its
// net's copper, every clear one takes away what lies under it from all of
// them, in the file's order. Each net's copper falls into islands, outlines
// with their holes, in mm; polygon clipping by Clipper.

#include "interop/gerber_reader.h"
#include "sensor/sensor.h"

#include <string>
#include <vector>

namespace quorvane::interop {

struct Island {
    sensor::Polygon outline;
    std::vector<sensor::Polygon> holes;
};

struct NetCopper {
    std::string net; // empty for copper of no named net
    std::vector<Island> islands;
};

// The nets in the order the file first names them.
std::vector<NetCopper> CopperByNet(const GerberImage& image);

// The island of `copper` under the point, when there is one.
const Island* IslandAt(
    const std::vector<NetCopper>& copper, sensor::Point at, std::string* net = nullptr);

// An electrode's copper as islands: the union of its shapes less the union
// of its cut-outs.
std::vector<Island> ElectrodeIslands(const sensor::Electrode& electrode);

// Outlines filled by the even-odd or the non-zero rule (as a drawing fills
// a path of several contours) as islands.
std::vector<Island> FilledIslands(const std::vector<sensor::Polygon>& contours, bool evenOdd);

// Regions (each a set of outlines filled by the even-odd rule, as CAD
// programs fill them) joined, as islands.
std::vector<Island> RegionIslands(const std::vector<sensor::Region>& regions);

// Whether the outline is simple: it encloses some area and crosses itself
// nowhere.
bool IsSimpleOutline(const sensor::Polygon& outline);

// The area of an island (mm²): its outline's less its holes'.
double IslandArea(const Island& island);

} // namespace quorvane::interop
