// One mesh's solves: the groups' charges split their conductor's, a group of
// its own is driven alone, the finger model turns a grounded solve into the
// model's on the groups too, a solve with the finger is the same bits
// whatever was solved before it, and the stop is asked before every solve.
#include "physics/layout_grid.h"
#include "physics/mesh_solve.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A Cdrv bar with two Cin pads beside it (two groups) and the finger between
// them, in a small box: quick solves.
PatternGridData TwoPads()
{
    PatternGridData pattern;
    pattern.cells.fill(Empty);
    for (int row = 20; row < 25; ++row) {
        pattern.At(30, row) = Cdrv;
        pattern.At(31, row) = Finger;
    }
    for (int row : { 20, 21, 23, 24 })
        pattern.At(32, row) = Cin;
    return pattern;
}

StackUp SmallBox()
{
    StackUp stackUp;
    stackUp.marginMm = 2.0;
    return stackUp;
}

// The upper pad is group 0, the lower group 1.
NodeGrouping Pads(bool ownConductors)
{
    NodeGrouping grouping;
    grouping.groups = 2;
    grouping.groupOfCell.fill(-1);
    for (int row : { 20, 21 })
        grouping.groupOfCell[CellIndex(32, row)] = 0;
    for (int row : { 23, 24 })
        grouping.groupOfCell[CellIndex(32, row)] = 1;
    grouping.ownConductors = ownConductors;
    return grouping;
}

constexpr double Density = 0.5;
// Two solves to a relative residual of 1e-8 agree to about this.
constexpr double SolveAgreement = 1e-6;

class MeshSolveTest : public testing::Test {
protected:
    const FingerPlacement placement_ = PlaceFinger(TwoPads(), std::nullopt, SmallBox());
    const StackUp stackUp_ = SmallBox();
};

TEST_F(MeshSolveTest, GroupsSplitTheirConductorsCharge)
{
    MeshSolve mesh(placement_, stackUp_, Density, Pads(false));
    EXPECT_EQ(mesh.ConductorCount(), LayoutConductorCount);
    for (bool withFinger : { false, true }) {
        SCOPED_TRACE(withFinger);
        const MeshCharges charges = mesh.SolveDriven(withFinger, CdrvConductor);
        ASSERT_EQ(charges.groups.size(), 2u);
        const double cin = charges.conductors[CinConductor];
        EXPECT_LT(cin, 0.0);
        EXPECT_NEAR(charges.groups[0] + charges.groups[1], cin, 1e-12 * std::fabs(cin));
        // Pads of one size beside one bar take about one half each.
        for (double pad : charges.groups)
            EXPECT_NEAR(pad / cin, 0.5, 0.01);
    }
}

TEST_F(MeshSolveTest, AGroupOfItsOwnIsDrivenAlone)
{
    MeshSolve whole(placement_, stackUp_, Density, Pads(false));
    MeshSolve own(placement_, stackUp_, Density, Pads(true));
    ASSERT_EQ(own.ConductorCount(), LayoutConductorCount + 2);

    // Both groups at 1 V are Cin at 1 V.
    const MeshCharges cin = whole.SolveDriven(false, CinConductor);
    const std::vector<double> bothPads { 0.0, 0.0, 0.0, 0.0, 1.0, 1.0 };
    const MeshCharges pads = own.Solve(false, bothPads);
    EXPECT_EQ(pads.conductors[CinConductor], 0.0) << "Cin's own conductor has no node left";
    const double cdrv = cin.conductors[CdrvConductor];
    EXPECT_NEAR(pads.conductors[CdrvConductor], cdrv, SolveAgreement * std::fabs(cdrv));
    for (std::size_t g = 0; g < 2; ++g)
        EXPECT_NEAR(pads.groups[g], cin.groups[g], SolveAgreement * std::fabs(cin.groups[g]));

    // One pad alone: the other, at 0 V, takes charge of the opposite sign.
    const MeshCharges upper = own.SolveDriven(false, LayoutConductorCount + 0);
    EXPECT_GT(upper.groups[0], 0.0);
    EXPECT_LT(upper.groups[1], 0.0);
    EXPECT_EQ(upper.groups[0], upper.conductors[LayoutConductorCount + 0]);
}

TEST_F(MeshSolveTest, FingerModelCorrectsTheGroupsToo)
{
    MeshSolve mesh(placement_, stackUp_, Density, Pads(false));
    const MeshCharges grounded = mesh.SolveDriven(true, CdrvConductor);
    const MeshCharges column = mesh.SolveDriven(true, FingerConductor);
    const FingerModel floating { FingerModel::Kind::Floating };
    const MeshCharges charges = UnderFingerModel(floating, grounded, column);
    // A floating finger carries no charge of its own.
    EXPECT_NEAR(charges.conductors[FingerConductor], 0.0,
        1e-12 * std::fabs(grounded.conductors[FingerConductor]));
    const double cin = charges.conductors[CinConductor];
    EXPECT_NE(cin, grounded.conductors[CinConductor]);
    EXPECT_NEAR(charges.groups[0] + charges.groups[1], cin, 1e-12 * std::fabs(cin));
    // A grounded finger needs no column.
    const MeshCharges same = UnderFingerModel({}, grounded, column);
    EXPECT_EQ(same.conductors, grounded.conductors);
    EXPECT_EQ(same.groups, grounded.groups);
}

// The finger's grid is solved on the finger-free grid's hierarchy whether or
// not the finger-free grid was solved first: a scan's row is the same bits
// whoever solved its mesh's finger-free figures.
TEST_F(MeshSolveTest, AFingerSolveIsTheSameBitsWhateverCameBefore)
{
    MeshSolve fresh(placement_, stackUp_, Density);
    const MeshCharges alone = fresh.SolveDriven(true, CinConductor);
    MeshSolve used(placement_, stackUp_, Density);
    used.SolveDriven(false, CinConductor);
    used.SolveDriven(false, CdrvConductor);
    const MeshCharges after = used.SolveDriven(true, CinConductor);
    EXPECT_EQ(after.conductors, alone.conductors);
    EXPECT_EQ(after.iterations, alone.iterations);
}

TEST_F(MeshSolveTest, AsksToStopBeforeEverySolve)
{
    int asked = 0;
    MeshSolve mesh(placement_, stackUp_, Density, {}, [&] { return ++asked > 2; });
    EXPECT_NO_THROW(mesh.SolveDriven(false, CinConductor));
    EXPECT_NO_THROW(mesh.SolveDriven(true, CinConductor));
    EXPECT_THROW(mesh.SolveDriven(true, CdrvConductor), SolveStopped);
    EXPECT_EQ(asked, 3);
}

} // namespace
