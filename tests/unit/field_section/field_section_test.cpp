// The cross-section of a field on grids made for the purpose: its samples
// are the grid's own values at its nodes and the grid's blend between them;
// on a potential whose field is known in closed form (uniform, vertical) the
// equipotentials lie at their heights, the field lines run straight from
// Cin, are seeded by flux and end on the finger; the conductors the line
// cuts and the layers are where the grid and the stack-up put them.
#include "field_section/field_section.h"
#include "physics/layout_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Coordinates from one wall to the other in equal steps (exact in binary).
std::vector<double> Axis(double low, double high, double step)
{
    std::vector<double> axis;
    for (double at = low; at <= high; at += step)
        axis.push_back(at);
    return axis;
}

double NodeAt(const std::vector<double>& axis, int node)
{
    return axis[static_cast<std::size_t>(node) + 1];
}

StackUp DefaultStackUp()
{
    return {};
}

// A box 20 x 4 x 10 mm with a Cin sheet over x in [-4, 4] at z = 0 and,
// when asked for, a finger column over x in [-1, 1] from the cover's top
// (1 mm) up. Its potential: either a uniform field, 1 V at the layout plane
// falling by 0.25 V a mm up and down, or a value of its own at every node.
struct SlabGrid {
    FieldGrid grid { Axis(-10.0, 10.0, 0.5), Axis(-2.0, 2.0, 0.5), Axis(-5.0, 5.0, 0.25) };
    std::vector<double> potential;

    explicit SlabGrid(bool finger = false, bool uniformField = true)
    {
        potential.resize(grid.NodeCount());
        for (int k = 0; k < grid.nz; ++k)
            for (int j = 0; j < grid.ny; ++j)
                for (int i = 0; i < grid.nx; ++i) {
                    const double x = NodeAt(grid.x, i), z = NodeAt(grid.z, k);
                    const std::size_t n = grid.Index(i, j, k);
                    potential[n] = uniformField ? 1.0 - 0.25 * std::abs(z)
                                                : std::sin(0.7 * x + 1.3 * z + 0.1 * j);
                    if (z == 0.0 && std::abs(x) <= 4.0)
                        grid.conductor[n] = CinConductor;
                    if (finger && z >= 1.0 && std::abs(x) <= 1.0)
                        grid.conductor[n] = FingerConductor;
                }
    }
};

// Along the columns at y = 0.5 mm (a node plane), from x = -6 to 6 mm.
const SectionLine AlongX { { -6.0, 0.5 }, { 6.0, 0.5 } };

TEST(FieldSectionSample, IsTheNodesOwnValueAtNodesOnTheLineAndTheirBlendBetween)
{
    const SlabGrid slab(false, false);
    const FieldGrid& g = slab.grid;
    const int j = 4; // y = 0.5 mm
    ASSERT_EQ(NodeAt(g.y, j), AlongX.from[1]);
    int nodesOnTheLine = 0;
    for (int k = 0; k < g.nz; ++k)
        for (int i = 0; i < g.nx; ++i) {
            const double x = NodeAt(g.x, i), z = NodeAt(g.z, k);
            if (x < AlongX.from[0] || x > AlongX.to[0])
                continue;
            ++nodesOnTheLine;
            const double node = slab.potential[g.Index(i, j, k)];
            EXPECT_EQ(SampleSectionAt(g, slab.potential, AlongX, { x, 0.5 }, z).value, node)
                << x << " " << z;
            // By its distance along the line: the same node, to rounding.
            EXPECT_NEAR(SampleSection(g, slab.potential, AlongX, x + 6.0, z).value, node, 1e-15);
            // A quarter of the way to the next node along the line, and
            // along z: the blend of the two nodes.
            if (i + 1 < g.nx && k + 1 < g.nz) {
                const double right = slab.potential[g.Index(i + 1, j, k)];
                const double above = slab.potential[g.Index(i, j, k + 1)];
                EXPECT_DOUBLE_EQ(SampleSection(g, slab.potential, AlongX, x + 6.0 + 0.125, z).value,
                    0.75 * node + 0.25 * right);
                EXPECT_DOUBLE_EQ(
                    SampleSection(g, slab.potential, AlongX, x + 6.0, z + 0.0625).value,
                    0.75 * node + 0.25 * above);
            }
        }
    EXPECT_EQ(nodesOnTheLine, 25 * g.nz);
}

