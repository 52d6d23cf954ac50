// Every text of the study pictures lies inside the picture, at a small size,
// at its own and at a large one, with the field solve's error figure among
// them (a sweep's heat table: every cell's value and ±, none over another):
// the texts are recorded as they are painted, each with its rectangle in the
// picture's pixels, through the road the files are written by.

#include "../unit/physics/pads_with_finger.h"
#include "physics/layout_grid.h"
#include "render/field_section_picture.h"
#include "render/map_painting.h"
#include "render/picture_file.h"
#include "render/study_drawings.h"
#include "render/sweep_heat_table.h"
#include "render/sweep_plot.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "study/scan_json.h"

#include <QPaintEngine>
#include <QPaintEngineState>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct PaintedText {
    QString text;
    QRectF rect; // in the device's pixels
};

// Keeps each text item's bounding rectangle, mapped by the painter's
// transformation (a scaled picture, a rotated axis title); paints nothing.
class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QRectF box = QFontMetricsF(item.font()).boundingRect(item.text()).translated(at);
        texts.push_back({ item.text(), painter()->combinedTransform().mapRect(box) });
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<PaintedText> texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size)
        : size_(size)
    { }
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<PaintedText>& Texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return ScreenDpi;
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

ScanRowsText ScanOf(const std::string& name, const std::string& options)
{
    const fs::path rows = ScratchDir("picture_text") / (name + ".jsonl");
    const ShellRun run = RunShell(std::string("'") + QUORVANE_CALC_BINARY + "' scan " + options
            + " --out '" + rows.string() + "' '" + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'",
        ScratchDir("picture_text") / (name + "_run"));
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(rows);
    auto read = ReadScanRows(std::string { std::istreambuf_iterator<char>(in), {} });
    return std::get<ScanRowsText>(std::move(read));
}

// The point-charge scan given the figures of a field solve, a round finger
// and the longest settings line: what a field-solve map shows, without
// solving the field.
ScanRowsText WithFieldSolves(ScanRowsText scan)
{
    ScanFieldHeader field;
    FingerDisc disc;
    disc.diameterMm = 10.0;
    field.settings.setting.fingerDisc = disc;
    scan.header.capacitance = field;
    for (ScanRow& row : scan.rows) {
        PositionCapacitance figures;
        figures.delta = -row.rateOfChange * 12.5;
        figures.deltaError = 0.02;
        for (const ChannelResponse& channel : row.channels) {
            ChannelCapacitance c;
            c.delta = -channel.rateOfChange * 3.0;
            c.deltaError = 0.02;
            figures.channels.push_back(c);
        }
        row.capacitance = figures;
    }
    return scan;
}

struct TextCase {
    const char* name;
    PictureOptions options;
};

class PictureTextTest : public testing::TestWithParam<TextCase> {
protected:
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        map_ = new ScanRowsText(
            WithFieldSolves(ScanOf("button_ring", "--rect 30,22,50,40 --step 4")));
        plot_ = new ScanRowsText(WithFieldSolves(ScanOf("slider", "--line 20,30,60,30 --step 4")));
    }
    static void TearDownTestSuite()
    {
        delete map_;
        delete plot_;
    }

    // Paints the scan's picture as its file is written and checks its texts.
    static void ExpectTextsInside(const ScanRowsText& scan)
    {
        const QString all
            = TextsInside(StudyPictureDrawing(scan.header, scan.rows, 0.5), GetParam().options);
        EXPECT_TRUE(all.contains(QStringLiteral("±2.0%atmost"))) << all.toStdString();
    }

    // Paints drawing as its file is written at options, checks that each of
    // its texts lies inside it, and gives them all without spaces.
    static QString TextsInside(const PictureDrawing& drawing, const PictureOptions& options)
    {
        const PictureFit fit = FitPicture(drawing, options);
        if (options.HasSize()) {
            EXPECT_EQ(fit.pixels, QSize(options.width, options.height));
        }
        TextRecordingDevice device(fit.pixels);
        {
            QPainter painter(&device);
            PaintFitted(painter, drawing, fit);
        }
        const QRectF picture(QPointF(0, 0), QSizeF(fit.pixels));
        QString all;
        for (const PaintedText& text : device.Texts()) {
            EXPECT_TRUE(picture.contains(text.rect))
                << '"' << text.text.toStdString() << "\" at " << text.rect.x() << ","
                << text.rect.y() << " " << text.rect.width() << "x" << text.rect.height()
                << " outside " << fit.pixels.width() << "x" << fit.pixels.height();
            all += text.text;
        }
        return all.remove(QLatin1Char(' ')).remove(QChar::Nbsp);
    }

    static ScanRowsText* map_;
    static ScanRowsText* plot_;
};

