#pragma once
// A sensor's copper on one layer as square cells: each cell belongs to the
// electrode that covers its centre, or to none. This is how a solve on a
// regular grid sees the shapes; finer cells follow the true outlines closer.

#include "sensor/sensor.h"

#include <cstdint>
#include <vector>

namespace quorvane::sensor {

struct CopperRaster {
    static constexpr std::int16_t NoElectrode = -1;
    Point origin; // the lower-left corner of cell (0, 0), mm
    double cellMm = 0.0;
    int columns = 0;
    int rows = 0;
    // Row by row from y = origin.y upward: the electrode's index in the
    // sensor's list, or NoElectrode.
    std::vector<std::int16_t> owner;

    std::int16_t At(int column, int row) const
    {
        return owner[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns)
            + static_cast<std::size_t>(column)];
    }
    Point CellCentre(int column, int row) const
    {
        return { origin.x + (column + 0.5) * cellMm, origin.y + (row + 0.5) * cellMm };
    }
};

// The cells of `cellMm` that cover `extent` (whole cells, from its lower-left
// corner), with the copper of the electrodes on `layer`. Throws
// std::length_error beyond maxCells cells.
CopperRaster RasteriseLayer(const Sensor& sensor, CopperLayer layer, const Box& extent,
    double cellMm, std::size_t maxCells = std::size_t { 1 } << 28);

} // namespace quorvane::sensor