// An oblique line sees the uniform field's gradient unchanged along z and
// none along itself; its potential is the closed form's.
TEST(FieldSectionSample, ProjectsTheGradientOntoTheSection)
{
    const SlabGrid slab;
    const SectionLine oblique { { -5.0, -1.5 }, { 5.0, 1.5 } };
    for (const double s : { 0.3, 2.2, 5.0, 9.7 })
        for (const double z : { -2.3, -0.1, 0.1, 1.7 }) {
            const SectionSample at = SampleSection(slab.grid, slab.potential, oblique, s, z);
            EXPECT_NEAR(at.value, 1.0 - 0.25 * std::abs(z), 1e-12);
            EXPECT_NEAR(at.alongS, 0.0, 1e-12);
            EXPECT_NEAR(at.alongZ, z > 0 ? -0.25 : 0.25, 1e-12);
        }
}

TEST(FieldSection, HasTheWindowLayersAndConductorsOfTheStackAndTheGrid)
{
    const SlabGrid slab(true);
    const FieldSection f = MakeFieldSection(slab.grid, slab.potential, AlongX, DefaultStackUp());
    // The stack (1.6 + 1 mm) with as much again above and half below.
    EXPECT_DOUBLE_EQ(f.zLow, -1.6 - 1.3);
    EXPECT_DOUBLE_EQ(f.zHigh, 1.0 + 2.6);
    ASSERT_EQ(f.layers.size(), 4u);
    const char* names[] = { "air", "substrate", "cover", "air" };
    const double bounds[] = { -2.9, -1.6, 0.0, 1.0, 3.6 };
    for (std::size_t n = 0; n < f.layers.size(); ++n) {
        EXPECT_EQ(f.layers[n].name, names[n]);
        EXPECT_DOUBLE_EQ(f.layers[n].zLow, bounds[n]);
        EXPECT_DOUBLE_EQ(f.layers[n].zHigh, bounds[n + 1]);
    }
    EXPECT_EQ(f.layers[1].relativePermittivity, 4.4);
    EXPECT_EQ(f.layers[2].relativePermittivity, 3.0);
    // Cin's sheet over x in [-4, 4], the finger over [-1, 1]: s = x + 6.
    const double step = f.LengthMm() / (4 * f.columns);
    ASSERT_EQ(f.conductors.size(), 2u);
    EXPECT_EQ(f.conductors[0].conductor, CinConductor);
    EXPECT_NEAR(f.conductors[0].sLow, 2.0, step);
    EXPECT_NEAR(f.conductors[0].sHigh, 10.0, step);
    EXPECT_EQ(f.conductors[0].zLow, 0.0);
    EXPECT_EQ(f.conductors[0].zHigh, 0.0);
    EXPECT_EQ(f.conductors[1].conductor, FingerConductor);
    EXPECT_NEAR(f.conductors[1].sLow, 5.0, step);
    EXPECT_NEAR(f.conductors[1].sHigh, 7.0, step);
    EXPECT_EQ(f.conductors[1].zLow, 1.0);
    EXPECT_EQ(f.conductors[1].zHigh, f.zHigh);
}

// The uniform field's equipotentials are level at z = ±4 (1 - V) mm, each
// piece within rounding of its height, across the whole window.
TEST(FieldSection, DrawsEquipotentialsAtTheirHeights)
{
    const SlabGrid slab;
    const FieldSection f = MakeFieldSection(slab.grid, slab.potential, AlongX, DefaultStackUp());
    ASSERT_EQ(f.equipotentials.size(), EquipotentialVolts.size());
    for (const Equipotential& e : f.equipotentials) {
        const double height = 4.0 * (1.0 - e.volts);
        const int sides = (height < f.zHigh) + (-height > f.zLow);
        // One piece per raster column crossed, on each side in the window.
        EXPECT_EQ(e.pieces.size(), static_cast<std::size_t>(sides * (f.columns - 1))) << e.volts;
        for (const SectionPolyline& piece : e.pieces)
            for (const SectionPoint& p : piece)
                EXPECT_NEAR(std::abs(p[1]), height, 1e-9) << e.volts;
    }
}