ScanRowsText* PictureTextTest::map_ = nullptr;
ScanRowsText* PictureTextTest::plot_ = nullptr;

TEST_P(PictureTextTest, MapTextsLieInsideThePicture)
{
    ExpectTextsInside(*map_);
}

TEST_P(PictureTextTest, LinearityPlotTextsLieInsideThePicture)
{
    ExpectTextsInside(*plot_);
}

// A 4 x 3 table with long keys, a cell no case gave, marks and a long list
// of requirements: every text inside the picture, each solved cell's value
// and ± painted, and no two of those over each other.
TEST_P(PictureTextTest, HeatTableTextsLieInsideThePicture)
{
    SweepHeatTable table { "substrate.thickness_mm", "finger.diameter_mm", { 0.8, 1.2, 1.6, 2.0 },
        { 7, 9, 12 }, "ΔCm", "fF", {}, "dC<=-100fF, ratio<=-5%, snr>=5, cp<=2000fF" };
    for (std::size_t k = 0; k < 12; ++k) {
        if (k == 5) {
            table.cells.emplace_back();
            continue;
        }
        const auto mark = static_cast<SweepHeatCell::Mark>(k % 4);
        table.cells.push_back(SweepHeatCell { -1234.5678 + 97.3 * k, 12.34 + k, mark });
    }
    const SweepPlot plot { "/some/folder/button_ring_with_a_long_name.pat", "", {}, table };
    const PictureDrawing drawing = SweepPlotDrawing(plot);
    const PictureFit fit = FitPicture(drawing, GetParam().options);
    TextRecordingDevice device(fit.pixels);
    {
        QPainter painter(&device);
        PaintFitted(painter, drawing, fit);
    }
    const QRectF picture(QPointF(0, 0), QSizeF(fit.pixels));
    std::vector<QRectF> cellTexts;
    QString all;
    for (const PaintedText& text : device.Texts()) {
        EXPECT_TRUE(picture.contains(text.rect))
            << '"' << text.text.toStdString() << "\" at " << text.rect.x() << "," << text.rect.y()
            << " " << text.rect.width() << "x" << text.rect.height() << " outside "
            << fit.pixels.width() << "x" << fit.pixels.height();
        all += text.text + QLatin1Char('|');
        for (const auto& cell : table.cells)
            if (cell
                && (text.text == HeatCellValueText(cell->value, cell->error)
                    || text.text == HeatCellErrorText(cell->value, cell->error)))
                cellTexts.push_back(text.rect);
    }
    EXPECT_EQ(cellTexts.size(), 2 * 11u) << all.toStdString();
    for (std::size_t a = 0; a < cellTexts.size(); ++a)
        for (std::size_t b = 0; b < a; ++b)
            EXPECT_FALSE(cellTexts[a].intersects(cellTexts[b])) << a << " over " << b;
    EXPECT_TRUE(all.contains(QStringLiteral("button_ring_with_a_long_name.pat")));
    EXPECT_FALSE(all.contains(QStringLiteral("/some/folder")));
    EXPECT_TRUE(all.contains(QStringLiteral("cp<=2000fF"))) << all.toStdString();
}

