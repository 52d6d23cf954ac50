// Positions as a person reads them: the anchor cell's centre in mm from the
// grid's left and top edges, with as many decimals as the pitch needs.
#include "study/position_mm.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct PositionCase {
    const char* name;
    int column;
    int row;
    double pitchMm;
    const char* text;
};

class PositionTextTest : public testing::TestWithParam<PositionCase> { };

TEST_P(PositionTextTest, GivesTheCellsCentreInMmAndTheCellInBrackets)
{
    const PositionCase& c = GetParam();
    EXPECT_EQ(PositionText(c.column, c.row, c.pitchMm), c.text);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PositionTextTest,
    testing::Values(
        // The cell that the scales call x +0.25, y +3.75 at every pitch.
        PositionCase {
            "QuarterMillimetre", 40, 32, 0.25, "x 10.125 mm, y 8.125 mm [column 40, row 32]" },
        PositionCase { "OneMillimetre", 40, 32, 1.0, "x 40.5 mm, y 32.5 mm [column 40, row 32]" },
        PositionCase { "FirstCell", 0, 0, 0.5, "x 0.25 mm, y 0.25 mm [column 0, row 0]" },
        PositionCase { "WholeMillimetres", 1, 79, 2.0, "x 3 mm, y 159 mm [column 1, row 79]" },
        // 3.5 x 0.3 is 1.0500000000000000444 in binary: shown as written.
        PositionCase {
            "PitchNotExactInBinary", 3, 2, 0.3, "x 1.05 mm, y 0.75 mm [column 3, row 2]" }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MmTextTest, DropsOnlyTheZerosItDoesNotNeed)
{
    EXPECT_EQ(MmText(0.0), "0");
    EXPECT_EQ(MmText(10.0), "10");
    EXPECT_EQ(MmText(100.5), "100.5");
    EXPECT_EQ(MmText(0.0004), "0");
    EXPECT_EQ(MmText(-0.0004), "0");
    EXPECT_EQ(MmText(2.0005), "2.001"); // rounds to the micrometre, not to fewer decimals
}

} // namespace
