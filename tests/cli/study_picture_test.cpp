// The study pictures: squares that cover the scanned rectangle, round ticks,
// and the files quorvane-calc draws (PNG and SVG) with their colour bar.

#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "render/round_ticks.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "study/scan_json.h"

#include <QImage>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct CoverCase {
    const char* name;
    CellRect area;
    int step;
};

class SquaresCoverTest : public testing::TestWithParam<CoverCase> { };

// Every pixel of the scanned cells is under exactly one square and nothing
// outside them is: no strip left at the right or the bottom, no overlap.
TEST_P(SquaresCoverTest, CoverTheScannedRectangleExactlyOnce)
{
    const ScanArea area { ScanShape::Rectangle, GetParam().area, GetParam().step };
    const QRect cells(QPoint(CellPixels * area.cells.c0, CellPixels * area.cells.r0),
        QPoint(CellPixels * (area.cells.c1 + 1) - 1, CellPixels * (area.cells.r1 + 1) - 1));
    std::vector<int> covered(
        static_cast<std::size_t>(GridColumns * CellPixels * VisibleRows * CellPixels), 0);
    for (const ScanPosition& at : ScanPositions(area)) {
        const QRect square = ScanSquare(area, at.column, at.row);
        ASSERT_TRUE(cells.contains(square)) << at.column << "," << at.row;
        ASSERT_TRUE(square.contains(
            CellPixels * at.column + CellPixels / 2, CellPixels * at.row + CellPixels / 2));
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                ++covered[static_cast<std::size_t>(y * GridColumns * CellPixels + x)];
    }
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x)
            ASSERT_EQ(covered[static_cast<std::size_t>(y * GridColumns * CellPixels + x)], 1)
                << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Areas, SquaresCoverTest,
    testing::Values(CoverCase { "WholeGridStep2", { 0, 0, 79, 63 }, 2 },
        CoverCase { "WholeGridStep4", { 0, 0, 79, 63 }, 4 },
        CoverCase { "WholeGridStep3", { 0, 0, 79, 63 }, 3 },
        CoverCase { "ButtonStep1", { 30, 22, 50, 40 }, 1 },
        CoverCase { "OneRowStep2", { 22, 29, 42, 29 }, 2 },
        CoverCase { "StepLongerThanTheRectangle", { 10, 10, 12, 11 }, 5 }),
    [](const auto& test) { return std::string(test.param.name); });

struct TicksCase {
    const char* name;
    double low, high;
    int intervals;
    std::vector<double> ticks;
};

class RoundTicksTest : public testing::TestWithParam<TicksCase> { };

