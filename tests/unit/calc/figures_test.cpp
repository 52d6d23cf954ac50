/*
 * Checks the three figures computed from two pass results and the drive coupling, both as caption
 * text sent to the host and as raw doubles. The rate of change is (r0 - r1) / r1 in percent, and
 * the sensitivity is that rate times the coupling times 0.01.
 */
#include "calc/figures.h"
#include "fake_host.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

const double oneCinBesideOneCdrv = std::sqrt(0.1 * 100.0) * 10.0;

struct FiguresCase {
    double r0;
    double r1;
    double driveCoupling;
    const char* label17;
    const char* label28;
    const char* label29;
};

class FiguresTest : public ::testing::TestWithParam<FiguresCase> { };

TEST_P(FiguresTest, LabelsShowTheFormattedFigures)
{
    const FiguresCase& c = GetParam();
    FakeHost host;
    const Figures f = ShowFigures(host, c.r0, c.r1, c.driveCoupling);
    // Stops here on a wrong count, because the lines below index the captions.
    ASSERT_EQ(host.captions.size(), 3u);
    EXPECT_EQ(host.captions[0], std::pair(RunControl::Label17, std::string(c.label17)));
    EXPECT_EQ(host.captions[1], std::pair(RunControl::Label28, std::string(c.label28)));
    EXPECT_EQ(host.captions[2], std::pair(RunControl::Label29, std::string(c.label29)));
    EXPECT_EQ(f.label17, c.label17);
}

// For 200 and 160 the rate is 40 / 160 = 25%. An r1 of 0 shows a rate of 0.00% instead of dividing
// by zero.
INSTANTIATE_TEST_SUITE_P(Runs, FiguresTest,
    ::testing::Values(FiguresCase { 200.0, 160.0, oneCinBesideOneCdrv, "25.00%", "7.91", "31.62" },
        // A finger that brings more lines to Cdrv lowers the rate below zero.
        FiguresCase { 160.0, 200.0, oneCinBesideOneCdrv, "-20.00%", "-6.32", "31.62" },
        FiguresCase { 0.0, 50.0, oneCinBesideOneCdrv, "-100.00%", "-31.62", "31.62" },
        FiguresCase { 5000.0, 0.0, oneCinBesideOneCdrv, "0.00%", "0.00", "31.62" },
        // Both passes refused: the slots keep 1.0, no model was built.
        FiguresCase { 1.0, 1.0, 0.0, "0.00%", "0.00", "0.00" },
        FiguresCase { 123.0, 123.0, 31.62, "0.00%", "0.00", "31.62" }));

TEST(FiguresArithmetic, FollowsTheWrittenOrder)
{
    const Figures f = ComputeFigures(200.0, 160.0, oneCinBesideOneCdrv);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(f.rateOfChange), std::bit_cast<std::uint64_t>(25.0));
    // Multiplying by 0.01 first could change the last bit.
    const double sensitivity = (25.0 * oneCinBesideOneCdrv) * 0.01;
    EXPECT_EQ(
        std::bit_cast<std::uint64_t>(f.sensitivity), std::bit_cast<std::uint64_t>(sensitivity));
}

} // namespace
