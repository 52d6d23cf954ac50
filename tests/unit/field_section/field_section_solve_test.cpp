// The sections of real solves: the field a run keeps is the solve behind its
// figures (its charges are the level's figures, to the bit), a section's
// samples are that solve's nodal values at the nodes on its line, and under
// a wide finger resting on the cover over a wide Cin the potential across
// the cover is the parallel plates' closed form, 1 V - z / t, its field
// lines straight up onto the finger.
#include "../physics/pads_with_finger.h"
#include "field_section/field_section.h"
#include "field_section/field_sections.h"
#include "physics/capacitance_solve.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

CapacitanceFigures Solve(const PatternGridData& layout, FieldSolveSetting setting, bool keepField)
{
    CapacitanceRequest request;
    request.setting = setting;
    request.keepField = keepField;
    auto figures = SolveCapacitance(layout, request);
    EXPECT_TRUE(figures.has_value());
    return figures.value_or(CapacitanceFigures {});
}

std::vector<double> Charges(const FieldSolution& solution)
{
    return ConductorCharges(solution.grid, solution.potential, LayoutConductorCount);
}

TEST(FieldSectionSolveSlow, KeepsTheSolveBehindTheFiguresAndChangesNone)
{
    const PatternGridData pads = PadsWithFingerBetween();
    const CapacitanceFigures plain = Solve(pads, {}, false);
    const CapacitanceFigures kept = Solve(pads, {}, true);
    EXPECT_FALSE(plain.field.has_value());
    ASSERT_TRUE(kept.field.has_value());
    EXPECT_EQ(kept.cm0, plain.cm0);
    EXPECT_EQ(kept.cm1, plain.cm1);
    EXPECT_EQ(kept.cp, plain.cp);
    const SolvedField& field = *kept.field;
    EXPECT_EQ(field.untouched.grid.NodeCount(), kept.nodes);
    const std::vector<double> untouched = Charges(field.untouched);
    EXPECT_EQ(untouched[CinConductor], kept.levels[0].cp);
    EXPECT_EQ(-untouched[CdrvConductor], kept.levels[0].cm0);
    ASSERT_TRUE(field.touched.has_value());
    EXPECT_EQ(-Charges(*field.touched)[CdrvConductor], kept.levels[0].cm1.value());
}

// A floating finger's field is the grounded one plus the finger's own
// column at the finger's potential: it carries no net charge, and its Cm1 is
// the figure's (to the rounding of a sum of two fields' charges).
TEST(FieldSectionSolveSlow, KeepsAFloatingFingersFieldUnderTheModel)
{
    FieldSolveSetting setting;
    setting.fingerModel.kind = FingerModel::Kind::Floating;
    const CapacitanceFigures kept = Solve(PadsWithFingerBetween(), setting, true);
    ASSERT_TRUE(kept.field && kept.field->touched);
    const std::vector<double> q = Charges(*kept.field->touched);
    EXPECT_NEAR(-q[CdrvConductor], kept.levels[0].cm1.value(), 1e-9 * kept.cp);
    EXPECT_NEAR(q[FingerConductor], 0.0, 1e-9 * kept.cp);
}

TEST(FieldSectionSolveSlow, SamplesTheSolvedNodalValuesOnTheLine)
{
    const CapacitanceFigures kept = Solve(PadsWithFingerBetween(), {}, true);
    ASSERT_TRUE(kept.field && kept.field->touched);
    for (const FieldSolution* solution : { &kept.field->untouched, &*kept.field->touched }) {
        const FieldGrid& g = solution->grid;
        // Along the columns on the pads' edge at 5 mm, a node plane.
        const int j = static_cast<int>(std::find(g.y.begin(), g.y.end(), 5.0) - g.y.begin() - 1);
        ASSERT_LT(j, g.ny);
        const SectionLine line { { 2.0, 5.0 }, { 17.0, 5.0 } };
        int nodes = 0;
        for (int k = 0; k < g.nz; ++k)
            for (int i = 0; i + 1 < g.nx; ++i) {
                const double x = g.x[static_cast<std::size_t>(i) + 1];
                const double z = g.z[static_cast<std::size_t>(k) + 1];
                if (x < 2.0 || x > 17.0 || std::abs(z) > 3.0)
                    continue;
                ++nodes;
                const double node = solution->potential[g.Index(i, j, k)];
                const double next = solution->potential[g.Index(i + 1, j, k)];
                const double nextX = g.x[static_cast<std::size_t>(i) + 2];
                EXPECT_EQ(SampleSectionAt(g, solution->potential, line, { x, 5.0 }, z).value, node);
                EXPECT_NEAR(
                    SampleSectionAt(g, solution->potential, line, { 0.5 * (x + nextX), 5.0 }, z)
                        .value,
                    0.5 * (node + next), 1e-12); // the midpoint's weight rounded
            }
        EXPECT_GT(nodes, 1000);
    }
}

TEST(FieldSectionSolveSlow, IsTheParallelPlatesFieldUnderAWideFinger)
{
    // Cin 20 mm square; a finger 14 mm across resting on the 1 mm cover over
    // its middle; a small Cdrv far off. 5 mm from the finger's rim the
    // fringe field is gone: between Cin (1 V) and the finger (0 V) the
    // potential falls linearly across the cover.
    PatternGridData layout;
    for (int column = 20; column < 60; ++column)
        for (int row = 12; row < 52; ++row)
            layout.At(column, row) = Cin;
    for (int column = 2; column < 4; ++column)
        for (int row = 2; row < 4; ++row)
            layout.At(column, row) = Cdrv;
    FieldSolveSetting setting;
    setting.fingerDisc = FingerDisc { 14.0, PlanePointMm { 20.0, 16.0 } };
    const CapacitanceFigures kept = Solve(layout, setting, true);
    ASSERT_TRUE(kept.field && kept.field->touched);
    const SectionLine line = DefaultSectionLine(layout, setting);
    EXPECT_EQ(line.from[1], 16.0);
    const FieldSection f = MakeFieldSection(
        kept.field->touched->grid, kept.field->touched->potential, line, setting.stackUp);
    const double centre = 20.0 - line.from[0];
    // Stated tolerance: 0.2 % of Cin's volt, and of the plates' 1 V/mm.
    for (const double z : { 0.1, 0.25, 0.5, 0.75, 0.9 }) {
        const SectionSample at = SampleSection(
            kept.field->touched->grid, kept.field->touched->potential, line, centre, z);
        EXPECT_NEAR(at.value, 1.0 - z, 2e-3) << z;
        EXPECT_NEAR(at.alongZ, -1.0, 2e-3) << z;
        EXPECT_NEAR(at.alongS, 0.0, 2e-3) << z;
    }
    int straight = 0;
    for (const SectionPolyline& l : f.fieldLines) {
        if (l.front()[1] < 0 || std::abs(l.front()[0] - centre) > 2.0)
            continue;
        ++straight;
        EXPECT_NEAR(l.back()[1], 1.0, 0.02);
        EXPECT_NEAR(l.back()[0], l.front()[0], 0.01);
    }
    EXPECT_GE(straight, 3);
}

} // namespace