TEST_P(RoundTicksTest, FallOnRoundValuesInsideTheRange)
{
    EXPECT_EQ(RoundTicks(GetParam().low, GetParam().high, GetParam().intervals), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RoundTicksTest,
    testing::Values(TicksCase { "RateOfChange", -0.10, 56.08, 6, { 0, 10, 20, 30, 40, 50 } },
        TicksCase { "Millimetres", 15.0, 25.5, 5, { 15, 20, 25 } },
        TicksCase { "SmallAcrossZero", -0.3, 0.25, 5, { -0.2, 0, 0.2 } },
        TicksCase { "EmptyRange", 3.5, 3.5, 5, { 3.5 } }),
    [](const auto& test) { return std::string(test.param.name); });

// A picture states the largest error of what it shows: a map the rows'
// total ΔCm, a linearity plot each channel's ΔCm, or its ΔCp when the scan
// drove each channel on its own.
TEST(PictureErrorTest, IsTheLargestOfTheFiguresThePictureShows)
{
    const auto row = [](double totalError, double channelError, std::optional<double> selfError) {
        ScanRow r;
        r.capacitance.emplace();
        r.capacitance->deltaError = totalError;
        ChannelCapacitance quiet, loud;
        quiet.deltaError = 0.001;
        loud.deltaError = channelError;
        loud.deltaCpError = selfError;
        r.capacitance->channels = { quiet, loud };
        return r;
    };
    const std::vector<ScanRow> mutual { row(0.061, 0.02, {}), row(0.03, 0.068, {}) };
    EXPECT_EQ(LargestDeltaError(mutual), 0.061);
    EXPECT_EQ(LargestChannelError(mutual), 0.068);
    const std::vector<ScanRow> self { row(0.05, 0.09, 0.04) };
    EXPECT_EQ(LargestChannelError(self), 0.04);
    // Without field solves there is no error to state.
    EXPECT_EQ(LargestChannelError({ ScanRow {} }), 0.0);
}

fs::path Scratch(const std::string& name)
{
    return ScratchDir("picture") / name;
}

ScanRowsText ReadRowsFile(const fs::path& path)
{
    std::ifstream in(path);
    const std::string text { std::istreambuf_iterator<char>(in), {} };
    auto read = ReadScanRows(text);
    if (auto* error = std::get_if<ScanRowsError>(&read))
        ADD_FAILURE() << error->message;
    return std::get<ScanRowsText>(std::move(read));
}

Rgb PixelAt(const QImage& image, QPoint at)
{
    const QRgb p = image.pixel(at);
    return { static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
        static_cast<std::uint8_t>(qBlue(p)) };
}

// A small rectangle of the button: the picture shows that rectangle
// enlarged, not the whole grid, and the colour bar runs from viridis' dark
// end at the bottom to its yellow at the top; the same scan as SVG is a
// document Qt renders at the same size.
TEST(StudyPictureCliTest, RectangleMapIsCroppedWithItsColourBarAsPngAndSvg)
{
    const fs::path rows = Scratch("button.jsonl"), png = Scratch("button.png"),
                   svg = Scratch("button.svg");
    const ShellRun run = RunShell(std::string("'") + QUORVANE_CALC_BINARY
            + "' scan --rect 36,28,42,34 --step 2 --out '" + rows.string() + "' --png '"
            + png.string() + "' '" + QUORVANE_EXAMPLES_DIR + "/button_ring.pat' && '"
            + QUORVANE_CALC_BINARY + "' map --png '" + svg.string() + "' '" + rows.string() + "'",
        Scratch("run"));
    ASSERT_EQ(run.status, 0) << run.err;
    EnsureGuiApplication();
    const ScanRowsText scan = ReadRowsFile(rows);
    const MapPictureLayout layout = LayOutMapPicture(scan.header, scan.rows);
    const QImage picture(QString::fromStdString(png.string()));
    ASSERT_EQ(picture.size(), layout.size);
    EXPECT_EQ(layout.shown, QRect(340, 260, 110, 110)); // two cells of margin
    EXPECT_EQ(layout.zoom, 4);
    // Inside its black frame, row y of the bar shows the colour of its height.
    const QRect& bar = layout.bar;
    for (const int y : { bar.top() + 1, bar.center().y(), bar.bottom() - 1 }) {
        const double t = static_cast<double>(bar.bottom() - y) / (bar.height() - 1);
        EXPECT_EQ(PixelAt(picture, { bar.center().x(), y }), Viridis(t)) << y;
    }

    QSvgRenderer document(QString::fromStdString(svg.string()));
    ASSERT_TRUE(document.isValid());
    EXPECT_EQ(document.viewBox(), QRect(QPoint(0, 0), layout.size));
}

// map --png at a size, at a resolution, as PDF: the file's pixels (a PDF's
// page at its resolution) and its resolution, or the usage error.
struct PictureOptionCase {
    const char* name;
    const char* options;
    const char* file;
    int status;
    QSize pixels; // empty: the own size times scale
    double scale;
    int dpi;
};

class PictureOptionsCliTest : public testing::TestWithParam<PictureOptionCase> { };

TEST_P(PictureOptionsCliTest, WriteTheSizeAndResolutionAsked)
{
    const PictureOptionCase& c = GetParam();
    const fs::path rows = Scratch(std::string(c.name) + ".jsonl"),
                   picture = Scratch(std::string(c.name) + "_" + c.file);
    const std::string calc = std::string("'") + QUORVANE_CALC_BINARY + "'";
    const ShellRun run = RunShell(calc + " scan --rect 36,28,42,34 --step 2 --out '" + rows.string()
            + "' '" + QUORVANE_EXAMPLES_DIR + "/button_ring.pat' > /dev/null && " + calc
            + " map --png '" + picture.string() + "' " + c.options + " '" + rows.string() + "'",
        Scratch(std::string(c.name) + "_run"));
    ASSERT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
        EXPECT_FALSE(fs::exists(picture));
        EXPECT_NE(run.err.find("needs"), std::string::npos) << run.err;
        return;
    }
    EnsureGuiApplication();
    const ScanRowsText scan = ReadRowsFile(rows);
    const QSize own = LayOutMapPicture(scan.header, scan.rows).size;
    const QSize expected = c.pixels.isEmpty()
        ? QSize(static_cast<int>(std::ceil(own.width() * c.scale)),
            static_cast<int>(std::ceil(own.height() * c.scale)))
        : c.pixels;
    if (std::string(c.file).ends_with(".pdf")) {
        std::ifstream in(picture, std::ios::binary);
        const std::string bytes { std::istreambuf_iterator<char>(in), {} };
        ASSERT_TRUE(bytes.starts_with("%PDF-"));
        double width = 0, height = 0;
        const auto box = bytes.find("/MediaBox [0 0 ");
        ASSERT_NE(box, std::string::npos);
        ASSERT_EQ(std::sscanf(bytes.c_str() + box, "/MediaBox [0 0 %lf %lf", &width, &height), 2);
        // The page is in whole points: within a pixel of the picture.
        EXPECT_NEAR(width * c.dpi / 72.0, expected.width(), 1.0);
        EXPECT_NEAR(height * c.dpi / 72.0, expected.height(), 1.0);
        return;
    }
    const QImage image(QString::fromStdString(picture.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), expected);
    EXPECT_EQ(image.dotsPerMeterX(), static_cast<int>(std::lround(c.dpi / 0.0254)));
}

