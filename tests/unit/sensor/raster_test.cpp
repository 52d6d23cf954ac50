/*
 * Rasterises small sensors whose areas are known in closed form and checks the grid's size, the
 * electrode index each cell holds, the separation of the two layers and the limit on the number of
 * cells.
 */
#include "sensor/raster.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace quorvane::sensor;

TEST(SensorRaster, CellsBelongToTheElectrodeOverTheirCentres)
{
    Sensor sensor;
    // An electrode's place in this list is the number its cells carry in `owner`: 0 the disc, 1
    // the ring, 2 the ground.
    sensor.electrodes.resize(3);
    sensor.electrodes[0].shapes = { DiscShape { { 0, 0 }, 10.0 } };
    sensor.electrodes[1].shapes = { RingShape { { 0, 0 }, 11.0, 13.0 } };
    sensor.electrodes[2].layer = CopperLayer::Bottom;
    sensor.electrodes[2].shapes = { RectShape { { -10, -10 }, { 10, 10 } } };
    const double cell = 0.05;
    const CopperRaster top
        = RasteriseLayer(sensor, CopperLayer::Top, Box { { -8, -8 }, { 8, 8 } }, cell);
    // 16 mm of box over cells of 0.05 mm gives 320 each way.
    EXPECT_EQ(top.columns, 320);
    EXPECT_EQ(top.rows, 320);
    std::size_t counts[2] = {};
    for (const std::int16_t owner : top.owner) {
        ASSERT_NE(owner, 2) << "the bottom layer's ground is not on the top";
        if (owner >= 0)
            ++counts[owner];
    }
    // The staircase's area error shrinks with the cell: within a cell's
    // width times the perimeter's tenth.
    const double disc = std::numbers::pi * 25.0;
    EXPECT_NEAR(counts[0] * cell * cell, disc, 0.1 * cell * 10.0 * std::numbers::pi);
    // Radii 6.5 and 5.5 squared; the 24 below is the sum of both edges' diameters, 11 + 13.
    const double ring = std::numbers::pi * (42.25 - 30.25);
    EXPECT_NEAR(counts[1] * cell * cell, ring, 0.1 * cell * 24.0 * std::numbers::pi);
    // Column 160 is centred at -8 + 160.5 * 0.05 = 0.025 mm.
    EXPECT_EQ(top.At(160, 160), 0) << "the centre is the button's";
    EXPECT_EQ(top.At(280, 160), 1) << "6 mm out lies on the ring";
    EXPECT_EQ(top.At(264, 160), CopperRaster::NoElectrode) << "5.2 mm out: the gap";
    const CopperRaster bottom
        = RasteriseLayer(sensor, CopperLayer::Bottom, Box { { -8, -8 }, { 8, 8 } }, 1.0);
    for (const std::int16_t owner : bottom.owner)
        EXPECT_EQ(owner, 2);
}

TEST(SensorRaster, RefusesMoreCellsThanAllowed)
{
    // The sensor can stay empty: 10000 by 10000 cells exceed the 1000 allowed whatever the copper.
    Sensor sensor;
    EXPECT_THROW(
        RasteriseLayer(sensor, CopperLayer::Top, Box { { 0, 0 }, { 100, 100 } }, 0.01, 1000),
        std::length_error);
}
