/*
 * Checks SpiceFromMaxwell on one hand-worked matrix of three conductors, comparing names, mutual
 * capacitances and capacitances to the box exactly.
 */
#include "physics/capacitance_matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(SpiceFromMaxwell, MutualIsTheNegatedOffDiagonalAndToBoxTheRowSum)
{
    const MaxwellMatrix maxwell { { "Cin", "Cdrv", "GND" },
        { { 10.0, -4.0, -3.0 }, { -4.0, 12.0, -5.0 }, { -3.0, -5.0, 9.0 } } };
    const SpiceCapacitances spice = SpiceFromMaxwell(maxwell);
    EXPECT_EQ(spice.conductors, maxwell.conductors);
    const std::vector<std::vector<double>> mutual { { 0.0, 4.0, 3.0 }, { 4.0, 0.0, 5.0 },
        { 3.0, 5.0, 0.0 } };
    EXPECT_EQ(spice.mutual, mutual);
    // Each entry sums its Maxwell row: 10 - 4 - 3 = 3, -4 + 12 - 5 = 3, -3 - 5 + 9 = 1.
    const std::vector<double> toBox { 3.0, 3.0, 1.0 };
    EXPECT_EQ(spice.toBox, toBox);
}

} // namespace
