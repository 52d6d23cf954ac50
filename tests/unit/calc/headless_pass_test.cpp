// The headless pass that studies use must give the run's slot to the bit, for
// both kernels, and show the lines in candidate order with the flux they add.

#include "calc/calculation_run.h"
#include "calc/headless_pass.h"
#include "fake_host.h"
#include "pattern/pattern_file.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

class HeadlessPassTest : public testing::TestWithParam<std::string> { };

TEST_P(HeadlessPassTest, GivesBothSlotsOfTheRunToTheBit)
{
    FakeHost host;
    ASSERT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + GetParam(), host.grid));
    // Copied before the run, so the models below are built from the layout as loaded, whatever the
    // run does to the host.
    const PatternGridData grid = host.grid;
    host.calculating = true;
    const RunReport report = RunCalculation(host);

    // Pass 0 is modelled without a finger kind and pass 1 with Finger; the index also selects the
    // slot in passResult.
    const CellKind fingerKinds[2] = { NoFingerKind, Finger };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const CellKind fingerKind = fingerKinds[pass];
        double driveCoupling = 0.0;
        const ChargeModel model
            = BuildChargeModel(grid, fingerKind, TakeCensus(grid, fingerKind), driveCoupling);
        // The report holds a single drive coupling, so the models of both passes have to reproduce
        // it.
        EXPECT_EQ(Bits(driveCoupling), Bits(report.driveCoupling));
        for (const FieldKernel kernel : { FieldKernel::Reference, FieldKernel::Auto }) {
            double visitedSum = 0.0;
            std::int64_t expected = 0, outOfOrder = 0;
            const double result
                = TracePassHeadless(model, kernel, [&](int cin, const LineResult& line) {
                      outOfOrder += cin != expected / CandidatesPerCin;
                      ++expected;
                      visitedSum = AddLineFlux(visitedSum, line);
                  });
            EXPECT_EQ(Bits(result), Bits(report.passResult[static_cast<std::size_t>(pass)]));
            // The factor 100 is applied once, after summing in visiting order; scaling each line's
            // flux or adding in another order could change the last bits.
            EXPECT_EQ(Bits(visitedSum * 100.0), Bits(result));
            EXPECT_EQ(expected, static_cast<std::int64_t>(model.CinCount()) * CandidatesPerCin);
            EXPECT_EQ(outOfOrder, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, HeadlessPassTest,
    testing::Values("button_ring.pat", "slider.pat"),
    [](const testing::TestParamInfo<std::string>& test) {
        // Cuts the extension off, since GoogleTest does not accept a dot in a test name.
        return test.param.substr(0, test.param.find('.'));
    });

} // namespace
