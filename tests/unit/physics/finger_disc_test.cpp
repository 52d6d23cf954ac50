// Round fingers: which cells a disc covers, where it is centred, and that
// the solve stands it on the cover over whatever lies beneath.
#include "pads_with_finger.h"
#include "physics/capacitance_solve.h"
#include "physics/finger_disc.h"
#include "physics/layout_grid.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>

namespace {

int CountFingerCells(const PatternGridData& cells)
{
    int count = 0;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < GridRows; ++row)
            count += cells.At(column, row) == Finger ? 1 : 0;
    return count;
}

struct DiscCase {
    PlanePointMm centre;
    double diameter;
    int cells;
};

// At a pitch of 0.5 mm: a disc one pitch across on a cell's centre covers
// that cell; two pitches across on a centre also reaches the four
// neighbours' centres on its rim; on a cell corner it covers the four cells
// around it; at the layout's corner only the one cell inside the layout.
TEST(DiscFingerCells, CellsWhoseCentresLieWithinTheDisc)
{
    const DiscCase cases[] = { { { 10.25, 10.25 }, 0.5, 1 }, { { 10.25, 10.25 }, 1.0, 5 },
        { { 10.0, 10.0 }, 1.0, 4 }, { { 10.0, 10.0 }, 0.7, 0 }, { { 0.0, 0.0 }, 1.0, 1 } };
    for (const DiscCase& c : cases)
        EXPECT_EQ(CountFingerCells(DiscFingerCells(c.centre, c.diameter, 0.5)), c.cells)
            << c.diameter << " mm at (" << c.centre[0] << ", " << c.centre[1] << ")";
}

// A 9 mm finger: about its area in cells, symmetric about its centre.
TEST(DiscFingerCells, ADesignersFingerIsRoundAndSymmetric)
{
    const double pitch = 0.5, diameter = 9.0;
    const PatternGridData cells = DiscFingerCells({ 20.0, 16.0 }, diameter, pitch);
    const double area = std::numbers::pi * diameter * diameter / 4.0 / (pitch * pitch);
    EXPECT_NEAR(CountFingerCells(cells), area, 0.03 * area);
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            ASSERT_EQ(cells.At(column, row), cells.At(79 - column, 63 - row))
                << column << ", " << row;
}

TEST(PlaceFinger, ADiscReplacesTheLayoutsFingerCellsAroundTheirCentre)
{
    const PatternGridData layout = PadsWithFingerBetween();
    const auto centre = FingerCellsCentreMm(layout, 0.5);
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, (PlanePointMm { 9.75, 7.0 }));
    EXPECT_FALSE(FingerCellsCentreMm(PatternGridData {}, 0.5));

    const FingerPlacement own = PlaceFinger(layout, std::nullopt, StackUp {});
    EXPECT_TRUE(own.hasFinger);
    EXPECT_EQ(own.layout, layout);
    EXPECT_EQ(own.fingerCells, layout);

    const FingerPlacement disc = PlaceFinger(layout, FingerDisc { 4.0, std::nullopt }, StackUp {});
    EXPECT_TRUE(disc.hasFinger);
    EXPECT_EQ(CountFingerCells(disc.layout), 0);
    EXPECT_EQ(disc.fingerCells, DiscFingerCells(*centre, 4.0, 0.5));
    EXPECT_EQ(disc.fingerCells.At(17, 13), Finger) << "the disc reaches over Cin";

    const FingerPlacement elsewhere = PlaceFinger(
        PatternGridData {}, FingerDisc { 4.0, PlanePointMm { 5.0, 5.0 } }, StackUp {});
    EXPECT_TRUE(elsewhere.hasFinger);
    EXPECT_FALSE(
        PlaceFinger(PatternGridData {}, FingerDisc { 4.0, std::nullopt }, StackUp {}).hasFinger)
        << "nowhere to centre it";
}

TEST(PlaceFinger, DiscsWithoutCellsAreRefused)
{
    for (double diameter : { 0.0, -1.0, std::nan(""), HUGE_VAL, 1e-4, 1e300 }) {
        EXPECT_NE(FingerDiscProblem(diameter), "") << diameter;
        EXPECT_THROW(
            PlaceFinger(PadsWithFingerBetween(), FingerDisc { diameter, std::nullopt }, StackUp {}),
            std::invalid_argument)
            << diameter;
    }
    EXPECT_THROW(PlaceFinger({}, FingerDisc { 0.7, PlanePointMm { 10.0, 10.0 } }, StackUp {}),
        std::invalid_argument);
}

struct BoxCase {
    PlanePointMm centre;
    double diameter;
    bool fits;
};

