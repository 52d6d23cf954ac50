// How long the DXF reader takes: drawings of n buttons (a circle in a
// ring) and n round-ended sliders (polylines with bulges), flattened and
// checked; and a hostile drawing whose arcs reach the reader's bound on
// points, which it refuses.

#include "interop/copper_layer.h"
#include "interop/dxf_reader.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>

namespace {

// Wraps entity text in a minimal drawing: a header whose $INSUNITS of 4 means millimetres, then
// one ENTITIES section. DXF is read as pairs of lines, a group code and then its value, so the
// entities passed in must end with a newline or the closing 0/ENDSEC pair would run into the last
// value.
std::string Drawing(const std::string& entities)
{
    return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        + entities + "0\nENDSEC\n0\nEOF\n";
}

// Lays out n buttons and n sliders, 30 to a row, 20 mm apart across and 40 mm down: i = 31 lands
// at x = 20, y = 40. Each i uses three layer names of its own (BTN, TX, S), so the number of
// layers grows with n as well as the number of shapes.
std::string Buttons(int n)
{
    std::ostringstream text;
    for (int i = 0; i < n; ++i) {
        const double x = 20.0 * (i % 30);
        const double y = 40.0 * (i / 30);
        text << "0\nCIRCLE\n8\nBTN" << i << "\n10\n" << x << "\n20\n" << y << "\n40\n5\n";
        for (const double r : { 7.0, 6.0 })
            text << "0\nCIRCLE\n8\nTX" << i << "\n10\n"
                 << x << "\n20\n"
                 << y << "\n40\n"
                 << r << "\n";
        // A closed polyline of four vertices. A bulge (code 42) belongs to the vertex before it,
        // and 1 is the tangent of a quarter of 180 degrees, a half circle. The second and fourth
        // vertices carry one, so the 12 by 4 bar gets outward round ends of radius 2, reaching
        // from x - 2 to x + 14.
        text << "0\nLWPOLYLINE\n8\nS" << i << "\n90\n4\n70\n1\n10\n"
             << x << "\n20\n"
             << y + 20 << "\n10\n"
             << x + 12 << "\n20\n"
             << y + 20 << "\n42\n1\n10\n"
             << x + 12 << "\n20\n"
             << y + 24 << "\n10\n"
             << x << "\n20\n"
             << y + 24 << "\n42\n1\n";
    }
    return Drawing(text.str());
}

void ReadButtons(benchmark::State& state)
{
    const std::string text = Buttons(static_cast<int>(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state) {
        const auto drawing = quorvane::interop::ParseDxf(text, "bench.dxf");
        if (!drawing) {
            state.SkipWithError(drawing.Error().message.c_str());
            return;
        }
        // Restarted on each pass, so the counter gives one drawing's points and not a sum over the
        // iterations.
        points = 0;
        for (const auto& layer : drawing->layers)
            for (const auto& fill : layer.fills)
                for (const auto& outline : fill)
                    points += outline.size();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Then the electrodes' copper, as the import makes it.
void ImportButtons(benchmark::State& state)
{
    // The parse stays inside the timed loop here, so the cost of the islands alone is this time
    // less that of ReadButtons at the same n.
    const std::string text = Buttons(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto drawing = quorvane::interop::ParseDxf(text, "bench.dxf");
        if (!drawing) {
            state.SkipWithError(drawing.Error().message.c_str());
            return;
        }
        std::size_t islands = 0;
        for (const auto& layer : drawing->layers)
            islands += quorvane::interop::RegionIslands(layer.fills).size();
        benchmark::DoNotOptimize(islands);
    }
}

// Circles of 100 m, about 70,000 points each: the reader stops at its bound.
void RefuseHugeArcs(benchmark::State& state)
{
    std::ostringstream entities;
    // The stream's default six digits just hold 100000, so the radius is written out without an
    // exponent. The radii fall by 1 mm, which keeps all 20 circles distinct.
    for (int i = 0; i < 20; ++i)
        entities << "0\nCIRCLE\n8\nBIG\n10\n0\n20\n0\n40\n" << 1e5 - i << "\n";
    const std::string text = Drawing(entities.str());
    for (auto _ : state) {
        const auto drawing = quorvane::interop::ParseDxf(text, "bench.dxf");
        // The test is the reverse of the other benchmarks: a drawing that parses is the failure.
        if (drawing) {
            state.SkipWithError("the drawing was not refused");
            return;
        }
    }
}

} // namespace

BENCHMARK(ReadButtons)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportButtons)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseHugeArcs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
