/*
 * Samples one layer's copper at the centres of square cells. The grid is sized and filled with
 * NoElectrode first, then the electrodes are painted in list order, so where two of them cover a
 * centre the later one keeps the cell.
 */
#include "sensor/raster.h"

#include "sensor/electrode_area.h"

#include <cmath>
#include <stdexcept>

namespace quorvane::sensor {

CopperRaster RasteriseLayer(
    const Sensor& sensor, CopperLayer layer, const Box& extent, double cellMm, std::size_t maxCells)
{
    if (!(cellMm > 0.0) || extent.Empty())
        throw std::invalid_argument("a raster needs cells of a positive size over a box");
    CopperRaster raster;
    raster.origin = extent.lo;
    raster.cellMm = cellMm;
    const double columns = std::ceil((extent.hi.x - extent.lo.x) / cellMm);
    const double rows = std::ceil((extent.hi.y - extent.lo.y) / cellMm);
    // Compared in doubles, before any cast or allocation, and written negated so that a NaN is
    // refused too.
    if (!(columns * rows <= static_cast<double>(maxCells)))
        throw std::length_error("the sensor's raster would have more cells than memory allows");
    // A box without width or height still gets one column or row.
    raster.columns = std::max(1, static_cast<int>(columns));
    raster.rows = std::max(1, static_cast<int>(rows));
    raster.owner.assign(
        static_cast<std::size_t>(raster.columns) * static_cast<std::size_t>(raster.rows),
        CopperRaster::NoElectrode);
    for (std::size_t e = 0; e < sensor.electrodes.size(); ++e) {
        const Electrode& electrode = sensor.electrodes[e];
        if (electrode.layer != layer)
            continue;
        const ElectrodeArea area(electrode);
        const Box& box = area.Bounds();
        // Only the cells whose centres lie within the electrode's box.
        const int c0 = std::max(
            0, static_cast<int>(std::floor((box.lo.x - raster.origin.x) / cellMm - 0.5)));
        // Centres lie half a cell in, hence the - 0.5: with cells of 0.1 mm, a box from 0.32 to
        // 0.58 gives columns floor(2.7) = 2 to ceil(5.3) = 6. The spare cells at the ends do no
        // harm, as Contains decides.
        const int c1 = std::min(raster.columns - 1,
            static_cast<int>(std::ceil((box.hi.x - raster.origin.x) / cellMm - 0.5)));
        const int r0 = std::max(
            0, static_cast<int>(std::floor((box.lo.y - raster.origin.y) / cellMm - 0.5)));
        const int r1 = std::min(raster.rows - 1,
            static_cast<int>(std::ceil((box.hi.y - raster.origin.y) / cellMm - 0.5)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (area.Contains(raster.CellCentre(c, r)))
                    raster.owner[static_cast<std::size_t>(r)
                            * static_cast<std::size_t>(raster.columns)
                        + static_cast<std::size_t>(c)]
                        = static_cast<std::int16_t>(e);
    }
    return raster;
}

} // namespace quorvane::sensor