// The layout is 40 x 32 mm at 0.5 mm a cell, the walls 2 mm beyond it: a
// 4 mm disc fits with its centre on the layout's edge and not a hair
// beyond, on either axis and either side; a disc wider than the box never.
TEST(PlaceFinger, ADiscMustFitInTheBox)
{
    StackUp s;
    s.marginMm = 2.0;
    const BoxCase cases[] = { { { 0.0, 16.0 }, 4.0, true }, { { -0.01, 16.0 }, 4.0, false },
        { { 40.0, 32.0 }, 4.0, true }, { { 20.0, 32.01 }, 4.0, false },
        { { 20.0, -0.01 }, 4.0, false }, { { 40.01, 16.0 }, 4.0, false },
        { { 20.0, 16.0 }, 36.0, true }, { { 20.0, 16.0 }, 36.1, false },
        { { std::nan(""), 16.0 }, 4.0, false }, { { 20.0, HUGE_VAL }, 4.0, false } };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.diameter << " mm at (" << c.centre[0] << ", " << c.centre[1] << ")");
        const std::string problem = DiscOutsideBoxProblem(c.centre, c.diameter, s);
        EXPECT_EQ(problem.empty(), c.fits) << problem;
        const FingerDisc disc { c.diameter, c.centre };
        if (c.fits)
            EXPECT_TRUE(PlaceFinger(PatternGridData {}, disc, s).hasFinger);
        else
            EXPECT_THROW(PlaceFinger(PatternGridData {}, disc, s), std::invalid_argument);
    }
    EXPECT_EQ(DiscOutsideBoxProblem({ -0.01, 16.0 }, 4.0, s),
        "a round finger of 4 mm at (-0.01, 16) mm reaches past the box's walls, which stand 2 mm "
        "beyond the layout's 40 x 32 mm: its centre must lie 2 mm or more inside them");
}

// The finger's cells given apart from the layout make the same mesh and
// grid as the layout's own Finger cells, and a finger over an electrode
// leaves the electrode in place beneath it.
TEST(LayoutGridFingerCells, FingerCellsApartFromTheLayout)
{
    const StackUp s;
    const PatternGridData layout = PadsWithFingerBetween();
    PatternGridData same = layout;
    for (CellKind& cell : same.cells)
        if (cell == Finger)
            cell = Empty;
    const FieldGrid own = BuildLayoutGrid(layout, s, true, 1.0);
    const FieldGrid given = BuildLayoutGrid(same, s, true, 1.0, layout);
    EXPECT_EQ(own.x, given.x);
    EXPECT_EQ(own.y, given.y);
    EXPECT_EQ(own.conductor, given.conductor);

    PatternGridData overCin;
    overCin.At(14, 14) = Finger; // a Cin cell of the layout
    const LayoutMesh mesh = BuildLayoutMesh(same, s, 1.0, overCin);
    const FieldGrid grid = BuildLayoutGrid(same, s, true, 1.0, overCin);
    // A node inside the cell, [7, 7.5] mm on both axes.
    const auto inside = [&](const std::vector<double>& axis) {
        for (std::size_t n = 1; n + 1 < axis.size(); ++n)
            if (axis[n] > 7.0 && axis[n] < 7.5)
                return static_cast<int>(n) - 1;
        ADD_FAILURE() << "no node inside the cell";
        return 0;
    };
    const int i = inside(grid.x), j = inside(grid.y);
    EXPECT_EQ(grid.conductor[grid.Index(i, j, mesh.planeK)], CinConductor);
    EXPECT_EQ(grid.conductor[grid.Index(i, j, mesh.fingerK)], FingerConductor);
    EXPECT_EQ(grid.conductor[grid.Index(i, j, mesh.fingerK - 1)], FreeNode);
}

// A round finger's staircase of edges adds mesh planes, and memory is
// judged with them.
TEST(LayoutGridFingerCells, MemoryIsJudgedWithTheRoundFingersMesh)
{
    const StackUp s;
    const PatternGridData layout = PadsWithFingerBetween();
    const FingerPlacement disc = PlaceFinger(layout, FingerDisc { 9.0, std::nullopt }, s);
    const double own = EstimatedSolveBytes(s, layout);
    EXPECT_EQ(EstimatedSolveBytes(s, layout, layout), own);
    EXPECT_GT(EstimatedSolveBytes(s, disc.layout, disc.fingerCells), own);
    const auto budget = static_cast<std::size_t>(own);
    EXPECT_EQ(ValidateStackUp(s, budget, layout), "");
    EXPECT_NE(ValidateStackUp(s, budget, disc.layout, disc.fingerCells).find("The grid would need"),
        std::string::npos);
}

// A disc whose cells are the layout's own Finger cells is the same finger:
// the same figures bit for bit. A larger disc takes more of the field.
TEST(RoundFingerSolveSlow, ADiscIsAFingerLikeTheLayoutsCells)
{
    CapacitanceRequest request;
    request.setting.stackUp.marginMm = 2.0;
    PatternGridData layout = PadsWithFingerBetween();
    for (CellKind& cell : layout.cells)
        if (cell == Finger)
            cell = Empty;
    const PlanePointMm centre { 9.75, 7.0 };
    const PatternGridData disc = DiscFingerCells(centre, 1.5, request.setting.stackUp.pitchMm);
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (disc.At(column, row) == Finger && layout.At(column, row) == Empty)
                layout.At(column, row) = Finger;
    const auto own = SolveCapacitance(layout, request);
    request.setting.fingerDisc = FingerDisc { 1.5, std::nullopt };
    const auto round = SolveCapacitance(layout, request);
    ASSERT_TRUE(own && own->cm1 && round && round->cm1);
    EXPECT_EQ(*round->cm1, *own->cm1);
    EXPECT_EQ(round->cm0, own->cm0);
    EXPECT_EQ(round->setting.fingerDisc, request.setting.fingerDisc);

    request.setting.fingerDisc = FingerDisc { 6.0, std::nullopt };
    const auto larger = SolveCapacitance(layout, request);
    ASSERT_TRUE(larger && larger->delta);
    EXPECT_LT(*larger->delta, *own->delta);
}

} // namespace
