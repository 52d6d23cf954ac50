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

} // namespace