// In the uniform field every line leaves Cin straight up or down and runs
// to the window's edge; the seeds follow the flux, which the cover and the
// substrate take in proportion to their permittivities (3 : 4.4), evenly
// along Cin.
TEST(FieldSection, TracesStraightFieldLinesSeededByFlux)
{
    const SlabGrid slab;
    const FieldSection f = MakeFieldSection(slab.grid, slab.potential, AlongX, DefaultStackUp());
    ASSERT_EQ(f.fieldLines.size(), static_cast<std::size_t>(FieldLinesWithoutFinger));
    const double step = (f.zHigh - f.zLow) / 400.0;
    std::vector<double> up, down;
    for (const SectionPolyline& line : f.fieldLines) {
        ASSERT_GE(line.size(), 2u);
        const bool upward = line.front()[1] > 0;
        (upward ? up : down).push_back(line.front()[0]);
        EXPECT_GE(line.front()[0], 2.0);
        EXPECT_LE(line.front()[0], 10.0);
        for (const SectionPoint& p : line)
            EXPECT_EQ(p[0], line.front()[0]);
        EXPECT_NEAR(line.back()[1], upward ? f.zHigh : f.zLow, step);
    }
    EXPECT_NEAR(static_cast<double>(up.size()), 40.0 * 3.0 / 7.4, 1.0);
    EXPECT_NEAR(static_cast<double>(down.size()), 40.0 * 4.4 / 7.4, 1.0);
    // Cin's 8 mm carry 8 (3 + 4.4) 0.25 eps0 V of flux, 40 lines' worth.
    for (const auto& [side, permittivity] : { std::pair { &up, 3.0 }, std::pair { &down, 4.4 } }) {
        std::vector<double> seeds = *side;
        std::sort(seeds.begin(), seeds.end());
        const double spacing = 8.0 * 7.4 / (40.0 * permittivity);
        for (std::size_t n = 1; n < seeds.size(); ++n)
            EXPECT_NEAR(seeds[n] - seeds[n - 1], spacing, 2 * step);
    }
}

// With the finger over part of Cin the lines below it end on its bottom, the
// others run on; the same flux a line gives the same count.
TEST(FieldSection, EndsFieldLinesOnTheFinger)
{
    const SlabGrid free, touched(true);
    const FieldSection without
        = MakeFieldSection(free.grid, free.potential, AlongX, DefaultStackUp());
    const FieldSection with = MakeFieldSection(
        touched.grid, touched.potential, AlongX, DefaultStackUp(), without.fluxPerLine);
    EXPECT_EQ(with.fluxPerLine, without.fluxPerLine);
    ASSERT_EQ(with.fieldLines.size(), without.fieldLines.size());
    const double step = (with.zHigh - with.zLow) / 400.0;
    int ended = 0;
    for (const SectionPolyline& line : with.fieldLines) {
        const double s = line.front()[0];
        const bool underFinger = line.front()[1] > 0 && s > 5.0 + step && s < 7.0 - step;
        if (underFinger) {
            ++ended;
            EXPECT_NEAR(line.back()[1], 1.0, step);
        } else if (line.front()[1] > 0 && (s < 5.0 - step || s > 7.0 + step)) {
            EXPECT_NEAR(line.back()[1], with.zHigh, step);
        }
    }
    EXPECT_GE(ended, 3);
}

struct DefaultLineCase {
    const char* name;
    PatternGridData layout;
    FieldSolveSetting setting;
    SectionLine expected;
};

PatternGridData Fill(PatternGridData layout, CellKind kind, int c0, int r0, int c1, int r1)
{
    for (int column = c0; column <= c1; ++column)
        for (int row = r0; row <= r1; ++row)
            layout.At(column, row) = kind;
    return layout;
}

