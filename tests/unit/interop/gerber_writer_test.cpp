#include "interop/copper_layer.h"
#include "interop/gerber_reader.h"
#include "interop/gerber_writer.h"
#include "pattern/pattern_file.h"
#include "scratch_dir.h"
#include "sensor/electrode_area.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

// A button in its drive ring, both in a cut-out of a top ground pour (so
// the pour has a hole with islands inside it), and a hatched ground under
// them.
Sensor ButtonInAPour()
{
    const auto sensor = ParseSensor(R"(
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 11, outer_diameter = 13 } } ]
[[electrode]]
name = "GND"
role = "ground"
shapes = [ { rect = { from = [-12, -12], to = [12, 12] } } ]
subtract = [ { disc = { centre = [0, 0], diameter = 15 } },
             { rect = { from = [8, 8], to = [10, 10] } } ]
[[electrode]]
name = "HATCH"
role = "ground"
layer = "bottom"
shapes = [ { hatch = { from = [-10, -10], to = [10, 10], line = 0.4, spacing = 2, angle = 45 } } ]
)",
        "pour.toml");
    EXPECT_TRUE(sensor) << sensor.Error().message;
    return *sensor;
}

double NetArea(const std::vector<NetCopper>& copper, const std::string& net)
{
    double area = 0.0;
    for (const NetCopper& candidate : copper)
        if (candidate.net == net)
            for (const Island& island : candidate.islands)
                area += IslandArea(island);
    return area;
}

} // namespace

TEST(GerberWriter, CutInsCarryTheHoles)
{
    const Polygon square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const std::vector<Polygon> holes { { { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 } },
        { { 6, 5 }, { 8, 5 }, { 8, 8 }, { 6, 8 } } };
    const Polygon contour = WithCutIns(square, holes);
    EXPECT_DOUBLE_EQ(SignedArea(contour) / 2.0, 100.0 - 4.0 - 6.0);
    for (const auto& [p, inside] :
        std::vector<std::pair<Point, bool>> { { { 1, 1 }, true }, { { 3, 3 }, false },
            { { 7, 6 }, false }, { { 9, 9 }, true }, { { 5, 3 }, true }, { { 9, 3 }, true } })
        EXPECT_EQ(InsideEvenOdd({ contour }, p), inside) << p.x << ", " << p.y;
}

// Written and read back, every net has the copper the sensor describes.
TEST(GerberWriter, ReadsBackToTheSameCopperByNet)
{
    const Sensor sensor = ButtonInAPour();
    for (const CopperLayer layer : { CopperLayer::Top, CopperLayer::Bottom }) {
        const auto image = ParseGerber(GerberCopperText(sensor, layer, "a test*sensor"), "out.gbr");
        ASSERT_TRUE(image) << image.Error().message;
        const auto copper = CopperByNet(*image);
        for (const Electrode& electrode : sensor.electrodes) {
            if (electrode.layer != layer)
                continue;
            double expected = 0.0;
            for (const Island& island : ElectrodeIslands(electrode))
                expected += IslandArea(island);
            EXPECT_NEAR(NetArea(copper, electrode.name), expected, 1e-6 * expected)
                << electrode.name;
        }
    }
    EXPECT_NEAR(
        NetArea(
            CopperByNet(*ParseGerber(GerberCopperText(sensor, CopperLayer::Top), "t.gbr")), "GND"),
        24.0 * 24.0 - M_PI * 7.5 * 7.5 - 4.0, 1e-5 * 400.0);
}