INSTANTIATE_TEST_SUITE_P(Options, PictureOptionsCliTest,
    testing::Values(PictureOptionCase { "OwnSize", "", "map.png", 0, {}, 1.0, 96 },
        PictureOptionCase { "Size", "--size 900x700", "map.png", 0, { 900, 700 }, 1.0, 96 },
        PictureOptionCase { "Small", "--size 200X150", "map.png", 0, { 200, 150 }, 1.0, 96 },
        PictureOptionCase { "Resolution", "--dpi 192", "map.png", 0, {}, 2.0, 192 },
        PictureOptionCase { "PdfAtSizeAndResolution", "--size 1600x1200 --dpi 200", "map.pdf", 0,
            { 1600, 1200 }, 1.0, 200 },
        PictureOptionCase { "PdfOwnSize", "", "map.pdf", 0, {}, 1.0, 96 },
        PictureOptionCase { "TooSmall", "--size 10x10", "map.png", 2, {}, 1.0, 96 },
        PictureOptionCase { "NotASize", "--size 800", "map.png", 2, {}, 1.0, 96 },
        PictureOptionCase { "ZeroDpi", "--dpi 0", "map.png", 2, {}, 1.0, 96 },
        PictureOptionCase { "DpiOfText", "--dpi high", "map.png", 2, {}, 1.0, 96 }),
    [](const auto& test) { return std::string(test.param.name); });

// --size and --dpi describe the picture: without --png they are a usage
// error, not ignored.
TEST(PictureOptionsCliTest, NeedAPicture)
{
    const fs::path rows = Scratch("alone.jsonl");
    const ShellRun run = RunShell(std::string("'") + QUORVANE_CALC_BINARY
            + "' scan --rect 36,28,38,30 --dpi 300 --out '" + rows.string() + "' '"
            + QUORVANE_EXAMPLES_DIR + "/button_ring.pat'",
        Scratch("alone_run"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--dpi goes with --png"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(rows));
}

// A PDF that cannot be written is a failure with its reason, as a PNG is.
TEST(PictureOptionsCliTest, AnUnwritablePdfFails)
{
    const fs::path rows = Scratch("unwritable.jsonl");
    const std::string calc = std::string("'") + QUORVANE_CALC_BINARY + "'";
    const ShellRun run = RunShell(calc + " scan --rect 36,28,38,30 --out '" + rows.string() + "' '"
            + QUORVANE_EXAMPLES_DIR + "/button_ring.pat' > /dev/null && " + calc + " map --png '"
            + Scratch("no_such_folder").string() + "/map.pdf' '" + rows.string() + "'",
        Scratch("unwritable_run"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("map.pdf"), std::string::npos) << run.err;
}

} // namespace