std::vector<DefaultLineCase> DefaultLineCases()
{
    const PatternGridData pads
        = Fill(Fill(PatternGridData {}, Cin, 10, 10, 17, 17), Cdrv, 21, 10, 28, 17);
    const PatternGridData touched = Fill(pads, Finger, 18, 10, 20, 13);
    FieldSolveSetting plain;
    FieldSolveSetting disc;
    disc.fingerDisc = FingerDisc { 8.0, PlanePointMm { 16.0, 3.0 } };
    FieldSolveSetting narrowBox;
    narrowBox.stackUp.marginMm = 1.0;
    // Cells at 0.5 mm: the pads over x 5 to 14.5 mm, the room beside them
    // the stack's 2.6 mm.
    return {
        { "ThroughTheFingerCells", touched, plain, { { 2.4, 6.0 }, { 17.1, 6.0 } } },
        { "ThroughCinWithoutAFinger", pads, plain, { { 2.4, 7.0 }, { 17.1, 7.0 } } },
        { "ThroughARoundFingersCentre", pads, disc, { { 2.4, 3.0 }, { 22.6, 3.0 } } },
        { "InsideTheBox", Fill(PatternGridData {}, Cin, 0, 0, 3, 3), narrowBox,
            { { -1.0, 1.0 }, { 4.6, 1.0 } } },
        // A finger in the gap between a slider's drive and its pads: its row
        // meets no Cin, its column does, across the rows 8 to 13.
        { "AlongTheRowsWhereOnlyTheyMeetCin",
            Fill(Fill(Fill(PatternGridData {}, Cin, 10, 12, 17, 13), Cdrv, 10, 8, 17, 8), Finger,
                12, 10, 14, 10),
            plain, { { 6.75, 1.4 }, { 6.75, 9.6 } } },
    };
}

class DefaultSectionLineOf : public testing::TestWithParam<DefaultLineCase> { };

TEST_P(DefaultSectionLineOf, RunsThroughTheFingersAxisAcrossTheElectrodes)
{
    const DefaultLineCase& c = GetParam();
    const SectionLine line = DefaultSectionLine(c.layout, c.setting);
    for (std::size_t axis = 0; axis < 2; ++axis) {
        EXPECT_NEAR(line.from[axis], c.expected.from[axis], 1e-12) << axis;
        EXPECT_NEAR(line.to[axis], c.expected.to[axis], 1e-12) << axis;
    }
    // Along one axis exactly: the picture names the other's coordinate.
    EXPECT_TRUE(line.from[0] == line.to[0] || line.from[1] == line.to[1]);
    EXPECT_EQ(SectionLineProblem(line, c.setting.stackUp), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, DefaultSectionLineOf, testing::ValuesIn(DefaultLineCases()),
    [](const auto& test) { return std::string(test.param.name); });

struct LineProblemCase {
    const char* name;
    SectionLine line;
    const char* problem; // a part of the sentence; empty: accepted
};

class SectionLineProblemOf : public testing::TestWithParam<LineProblemCase> { };

TEST_P(SectionLineProblemOf, SaysWhatIsWrong)
{
    // The default box: x from -10 to 50 mm, y from -10 to 42 mm.
    const LineProblemCase& c = GetParam();
    const std::string problem = SectionLineProblem(c.line, DefaultStackUp());
    if (std::string(c.problem).empty())
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Lines, SectionLineProblemOf,
    testing::Values(LineProblemCase { "Inside", { { 0, 0 }, { 20, 16 } }, "" },
        LineProblemCase { "OnTheWalls", { { -10, -10 }, { 50, 42 } }, "" },
        LineProblemCase { "BeyondTheRight", { { 0, 0 }, { 50.5, 0 } }, "x from -10 to 50 mm" },
        LineProblemCase { "BeyondTheBottom", { { 0, 43 }, { 1, 0 } }, "y from -10 to 42 mm" },
        LineProblemCase { "NotANumber", { { std::nan(""), 0 }, { 1, 0 } }, "inside" },
        LineProblemCase { "Point", { { 3, 4 }, { 3, 4 } }, "at least 0.001 mm long" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
