/*
 * Checks the netlist text made from a six-conductor capacitance matrix. Two tests work on the text
 * alone: its header, port and closing lines, and the refusal of a matrix with a row missing. The
 * third writes the text to a scratch directory, has ngspice recover a matrix from it and compares
 * that with the input averaged across its diagonal.
 */
#include "ngspice_matrix.h"
#include "scratch_dir.h"
#include "sensor/spice_netlist.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace quorvane::sensor;

namespace {

// A four-segment slider with its drive and a finger: the Maxwell matrix of
// a solve, symmetric to the solver's tolerance, not exactly.
NetlistInput Slider()
{
    NetlistInput input;
    input.maxwell.conductors = { "SEG1", "SEG2", "SEG3", "SEG4", "GND", "FINGER" };
    input.maxwell.matrix = {
        { 310.5, -41.25, -3.5, -1.25, -180.0, -22.0 },
        { -41.26, 330.0, -40.0, -3.5, -175.0, -30.5 },
        { -3.5, -40.0, 329.0, -41.0, -176.0, -31.0 },
        { -1.25, -3.5, -41.0, 311.0, -181.0, -21.0 },
        { -180.0, -175.0, -176.0, -181.0, 2400.0, -60.0 },
        { -22.0, -30.5, -31.0, -21.0, -60.0, 900.0 },
    };
    input.comments = { "cover 2 mm er 7; finger 9 mm at (12, 3.5), grounded" };
    return input;
}

double Symmetric(const NetlistInput& input, std::size_t i, std::size_t j)
{
    // SEG1 and SEG2 hold -41.25 and -41.26, so -41.255 is expected in both places.
    return (input.maxwell.matrix[i][j] + input.maxwell.matrix[j][i]) / 2.0;
}

} // namespace

TEST(SpiceNetlist, NamesThePortsAndRecordsTheSetting)
{
    const std::string text = SpiceNetlist(Slider());
    EXPECT_NE(
        text.find("* cover 2 mm er 7; finger 9 mm at (12, 3.5), grounded\n"), std::string::npos);
    // ngspice takes a node called gnd as its global node 0, so the port needs another name to stay
    // a separate terminal.
    EXPECT_NE(text.find(".subckt SENSOR SEG1 SEG2 SEG3 SEG4 GND_N FINGER\n"), std::string::npos);
    EXPECT_NE(text.find("* GND is the port GND_N"), std::string::npos);
    EXPECT_NE(text.find("\n.ends SENSOR\n"), std::string::npos);
}

TEST(SpiceNetlist, RefusesAMatrixThatIsNotSquare)
{
    NetlistInput input = Slider();
    input.maxwell.matrix.pop_back();
    EXPECT_THROW(SpiceNetlist(input), std::invalid_argument);
}

// ngspice's AC analysis of the subcircuit gives the matrix back
// (ngspice_matrix.h).
TEST(SpiceNetlist, NgspiceAnalysisGivesTheMatrixBack)
{
    const NetlistInput input = Slider();
    const auto dir = ScratchDir("spice");
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // ngspice reads it.
        std::ofstream(dir / "sensor.cir") << SpiceNetlist(input);
    }
    const std::size_t n = input.maxwell.conductors.size();
    const NgspiceMatrix spice = MatrixByNgspice(dir, "sensor.cir", "SENSOR", n);
    ASSERT_EQ(spice.failure, "");
    // The tolerance is 0.0024 fF, from the largest entry. Taking one triangle unaveraged would be
    // 0.005 fF off and fail.
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(spice.maxwellFf[j][k], Symmetric(input, j, k), 1e-6 * 2400.0)
                << "M(" << input.maxwell.conductors[j] << ", " << input.maxwell.conductors[k]
                << ")";
}