// gerbv draws the files we write as we draw the sensor: its picture of each
// layer and our own at the same pixels agree on at least 99.5 % of the
// copper (what either calls copper, both do). gerbv's rasteriser places a
// sloped edge up to half a pixel off the pixel-centre rule ours follows, so
// the pictures are compared at the best of the registrations within half a
// pixel; what is compared is the geometry, not the rasterisers.
TEST(GerberWriter, GerbvDrawsWhatTheSensorIs)
{
    const Sensor sensor = ButtonInAPour();
    const auto dir = ScratchDir("gerbv_draw");
    const Box box = SensorBounds(sensor).Grown(1.0);
    constexpr double Dpi = 508.0; // 0.05 mm a pixel
    const double mmPerPixel = 25.4 / Dpi;
    const int width = static_cast<int>(std::round((box.hi.x - box.lo.x) / mmPerPixel));
    const int height = static_cast<int>(std::round((box.hi.y - box.lo.y) / mmPerPixel));
    for (const CopperLayer layer : { CopperLayer::Top, CopperLayer::Bottom }) {
        const auto gerber = dir / "layer.gbr";
        std::ofstream(gerber) << GerberCopperText(sensor, layer);
        char origin[64], window[64];
        std::snprintf(origin, sizeof origin, "%.6fx%.6f", box.lo.x / 25.4, box.lo.y / 25.4);
        std::snprintf(window, sizeof window, "%.6fx%.6f", width / Dpi, height / Dpi);
        const ShellRun run = RunShell("cd '" + dir.string()
                + "' && gerbv --export=png --dpi=508 --border=0 --origin=" + origin
                + " --window_inch=" + window
                + " --foreground=#FFFFFF --background=#000000 --output=layer.png layer.gbr"
                  " && convert layer.png -colorspace gray -depth 8 gray:layer.raw",
            dir);
        ASSERT_EQ(run.status, 0) << "gerbv and ImageMagick (scripts/install-deps) drew nothing:\n"
                                 << run.out << run.err;
        const std::string pixels = ReadAll(dir / "layer.raw");
        ASSERT_EQ(
            pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::vector<ElectrodeArea> areas;
        for (const Electrode& electrode : sensor.electrodes)
            if (electrode.layer == layer)
                areas.emplace_back(electrode);
        double best = 0.0;
        std::size_t either = 0;
        for (const double dx : { -0.5, 0.0, 0.5 })
            for (const double dy : { -0.5, 0.0, 0.5 }) {
                std::size_t both = 0;
                either = 0;
                for (int row = 0; row < height; ++row)
                    for (int column = 0; column < width; ++column) {
                        const Point centre { box.lo.x + (column + 0.5 + dx) * mmPerPixel,
                            box.hi.y - (row + 0.5 + dy) * mmPerPixel };
                        const bool ours = std::any_of(areas.begin(), areas.end(),
                            [&](const ElectrodeArea& area) { return area.Contains(centre); });
                        const bool theirs
                            = static_cast<unsigned char>(
                                  pixels[static_cast<std::size_t>(row) * width + column])
                            > 127;
                        both += ours && theirs;
                        either += ours || theirs;
                    }
                best = std::max(best, static_cast<double>(both) / static_cast<double>(either));
            }
        ASSERT_GT(either, 1000u);
        EXPECT_GE(best, 0.995) << LayerName(layer);
    }
}

// A .pat layout exported and read back gives every visible cell its kind
// again: the net under the cell's centre is the kind's electrode.
TEST(GerberWriter, PatternLayoutsComeBackCellForCell)
{
    for (const char* example : { "button_ring.pat", "comb.pat", "slider.pat", "heavy_comb.pat" }) {
        PatternGridData layout;
        ASSERT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + example, layout));
        constexpr double Pitch = 0.5;
        const auto image = ParseGerber(
            GerberCopperText(PatternSensor(layout, Pitch), CopperLayer::Top), example);
        ASSERT_TRUE(image) << image.Error().message;
        const auto copper = CopperByNet(*image);
        int mismatches = 0;
        for (int row = 0; row < VisibleRows; ++row)
            for (int column = 0; column < GridColumns; ++column) {
                std::string net;
                const bool copperHere
                    = IslandAt(copper, { (column + 0.5) * Pitch, (row + 0.5) * Pitch }, &net)
                    != nullptr;
                const CellKind kind = layout.At(column, row);
                const char* expected = kind == Cin ? "Cin"
                    : kind == Cdrv                 ? "Cdrv"
                    : kind == GND                  ? "GND"
                                                   : "";
                if (copperHere ? net != expected : *expected != '\0')
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << example;
    }
}
