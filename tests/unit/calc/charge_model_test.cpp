/*
 * Checks how a painted grid becomes charges. TakeCensus counts the conductors of a pass,
 * PointCount turns those counts into a size, and BuildChargeModel lays out the positions, the
 * matrix of inverse distances with its row and column sums, the edge masks and the drive coupling.
 * A cell's centre lies at 10 * column - 395 and 10 * row - 395, so expected values can be worked
 * out by hand. Where doubles are compared by their bits, the expected sums must add in the model's
 * own order.
 */
#include "calc/charge_model.h"
#include "calc/conductor_census.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <new>
#include <ostream>
#include <vector>

namespace {

struct PlacedCell {
    int column;
    int row;
    // Takes any number, so a test can also place values that are no known kind, such as 7 and -1.
    CellKind kind;
};

// A cell listed twice keeps its last kind; otherwise the order of the list has no effect on the
// grid.
PatternGridData GridOf(std::initializer_list<PlacedCell> cells)
{
    PatternGridData grid;
    for (const auto& c : cells)
        grid.At(c.column, c.row) = c.kind;
    return grid;
}

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The census and the model must get the same finger kind, or the counts would not match the cells
// taken as charges.
ChargeModel Build(const PatternGridData& grid, CellKind fingerKind, double& driveCoupling)
{
    return BuildChargeModel(grid, fingerKind, TakeCensus(grid, fingerKind), driveCoupling);
}

TEST(ChargeModel, OneCinBesideOneCdrv)
{
    const PatternGridData grid = GridOf({ { 40, 30, Cin }, { 41, 30, Cdrv } });
    double driveCoupling = 0.0;
    const ChargeModel model = Build(grid, Finger, driveCoupling);

    EXPECT_EQ(model.CinX, std::vector<double>({ 5.0 }));
    EXPECT_EQ(model.CinY, std::vector<double>({ -95.0 }));
    EXPECT_EQ(model.CdrvX, std::vector<double>({ 15.0 }));
    ASSERT_EQ(model.CoefficientMatrix.size(), 1u);
    ASSERT_EQ(model.CoefficientMatrix[0].size(), 1u);
    // The centres are 10 apart, and a coefficient is one over the distance. With a single pair,
    // both weights equal that coefficient.
    EXPECT_EQ(Bits(model.CoefficientMatrix[0][0]), Bits(0.1));
    EXPECT_EQ(Bits(model.CinWeight[0]), Bits(0.1));
    EXPECT_EQ(Bits(model.CounterWeight[0]), Bits(0.1));
    // The coupling is sqrt(sum * 100) * 10 over the Cdrv coefficients, here sqrt(0.1 * 100) * 10,
    // about 31.6.
    EXPECT_EQ(Bits(driveCoupling), Bits(std::sqrt(10.0) * 10.0));
}

TEST(ChargeModel, ChargesStandInColumnMajorScanOrder)
{
    // Placed out of order on purpose; column decides first, then row.
    const PatternGridData grid = GridOf({ { 3, 5, Cin }, { 2, 9, Cin }, { 2, 1, Cin },
        { 70, 2, GND }, { 10, 50, Cdrv }, { 10, 3, Cdrv }, { 5, 5, GND } });
    double driveCoupling = 0.0;
    const ChargeModel model = Build(grid, Finger, driveCoupling);
    // Cells (2, 1), (2, 9) and (3, 5) in this order: column 2 gives x = -375, and rows 1 and 9
    // give y = -385 and -305.
    EXPECT_EQ(model.CinX, std::vector<double>({ -375.0, -375.0, -365.0 }));
    EXPECT_EQ(model.CinY, std::vector<double>({ -385.0, -305.0, -345.0 }));
    EXPECT_EQ(model.CdrvY, std::vector<double>({ -365.0, 105.0 }));
    EXPECT_EQ(model.GndX, std::vector<double>({ -345.0, 305.0 }));
    // Columns: both Cdrv charges, then both GND charges.
    ASSERT_EQ(model.CoefficientMatrix[0].size(), 4u);
    // Three columns and four rows apart make 30 and 40, so the distance is exactly 50.
    const double toFirstGnd = std::sqrt(30.0 * 30.0 + 40.0 * 40.0); // (2,1) to (5,5)
    EXPECT_EQ(Bits(model.CoefficientMatrix[0][2]), Bits(1.0 / toFirstGnd));
}

TEST(ChargeModel, WeightsAreRowAndColumnSumsInOrder)
{
    const PatternGridData grid = GridOf({ { 10, 10, Cin }, { 11, 12, Cin }, { 30, 20, Cdrv },
        { 5, 40, GND }, { 60, 60, Finger }, { 61, 61, NoFingerKind } });
    double driveCoupling = 0.0;
    const ChargeModel model = Build(grid, Finger, driveCoupling);
    ASSERT_EQ(model.CounterWeight.size(), 3u);
    const auto& m = model.CoefficientMatrix;
    // Floating-point addition depends on its order, so the sums start at 0.0 and take the columns
    // as Cdrv, GND, finger.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Bits(model.CinWeight[i]), Bits(((0.0 + m[i][0]) + m[i][1]) + m[i][2]));
    for (std::size_t col = 0; col < 3; ++col)
        EXPECT_EQ(Bits(model.CounterWeight[col]), Bits((0.0 + m[0][col]) + m[1][col]));
    // Only column 0, the one Cdrv charge, enters the coupling; GND and finger do not. That is why
    // it stays the same below, when another cell serves as the finger.
    EXPECT_EQ(Bits(driveCoupling), Bits(std::sqrt((0.0 + m[0][0] + m[1][0]) * 100.0) * 10.0));

    // Without the finger the painted Finger cell is no charge, and the 9 a
    // file may hold is.
    double withoutFinger = 0.0;
    const ChargeModel pass0 = Build(grid, NoFingerKind, withoutFinger);
    // Column 61 gives 10 * 61 - 395 = 215; the painted Finger cell in column 60 would give 205.
    EXPECT_EQ(pass0.FingerX, std::vector<double>({ 215.0 }));
    EXPECT_EQ(Bits(withoutFinger), Bits(driveCoupling));
}

struct MaskCase {
    const char* name;
    std::vector<PlacedCell> cins;
    // A sum of 1 for a Cin cell above, 2 below, 4 to the left and 8 to the right. A cell with Cin
    // to its right and below has 8 + 2 = 10.
    std::vector<std::uint8_t> masks; // in charge order
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class EdgeMaskTest : public ::testing::TestWithParam<MaskCase> { };

TEST_P(EdgeMaskTest, MarksTheCinNeighbours)
{
    PatternGridData grid;
    for (const auto& c : GetParam().cins)
        grid.At(c.column, c.row) = c.kind;
    // Gives the model a counter charge, far enough from the Cin cells of every case to touch none.
    grid.At(40, 40) = Cdrv;
    double driveCoupling = 0.0;
    EXPECT_EQ(Build(grid, Finger, driveCoupling).EdgeMask, GetParam().masks);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, EdgeMaskTest,
    ::testing::Values(
        // Top left 10, bottom left 9, top right 6, bottom right 5 (charge
        // order is column by column).
        MaskCase { "Block", { { 5, 5, Cin }, { 6, 5, Cin }, { 5, 6, Cin }, { 6, 6, Cin } },
            { 10, 9, 6, 5 } },
        MaskCase { "SideBySide", { { 5, 5, Cin }, { 6, 5, Cin } }, { 8, 4 } },
        MaskCase { "CornerOnly", { { 5, 5, Cin }, { 6, 6, Cin } }, { 0, 0 } },
        MaskCase { "OtherKindsDoNotCount",
            { { 5, 5, Cin }, { 6, 5, GND }, { 4, 5, Finger }, { 5, 4, Cdrv } }, { 0 } },
        // Outside the grid counts as not Cin: a cell on the border has only
        // its inner neighbours.
        MaskCase { "TopLeftCorner", { { 0, 0, Cin }, { 1, 0, Cin }, { 0, 1, Cin } }, { 10, 1, 4 } },
        MaskCase { "BottomRightCorner", { { 79, 79, Cin }, { 78, 79, Cin }, { 79, 78, Cin } },
            { 8, 2, 5 } }),
    [](const auto& test) { return test.param.name; });

struct CensusCase {
    ConductorCensus census;
    std::int32_t pointCount;
};

class PointCountTest : public ::testing::TestWithParam<CensusCase> { };

TEST_P(PointCountTest, CountsFiveDoublesPerChargeAndOnePerPair)
{
    EXPECT_EQ(PointCount(GetParam().census), GetParam().pointCount);
}

// The second case has 2 Cin cells and 3 + 4 + 5 = 12 counter cells: 5 * 14 + 2 * 12 = 94.
INSTANTIATE_TEST_SUITE_P(Sizes, PointCountTest,
    ::testing::Values(CensusCase { { 1, 1, 0, 0 }, 11 }, CensusCase { { 2, 3, 4, 5 }, 94 },
        CensusCase { { 20, 3996, 0, 0 }, 100000 }, CensusCase { { 18, 4344, 0, 0 }, 100002 },
        CensusCase { { 0, 0, 0, 0 }, 0 }));

TEST(Census, CountsTheKindsOfThePass)
{
    const PatternGridData grid = GridOf({ { 0, 0, Cin }, { 1, 0, Cdrv }, { 2, 0, Cdrv },
        { 3, 0, GND }, { 4, 0, Finger }, { 5, 0, NoFingerKind }, { 6, 0, 7 }, { 7, 0, -1 } });
    // Each pass counts one finger cell, but a different one: the kind it was given. The cells
    // holding 7 and -1 count nowhere.
    EXPECT_EQ(TakeCensus(grid, NoFingerKind), (ConductorCensus { 1, 2, 1, 1 }));
    EXPECT_EQ(TakeCensus(grid, Finger), (ConductorCensus { 1, 2, 1, 1 }));
    const PatternGridData painted = GridOf({ { 0, 0, Cin }, { 4, 0, Finger }, { 4, 1, Finger } });
    EXPECT_EQ(TakeCensus(painted, NoFingerKind), (ConductorCensus { 1, 0, 0, 0 }));
    EXPECT_EQ(TakeCensus(painted, Finger), (ConductorCensus { 1, 0, 0, 2 }));
}

TEST(ChargeModel, AllocationFailureSeamThrowsBadAlloc)
{
    const PatternGridData grid = GridOf({ { 40, 30, Cin }, { 41, 30, Cdrv } });
    double driveCoupling = 0.0;
    {
        // The failure lasts only for this block, and the build after it shows that ending the
        // object restores normal allocation.
        const ChargeModelAllocationFailure failing;
        EXPECT_THROW(Build(grid, Finger, driveCoupling), std::bad_alloc);
    }
    EXPECT_NO_THROW(Build(grid, Finger, driveCoupling));
}

} // namespace
