// The SVG export as other programs read it: Qt SVG and librsvg's
// rsvg-convert draw it as our own raster of the sensor has it, and our import
// takes it back to the same electrodes.
#include "interop/copper_layer.h"
#include "interop/svg_writer.h"
#include "interop_svg/svg_import.h"
#include "scratch_dir.h"
#include "sensor/raster.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

// A button in its drive ring inside a ground pour's hole (islands in a
// hole), a floating pad with a hole of its own, and a hatch below.
Sensor Layout()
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
subtract = [ { disc = { centre = [0, 0], diameter = 15 } } ]
[[electrode]]
name = "PAD"
role = "floating"
shapes = [ { polygon = { points = [[14, -4], [20, -4], [17, 6]] } } ]
subtract = [ { rect = { from = [16.5, -2], to = [17.5, 0] } } ]
[[electrode]]
name = "HATCH"
role = "ground"
layer = "bottom"
shapes = [ { hatch = { from = [-10, -10], to = [10, 10], line = 0.4, spacing = 2, angle = 45 } } ]
)",
        "layout.toml");
    EXPECT_TRUE(sensor) << sensor.Error().message;
    return *sensor;
}

// A top-copper-only sensor: what a picture of the drawing shows from above.
Sensor TopOnly(Sensor sensor)
{
    std::erase_if(sensor.electrodes,
        [](const Electrode& electrode) { return electrode.layer != CopperLayer::Top; });
    return sensor;
}

constexpr double PixelsPerMm = 20.0;

// Each pixel as the electrode whose colour it is a blend of with the white
// paper (the renderers smooth the edges), when that colour covers at least
// half of it, as a raster cell goes to what covers its centre. The
// electrodes lie apart, so no pixel blends two of them.
std::vector<int> Owners(const QImage& image, const Sensor& sensor)
{
    std::vector<std::array<double, 3>> towards; // from white to the electrode's colour
    for (const Electrode& electrode : sensor.electrodes) {
        const QColor colour(SvgRoleColour(electrode.role));
        towards.push_back({ colour.red() - 255.0, colour.green() - 255.0, colour.blue() - 255.0 });
    }
    std::vector<int> owners;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const std::array<double, 3> p { pixel.red() - 255.0, pixel.green() - 255.0,
                pixel.blue() - 255.0 };
            int best = -1;
            double bestDistance = 1e300;
            double bestCover = 0.0;
            for (std::size_t i = 0; i < towards.size(); ++i) {
                const auto& v = towards[i];
                const double cover = std::clamp((p[0] * v[0] + p[1] * v[1] + p[2] * v[2])
                        / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]),
                    0.0, 1.0);
                double distance = 0.0;
                for (std::size_t k = 0; k < 3; ++k)
                    distance += (p[k] - cover * v[k]) * (p[k] - cover * v[k]);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                    bestCover = cover;
                }
            }
            owners.push_back(bestCover >= 0.5 ? best : -1);
        }
    return owners;
}

// Electrode by electrode, the area both pictures give it over the area
// either does (1 when they agree).
void ExpectTheSameCopper(
    const QImage& drawn, const Sensor& sensor, const QRectF& viewBox, const char* program)
{
    ASSERT_FALSE(drawn.isNull()) << program;
    const Box extent { { viewBox.left(), -viewBox.bottom() }, { viewBox.right(), -viewBox.top() } };
    const CopperRaster raster = RasteriseLayer(sensor, CopperLayer::Top, extent, 1.0 / PixelsPerMm);
    ASSERT_EQ(raster.columns, drawn.width()) << program;
    ASSERT_EQ(raster.rows, drawn.height()) << program;
    const std::vector<int> owners = Owners(drawn, sensor);
    for (std::size_t e = 0; e < sensor.electrodes.size(); ++e) {
        std::size_t both = 0;
        std::size_t either = 0;
        for (int row = 0; row < raster.rows; ++row)
            for (int column = 0; column < raster.columns; ++column) {
                // Image rows run down, the raster's up.
                const int picture = owners[static_cast<std::size_t>(
                    (raster.rows - 1 - row) * raster.columns + column)];
                const bool inRaster = raster.At(column, row) == static_cast<int>(e);
                const bool inPicture = picture == static_cast<int>(e);
                both += inRaster && inPicture;
                either += inRaster || inPicture;
            }
        ASSERT_GT(either, 0u);
        EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.995)
            << program << ": " << sensor.electrodes[e].name;
    }
}

std::filesystem::path WriteExport(const Sensor& sensor, const std::string& name)
{
    const auto path = ScratchDir("svg_export") / name;
    std::ofstream(path) << SvgLayoutText(sensor, "a test's layout -- with dashes");
    return path;
}

} // namespace

TEST(SvgExport, QtSvgDrawsItAsOurRaster)
{
    const Sensor sensor = TopOnly(Layout());
    QSvgRenderer renderer(QString::fromStdString(WriteExport(sensor, "qt.svg").string()));
    ASSERT_TRUE(renderer.isValid());
    const QRectF viewBox = renderer.viewBoxF();
    QImage image(static_cast<int>(std::lround(viewBox.width() * PixelsPerMm)),
        static_cast<int>(std::lround(viewBox.height() * PixelsPerMm)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    ExpectTheSameCopper(image, sensor, viewBox, "Qt SVG");
}

TEST(SvgExport, RsvgConvertDrawsItAsOurRaster)
{
    const Sensor sensor = TopOnly(Layout());
    const auto svg = WriteExport(sensor, "rsvg.svg");
    const auto png = svg.parent_path() / "rsvg.png";
    const QRectF viewBox = QSvgRenderer(QString::fromStdString(svg.string())).viewBoxF();
    const ShellRun run = RunShell("rsvg-convert --background-color=white -w "
            + std::to_string(std::lround(viewBox.width() * PixelsPerMm)) + " -h "
            + std::to_string(std::lround(viewBox.height() * PixelsPerMm)) + " -o '" + png.string()
            + "' '" + svg.string() + "'",
        svg.parent_path());
    ASSERT_EQ(run.status, 0) << "rsvg-convert (librsvg2-bin, scripts/install-deps): " << run.err;
    ExpectTheSameCopper(
        QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32), sensor,
        viewBox, "rsvg-convert");
}

// Exported and imported, every electrode comes back by name with its layer,
// its role (by the colour) and its copper.
TEST(SvgExport, ImportTakesItBackToTheSameElectrodes)
{
    const Sensor sensor = Layout();
    const auto back = ImportSvg(WriteExport(sensor, "back.svg"));
    ASSERT_TRUE(back) << back.Error().message;
    ASSERT_EQ(back->electrodes.size(), sensor.electrodes.size());
    for (const Electrode& original : sensor.electrodes) {
        const auto found = std::find_if(back->electrodes.begin(), back->electrodes.end(),
            [&](const Electrode& candidate) { return candidate.name == original.name; });
        ASSERT_NE(found, back->electrodes.end()) << original.name;
        EXPECT_EQ(found->layer, original.layer) << original.name;
        EXPECT_EQ(found->role, original.role) << original.name;
        const auto before = ElectrodeIslands(original);
        const auto after = ElectrodeIslands(*found);
        ASSERT_EQ(after.size(), before.size()) << original.name;
        double areaBefore = 0.0;
        double areaAfter = 0.0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            areaBefore += IslandArea(before[i]);
            areaAfter += IslandArea(after[i]);
        }
        // The coordinates are written to the nanometre Clipper keeps.
        EXPECT_NEAR(areaAfter, areaBefore, 1e-9 * areaBefore) << original.name;
    }
}