// A cell's value goes to the decimals of its ±'s two significant digits.
TEST(HeatCellTextTest, ShowsTheValueToTheDigitsOfItsError)
{
    EnsureGuiApplication();
    const struct {
        double value, error;
        const char* text;
        const char* plusMinus;
    } cases[] = { { -43.2107, 0.8712, "-43.21", "± 0.87" }, { 1234.5678, 12.34, "1235", "± 12" },
        { 0.123456, 0.00123, "0.1235", "± 0.0012" }, { -7.5, 0.0, "-7.5", "± 0" } };
    for (const auto& c : cases) {
        EXPECT_EQ(HeatCellValueText(c.value, c.error).toStdString(), c.text);
        EXPECT_EQ(HeatCellErrorText(c.value, c.error).toStdString(), c.plusMinus);
    }
}

// The field's cross-section of the pads with a finger between them on the
// level's own grids, with a potential made up for it (1 V on Cin, falling
// away from it): its texts are the layout's and the stack-up's, not the
// solve's values. A long file name and a round finger make the longest
// title and settings lines.
FieldSections PadsSections()
{
    FieldSolveSetting setting;
    setting.fingerDisc = FingerDisc { 10.0, PlanePointMm { 9.75, 7.0 } };
    setting.fingerModel.kind = FingerModel::Kind::Body;
    const FingerPlacement placement
        = PlaceFinger(PadsWithFingerBetween(), setting.fingerDisc, setting.stackUp);
    SolvedField field;
    for (const bool withFinger : { false, true }) {
        FieldSolution solution { BuildLayoutGrid(placement.layout, setting.stackUp, withFinger, 1.0,
                                     placement.fingerCells),
            {} };
        const FieldGrid& g = solution.grid;
        solution.potential.resize(g.NodeCount());
        for (int k = 0; k < g.nz; ++k)
            for (int j = 0; j < g.ny; ++j)
                for (int i = 0; i < g.nx; ++i) {
                    const double dx = g.x[static_cast<std::size_t>(i) + 1] - 7.0;
                    const double dz = g.z[static_cast<std::size_t>(k) + 1];
                    solution.potential[g.Index(i, j, k)]
                        = std::exp(-0.3 * std::hypot(std::max(0.0, std::abs(dx) - 2.0), dz));
                }
        if (withFinger)
            field.touched = std::move(solution);
        else
            field.untouched = std::move(solution);
    }
    return MakeFieldSections(field, DefaultSectionLine(PadsWithFingerBetween(), setting), setting,
        "/a/rather/long/folder/name/pads_with_a_finger_between_them_for_the_report.pat");
}

TEST_P(PictureTextTest, FieldSectionTextsLieInsideThePicture)
{
    const FieldSections sections = PadsSections();
    ASSERT_TRUE(sections.touched);
    const QString all = TextsInside(FieldSectionDrawing(sections), GetParam().options);
    for (const char* text : { "Withoutthefinger", "Withthefinger", "substrateεr4.4", "coverεr3",
             "air", "Cin", "Cdrv", "finger", "x(mm)", "z(mm)", "potential(V)",
             "pads_with_a_finger_between_them_for_the_report.pat" })
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text << " in " << all.toStdString();
}

// The recorder sees the transformation: the y axis' title is painted
// rotated, taller than wide.
TEST(PictureTextRecorderTest, MapsRotatedTextByThePaintersTransformation)
{
    EnsureGuiApplication();
    TextRecordingDevice device(QSize(200, 200));
    {
        QPainter painter(&device);
        painter.translate(100, 150);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), QStringLiteral("y (mm from the top edge)"));
    }
    ASSERT_EQ(device.Texts().size(), 1u);
    const QRectF rect = device.Texts().front().rect;
    EXPECT_GT(rect.height(), 3 * rect.width());
    EXPECT_LT(rect.bottom(), 151);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureTextTest,
    testing::Values(TextCase { "Small", { 320, 240, 0 } }, TextCase { "Own", {} },
        TextCase { "OwnAt300Dpi", { 0, 0, 300 } }, TextCase { "Large", { 2400, 1800, 0 } },
        TextCase { "WideAndLow", { 1600, 500, 0 } },
        TextCase { "NarrowAndTall", { 500, 1400, 0 } }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
