// Lines that come back to a point they have been at circle until their steps
// run out. Stopping them at once must leave every result as tracing them out
// does: how they end, their steps, and every pixel they draw in either pen.

#include "calc/lane_tracer.h"
#include "calc/trace_field_lines.h"
#include "pattern/drawing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// A ring of eight Cin cells around an empty one, a drive bar below: in the
// plane the ring's field points into its middle, where the lines from its
// inner edges are caught and circle.
class CinRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        PatternGridData grid;
        for (int c = 20; c < 23; ++c)
            for (int r = 20; r < 23; ++r)
                grid.At(c, r) = Cin;
        grid.At(21, 21) = Empty;
        for (int c = 16; c < 27; ++c)
            grid.At(c, 27) = Cdrv;
        double driveCoupling = 0.0;
        model = BuildChargeModel(grid, Finger, TakeCensus(grid, Finger), driveCoupling);
        sources.emplace(model);
        setup = { &model, sources->Arrays(), FieldKernel::Reference };
        cells.emplace(model);
        for (int cin = 0; cin < static_cast<int>(model.CinCount()); ++cin)
            for (int n = 0; n < CandidatesPerCin; ++n)
                requests.push_back({ cin, n, true });
    }

    // Every candidate traced in lanes of 16, as the workers trace them.
    std::vector<LineResult> Trace(Circling circling, std::int64_t* stopped = nullptr) const
    {
        std::vector<LineResult> results(requests.size());
        RequestListFeed feed(requests, results);
        LaneTracer tracer(setup, 16, &*cells, circling);
        tracer.Run(feed);
        if (stopped != nullptr)
            *stopped = tracer.CirclingLinesStopped();
        return results;
    }

    ChargeModel model;
    std::optional<FieldSources> sources;
    std::optional<CaptureCells> cells;
    TraceSetup setup;
    std::vector<LineRequest> requests;
};

TEST_F(CinRing, StoppedCirclingLinesEndAndDrawAsTracedOut)
{
    std::int64_t stopped = 0;
    const std::vector<LineResult> full = Trace(Circling::TraceOut);
    const std::vector<LineResult> quick = Trace(Circling::Stop, &stopped);
    std::int64_t exhausted = 0;
    for (const LineResult& line : full)
        exhausted += line.end == LineEnd::Exhausted && line.steps == MaxSteps ? 1 : 0;
    // The 64 lines of each of the four inner edges circle in the middle.
    EXPECT_GE(stopped, 4 * CandidatesPerEdge);
    EXPECT_LE(stopped, exhausted);

    for (std::size_t k = 0; k < full.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(quick[k].end, full[k].end);
        EXPECT_EQ(quick[k].steps, full[k].steps);
        EXPECT_EQ(Bits(quick[k].length), Bits(full[k].length));
        // The stopped path is where the full one starts repeating itself.
        ASSERT_LE(quick[k].path.size(), full[k].path.size());
        EXPECT_TRUE(std::equal(quick[k].path.begin(), quick[k].path.end(), full[k].path.begin(),
            [](TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }));
    }

    // Each line alone on a white canvas, in the dotted pen of pass 0 and the
    // solid one of pass 1: a pixel left out would show here.
    Canvas a(SurfaceWidth, SurfaceHeight), b(SurfaceWidth, SurfaceHeight);
    const std::size_t pixels = static_cast<std::size_t>(SurfaceWidth) * SurfaceHeight;
    for (const TPenStyle style : { TPenStyle::psDot, TPenStyle::psSolid }) {
        SetGridPen(a, clRed, style, 1);
        SetGridPen(b, clRed, style, 1);
        for (std::size_t k = 0; k < full.size(); ++k) {
            if (quick[k].path.size() == full[k].path.size())
                continue;
            std::fill(a.Bits(), a.Bits() + pixels, clWhite.Rgb32());
            std::fill(b.Bits(), b.Bits() + pixels, clWhite.Rgb32());
            DrawLinePath(a, full[k]);
            DrawLinePath(b, quick[k]);
            ASSERT_TRUE(std::equal(a.Bits(), a.Bits() + pixels, b.Bits()))
                << "line " << k << (style == TPenStyle::psDot ? " dotted" : " solid");
        }
    }
}

TEST_F(CinRing, CirclingIsOnlyStoppedWhenAsked)
{
    std::int64_t stopped = -1;
    Trace(Circling::TraceOut, &stopped);
    EXPECT_EQ(stopped, 0);
}

} // namespace
