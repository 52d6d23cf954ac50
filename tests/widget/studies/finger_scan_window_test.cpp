// The finger scan in the window: it runs like "Start Cal" - buttons locked,
// progress in Label25, "Skip Cal" stops it keeping the positions done - and
// its map lies over the drawing area until "Clear EF".

#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/linearity_plot_window.h"
#include "app/studies/studies.h"
#include "app/studies/study_dialog.h"
#include "app/studies/study_menu.h"
#include "modal_answer.h"
#include "pattern/pattern_file.h"
#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "render/picture_options.h"
#include "render/plot_painting.h"
#include "scan_window_fixture.h"
#include "study/channels.h"
#include "study/finger_fit.h"

#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

class FingerScanWindowTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        ScanWindowTest::SetUp();
        ASSERT_TRUE(window->Form().LoadPatternFrom(
            QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
    }

    TColor Pixel(int column, int row) const
    {
        // A cell is a square of 10 pixels and the sample is taken at its middle: column 36, row 30
        // reads pixel (365, 305).
        return window->Form().Image1->GetCanvas().Pixel(10 * column + 5, 10 * row + 5);
    }
};

TEST_F(FingerScanWindowTest, StudyMenuHoldsBothStudies)
{
    QStringList titles;
    for (QAction* action : StudyMenu(*window)->actions())
        titles << action->text();
    // The capacitance study's items first, then the scans after a separator.
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("Capacitance"), QStringLiteral("Stack-up…"), QString(),
            QStringLiteral("&Finger Scan…"), QStringLiteral("Slider &Linearity…"),
            QStringLiteral("&Resume Scan"), QStringLiteral("Save &Map Picture…") }));
}

TEST_F(FingerScanWindowTest, SkipCalStopsTheScanKeepingWhatIsDone)
{
    TForm1& form = window->Form();
    // Every cell of the grid: far more positions than are done before the
    // first progress shows, when "Skip Cal" is pressed.
    ScanRequest request;
    request.area = { ScanShape::Rectangle, { 0, 0, 79, 63 }, 1 };
    bool lockedDuringRun = false;
    QString skipCaption;
    QTimer skipper;
    // Run is called directly, with no event loop around it, so this slot can fire only while the
    // scan itself processes events. It waits until a run is on and the label has left "0%", so at
    // least some progress has been shown before the click.
    QObject::connect(&skipper, &QTimer::timeout, [&] {
        if (!Calculating || form.Label25->Caption() == QStringLiteral("0%"))
            return;
        // The locked state and the caption are read before the click, because the end of the run
        // changes both. If the slot never gets this far, lockedDuringRun stays false and the test
        // fails.
        lockedDuringRun = !form.Button2->isEnabled() && !form.Button3->isEnabled()
            && !form.Button4->isEnabled() && !Action(QStringLiteral("&Finger Scan…"))->isEnabled();
        skipCaption = form.Button5->text();
        form.Button5->click();
        // One press is enough; without this a later tick could press Button5 again.
        skipper.stop();
    });
    skipper.start(1);
    const WindowScanResult result = studies->Run(request, false);

    EXPECT_TRUE(lockedDuringRun);
    EXPECT_EQ(skipCaption, QStringLiteral("Skip Cal"));
    ASSERT_TRUE(result.plan);
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(result.rows.size(), 0u);
    // The whole area would give 80 * 64 = 5120 rows, so fewer shows that the scan ended early, and
    // more than none that its finished rows were kept.
    EXPECT_LT(result.rows.size(), 80u * 64u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The window is given back as after a run.
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Clear EF"));
    EXPECT_TRUE(
        form.Button2->isEnabled() && form.Button3->isEnabled() && form.Button4->isEnabled());
    EXPECT_TRUE(Action(QStringLiteral("&Finger Scan…"))->isEnabled());

    // The positions done are coloured over the drawing; "Clear EF" removes
    // the map and its colour bar.
    const ColourScale scale = RateScale(result.rows);
    const ScanRow* emptyCell = nullptr;
    for (const ScanRow& row : result.rows)
        if (result.plan->header.layout.At(row.column, row.row) == Empty)
            emptyCell = &row;
    ASSERT_NE(emptyCell, nullptr);
    const Rgb expected
        = BlendOver({ 255, 255, 255 }, scale.At(emptyCell->rateOfChange), MapOpacity);
    EXPECT_EQ(
        Pixel(emptyCell->column, emptyCell->row), (TColor { expected.r, expected.g, expected.b }));
    EXPECT_TRUE(studies->ColourBar()->isVisible());
    // The same button that stopped the run now clears the map. The pixel returning to white shows
    // that the colour came from the map and not from the drawing.
    form.Button5->click();
    EXPECT_EQ(Pixel(emptyCell->column, emptyCell->row), clWhite);
    EXPECT_FALSE(studies->ColourBar()->isVisible());
}

// From the menu the scan runs while the window goes on with its events;
// closing the window stops it and asks about unsaved changes once, after it
// has stopped.
TEST_F(FingerScanWindowTest, FromTheMenuItRunsBesideTheWindowAndClosingStopsIt)
{
    TForm1& form = window->Form();
    OpenStep paint("Paint");
    form.Edits.Set(paint, 1, 1, GND);
    form.Edits.Finish(paint);
    std::optional<WindowScanResult> result;
    QObject::connect(studies, &FingerScanStudies::scanFinished,
        [&](const WindowScanResult& scan) { result = scan; });
    const EveryQuestionAnswered answers(QMessageBox::Discard);
    // The dialog's own area: positions by the dozen, each a whole run.
    WhenModalOpens<QDialog>([](QDialog* dialog) { dialog->accept(); });
    Action(QStringLiteral("&Finger Scan…"))->trigger();
    ASSERT_FALSE(result) << "the scan ended before the menu's action returned";
    EXPECT_FALSE(form.Button4->isEnabled());
    EXPECT_EQ(form.Button5->text(), QStringLiteral("Skip Cal"));

    window->close();
    EXPECT_EQ(answers.Asked(), 0) << "asked while the scan still ran";
    for (int wait = 0; wait < 500 && (!result || window->isVisible()); ++wait)
        QTest::qWait(20);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stopped);
    EXPECT_EQ(answers.Asked(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FingerScanWindowTest, TheMapsColourBarGoesWithARunOrALoad)
{
    const struct {
        const char* what;
        std::function<void(TForm1&)> repaint;
    } cases[] = {
        { "a run",
            [](TForm1& form) {
                // Refused at once, after its repaint.
                PatternGrid = {};
                form.Button4->click();
            } },
        { "a load",
            [](TForm1& form) {
                // ASSERT_TRUE returns from this lambda only: a failed load is recorded, but the
                // loop goes on to its colour bar check.
                ASSERT_TRUE(
                    form.LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves PatternGrid empty, and a scan of an empty grid gets no plan, so
        // the pattern is loaded again on every pass.
        ASSERT_TRUE(window->Form().LoadPatternFrom(
            QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
        ScanRequest request;
        request.area = { ScanShape::Rectangle, { 36, 30, 44, 34 }, 4 };
        ASSERT_TRUE(studies->Run(request, false).plan);
        // The bar must be seen first, or its absence after the repaint would prove nothing.
        ASSERT_TRUE(studies->ColourBar()->isVisible());
        c.repaint(window->Form());
        EXPECT_FALSE(studies->ColourBar()->isVisible());
    }
}

// The colour bar stands beside the form while a map is shown, drawn as the
// report picture draws it, and the window grows by it without moving the
// form; it shrinks back when the map goes.
TEST_F(FingerScanWindowTest, TheColourBarStandsBesideTheFormWhileAMapIsShown)
{
    TForm1& form = window->Form();
    const QSize before = window->size();
    const QRect formAt(form.mapTo(window.get(), QPoint(0, 0)), form.size());
    ScanRequest request;
    request.area = { ScanShape::Rectangle, { 36, 30, 44, 34 }, 2 };
    const WindowScanResult result = studies->Run(request, false);
    ASSERT_TRUE(result.plan);
    QWidget* panel = studies->ColourBar();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(QRect(form.mapTo(window.get(), QPoint(0, 0)), form.size()), formAt);
    EXPECT_GE(panel->geometry().left(), formAt.right());
    EXPECT_GE(window->width(), before.width() + panel->width());
    EXPECT_EQ(window->height(), before.height());

    // The bar runs from the highest value's colour at the top to the
    // lowest's at the bottom, with tick marks at its right.
    const QImage bar = panel->grab().toImage();
    // Within a step of the colour map of its ends (the outline takes the
    // very first and last rows).
    const auto near = [&](int x, int y, double t) {
        const Rgb c = Viridis(t);
        const QColor p = bar.pixelColor(x, y);
        return std::abs(p.red() - c.r) + std::abs(p.green() - c.g) + std::abs(p.blue() - c.b) < 12;
    };
    int column = -1, top = -1, bottom = -1;
    for (int x = 0; x < bar.width() && column < 0; ++x)
        for (int y = 0; y < bar.height() && column < 0; ++y)
            if (near(x, y, 1.0))
                column = x + 4;
    ASSERT_GE(column, 0);
    for (int y = 0; y < bar.height(); ++y) {
        if (near(column, y, 1.0) && top < 0)
            top = y;
        if (near(column, y, 0.0))
            bottom = y;
    }
    EXPECT_GT(bottom - top, 200) << top << " " << bottom;
    int ticks = 0;
    for (int x = column; x < column + 40; ++x)
        ticks += bar.pixel(x, (top + bottom) / 2) == qRgb(0, 0, 0);
    EXPECT_GE(ticks, 1);

    form.Button5->click(); // "Clear EF"
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(window->size(), before);
}

// A linearity study numbers the channels just above their cells, as the
// plot's legend numbers them: a boxed label where nothing black was.
TEST_F(FingerScanWindowTest, ALinearityStudyNumbersTheChannelsOverTheLayout)
{
    ASSERT_TRUE(
        window->Form().LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat")));
    const ChannelMap map = FindChannels(PatternGrid);
    ASSERT_EQ(map.channels.size(), 4u);
    const auto blackAbove = [&](std::size_t k) {
        int top = VisibleRows;
        for (int c = 0; c < GridColumns; ++c)
            for (int r = 0; r < VisibleRows; ++r)
                if (map.channelOf[CellIndex(c, r)] == static_cast<int>(k))
                    top = std::min(top, r);
        const int x = static_cast<int>(10 * map.channels[k].column) + 5;
        int black = 0;
        for (int y = 10 * top - 20; y < 10 * top; ++y)
            black += window->Form().Image1->GetCanvas().Pixel(x - 6, y) == clBlack;
        return black;
    };
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(blackAbove(k), 0) << k;
    ASSERT_TRUE(studies->Run({ "", { ScanShape::Line, { 24, 29, 41, 29 }, 4 }, 4, {} }, true).plan);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_GT(blackAbove(k), 0) << k;
}

// "Pick on Layout" in a study's dialog: a drag on the drawing area sets the
// fields (a rectangle's corners ordered, a line's ends as dragged); Escape
// or another button keeps them. The drag paints nothing, and the drawing
// area edits as always afterwards.
struct PickCase {
    const char* name;
    ScanShape shape;
    std::function<void(QWidget*)> gesture;
    std::optional<CellRect> picked; // nullopt: the fields keep their values
};

void PrintTo(const PickCase& c, std::ostream* out)
{
    *out << c.name;
}

QPoint CellCentre(int column, int row)
{
    return { 10 * column + 5, 10 * row + 5 };
}

void Drag(QWidget* picker, QPoint from, QPoint to)
{
    QTest::mousePress(picker, Qt::LeftButton, {}, from);
    QTest::mouseMove(picker, (from + to) / 2);
    QTest::mouseMove(picker, to);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, to);
}

class PickOnLayoutTest : public FingerScanWindowTest,
                         public testing::WithParamInterface<PickCase> { };

TEST_P(PickOnLayoutTest, ADragSetsTheStudysArea)
{
    const PickCase& c = GetParam();
    TForm1& form = window->Form();
    const PatternGridData layout = PatternGrid;
    const int steps = window->UndoStack().count();
    std::optional<CellRect> before, after;
    bool pickerSeen = false;
    WhenModalOpens<QDialog>([&](QDialog* dialog) {
        before = static_cast<StudyDialog*>(dialog)->Cells();
        QTimer::singleShot(50, [&] {
            auto* picker = form.Image1->findChild<QWidget*>(QStringLiteral("areaPicker"));
            pickerSeen = picker != nullptr && picker->isVisible();
            WhenModalOpens<QDialog>([&](QDialog* again) {
                after = static_cast<StudyDialog*>(again)->Cells();
                again->reject();
            });
            if (picker)
                c.gesture(picker);
        });
        dialog->findChild<QPushButton*>(QStringLiteral("pickOnLayout"))->click();
    });
    Action(c.shape == ScanShape::Line ? QStringLiteral("Slider &Linearity…")
                                      : QStringLiteral("&Finger Scan…"))
        ->trigger();
    EXPECT_TRUE(pickerSeen);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(*after, c.picked.value_or(*before));
    EXPECT_TRUE(PatternGrid == layout);
    EXPECT_EQ(window->UndoStack().count(), steps);

    // The drawing area paints again as always.
    PatternGrid.At(5, 5) = Empty;
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, CellCentre(5, 5));
    EXPECT_EQ(PatternGrid.At(5, 5), Cin);
}

INSTANTIATE_TEST_SUITE_P(Gestures, PickOnLayoutTest,
    testing::Values(PickCase { "rectangle", ScanShape::Rectangle,
                        [](QWidget* p) { Drag(p, CellCentre(40, 30), CellCentre(35, 25)); },
                        CellRect { 35, 25, 40, 30 } },
        PickCase { "line", ScanShape::Line,
            [](QWidget* p) { Drag(p, CellCentre(41, 29), CellCentre(24, 29)); },
            CellRect { 41, 29, 24, 29 } },
        PickCase { "escape", ScanShape::Rectangle,
            [](QWidget* p) {
                QTest::mousePress(p, Qt::LeftButton, {}, CellCentre(40, 30));
                QTest::mouseMove(p, CellCentre(30, 20));
                QTest::keyClick(p, Qt::Key_Escape);
            },
            std::nullopt },
        PickCase { "other_button", ScanShape::Line,
            [](QWidget* p) { QTest::mousePress(p, Qt::RightButton, {}, CellCentre(40, 30)); },
            std::nullopt }),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FingerScanWindowTest, LinearityOpensItsPlot)
{
    ScanRequest request;
    request.area = { ScanShape::Line, { 36, 30, 44, 30 }, 4 };
    const WindowScanResult result = studies->Run(request, true);
    ASSERT_TRUE(result.plan);
    EXPECT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(window->Form().Label25->Caption(), QStringLiteral("100%"));
    ASSERT_NE(studies->PlotWindow(), nullptr);
    EXPECT_TRUE(studies->PlotWindow()->isVisible());
    EXPECT_FALSE(studies->ColourBar()->isVisible());

    // Another layout loaded: the plot stays, marked as the previous one's.
    auto* plot = static_cast<LinearityPlotWindow*>(studies->PlotWindow());
    EXPECT_FALSE(plot->MarkedAsPreviousLayout());
    ASSERT_TRUE(
        window->Form().LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat")));
    EXPECT_TRUE(plot->isVisible());
    EXPECT_TRUE(plot->MarkedAsPreviousLayout());
    EXPECT_TRUE(plot->windowTitle().endsWith(QStringLiteral("(previous layout)")))
        << plot->windowTitle().toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
}

TEST_F(FingerScanWindowTest, AScanThatCannotBePlannedSaysWhy)
{
    // Discards the pattern SetUp loaded, so the request is refused before any position is scanned.
    // The refusal must give exactly one message and leave the window unlocked, with Calculating
    // back at 0.
    PatternGrid = {};
    const WindowScanResult result = studies->Run({}, false);
    EXPECT_FALSE(result.plan);
    EXPECT_EQ(messages, (QStringList { QStringLiteral("the layout has no Cin or no Cdrv cell") }));
    EXPECT_EQ(Calculating, 0);
    EXPECT_TRUE(window->Form().Button4->isEnabled());
}

struct DefaultLineCase {
    const char* file;
    bool whole; // whether some line of the Cin cells' length lands the whole finger
};

// The base fixture already derives from testing::Test, so only the parameter interface is added.
// SetUp still loads button_ring.pat first, and the test then loads its own file over it.
class DefaultLineTest : public FingerScanWindowTest,
                        public testing::WithParamInterface<DefaultLineCase> { };

// The dialog proposes a line along which the layout's finger lands whole at
// every position, and runs it as proposed: every row of the study placed
// all of the finger's cells. Where no such line exists, it says so.
TEST_P(DefaultLineTest, PlacesTheWholeFingerAtEveryPosition)
{
    ASSERT_TRUE(window->Form().LoadPatternFrom(
        QStringLiteral(QUORVANE_EXAMPLES_DIR "/") + QString::fromUtf8(GetParam().file)));
    StudyDialog dialog(window.get(), ScanShape::Line, PatternGrid);
    // The point charges paint the finger on empty cells only.
    dialog.findChild<QRadioButton*>(QStringLiteral("pointCharges"))->setChecked(true);
    bool useLayoutFinger = false;
    const ScanRequest request = dialog.Request(useLayoutFinger);
    ASSERT_FALSE(request.field);
    ASSERT_TRUE(useLayoutFinger);
    if (!GetParam().whole) {
        EXPECT_NE(dialog.PlacedWarning(), QString());
        return;
    }
    EXPECT_EQ(dialog.PlacedWarning(), QString());
    const WindowScanResult result = studies->Run(request, useLayoutFinger);
    ASSERT_TRUE(result.plan);
    ASSERT_EQ(static_cast<int>(result.rows.size()), result.plan->header.positions);
    for (const ScanRow& row : result.rows)
        EXPECT_EQ(row.placed, static_cast<int>(result.plan->header.stamp.size()))
            << row.column << "," << row.row;
}

INSTANTIATE_TEST_SUITE_P(Examples, DefaultLineTest,
    testing::Values(DefaultLineCase { "slider.pat", true },
        DefaultLineCase { "button_ring.pat", true }, DefaultLineCase { "comb.pat", true },
        DefaultLineCase { "heavy_comb.pat", false }),
    [](const auto& test) {
        const std::string file = test.param.file;
        return file.substr(0, file.find('.'));
    });

TEST_F(FingerScanWindowTest, DialogWarnsOfALineThatPlacesPartOfTheFinger)
{
    ASSERT_TRUE(
        window->Form().LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat")));
    StudyDialog dialog(window.get(), ScanShape::Line, PatternGrid);
    // Through the pads' rows only the finger's cells between them land.
    for (QSpinBox* box : dialog.findChildren<QSpinBox*>())
        if (box->value() == 29)
            box->setValue(30);
    EXPECT_TRUE(dialog.PlacedWarning().contains(QStringLiteral("only 2 of the finger's 5 cells")))
        << dialog.PlacedWarning().toStdString();
}

// The pictures a designer keeps: each file exists, decodes (PNG) or parses
// (SVG, PDF), and shows the colour bar or the plot at its picture size.
struct PictureCase {
    const char* name;
    // The file extension without its dot; PictureSize chooses between its two readers by it.
    const char* suffix;
};

// A picture file's size in pixels: a PDF's page (in points) at dpi.
QSize PictureFileSize(const QString& path, int dpi = ScreenDpi)
{
    if (path.endsWith(QStringLiteral(".svg"))) {
        const QSvgRenderer document(path);
        EXPECT_TRUE(document.isValid());
        return document.viewBox().size();
    }
    if (path.endsWith(QStringLiteral(".pdf"))) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        const QRegularExpressionMatch box
            = QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))
                  .match(QString::fromLatin1(bytes));
        EXPECT_TRUE(box.hasMatch());
        const auto pixels = [dpi](const QString& points) {
            return static_cast<int>(std::lround(points.toDouble() * dpi / 72.0));
        };
        return QSize(pixels(box.captured(1)), pixels(box.captured(2)));
    }
    const QImage picture(path);
    EXPECT_FALSE(picture.isNull());
    return picture.size();
}

// A PDF's page is in whole points: up to a pixel more than the picture
// where its pixels are not whole points.
void ExpectPictureSize(const QString& path, const QSize& expected, int dpi = ScreenDpi)
{
    const QSize size = PictureFileSize(path, dpi);
    const int slack = path.endsWith(QStringLiteral(".pdf")) ? 1 : 0;
    EXPECT_LE(std::abs(size.width() - expected.width()), slack)
        << size.width() << " for " << expected.width();
    EXPECT_LE(std::abs(size.height() - expected.height()), slack)
        << size.height() << " for " << expected.height();
}

class StudyPictureTest : public FingerScanWindowTest,
                         public testing::WithParamInterface<PictureCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(StudyPictureTest, SavePictureWritesThePlot)
{
    const WindowScanResult result
        = studies->Run({ "", { ScanShape::Line, { 36, 30, 44, 30 }, 4 }, 4, {} }, true);
    auto* plot = static_cast<LinearityPlotWindow*>(studies->PlotWindow());
    ASSERT_NE(plot, nullptr);
    const QString path = dir.filePath(QStringLiteral("plot.") + GetParam().suffix);
    std::string error;
    ASSERT_TRUE(plot->SavePicture(path, error)) << error;
    ExpectPictureSize(path, LinearityPlotSize);
}

// Study > Save Map Picture… keeps the map as quorvane-calc draws it, with
// its colour bar.
TEST_P(StudyPictureTest, SaveMapPictureHasItsColourBar)
{
    const WindowScanResult result
        = studies->Run({ "", { ScanShape::Rectangle, { 34, 26, 44, 36 }, 2 }, 4, {} }, true);
    ASSERT_TRUE(result.plan);
    const QString path = dir.filePath(QStringLiteral("map.") + GetParam().suffix);
    SaveMapPicture(path);
    const MapPictureLayout layout = LayOutMapPicture(result.plan->header, result.rows);
    ExpectPictureSize(path, layout.size);
    if (!path.endsWith(QStringLiteral(".png")))
        return;
    const QImage picture(path);
    const QRect& bar = layout.bar;
    for (const int y : { bar.top() + 1, bar.center().y(), bar.bottom() - 1 }) {
        const Rgb c = Viridis(static_cast<double>(bar.bottom() - y) / (bar.height() - 1));
        EXPECT_EQ(picture.pixel(bar.center().x(), y), qRgb(c.r, c.g, c.b)) << y;
    }
}

// File > Export Picture… with a map shown is what the window shows: the
// drawing area's pixels as they are, map and channel labels drawn over it,
// and the colour bar's panel to its right; as a drawing and a document at
// the same size. (One export a window: the dialog's name from an earlier one
// can come back into its field after the new one is typed.)
TEST_P(StudyPictureTest, ExportPictureIsTheDrawingAreaWithTheMapAndItsColourBar)
{
    const WindowScanResult result
        = studies->Run({ "", { ScanShape::Rectangle, { 34, 26, 44, 36 }, 2 }, 4, {} }, true);
    ASSERT_TRUE(result.plan && studies->ShowsMap());
    const QString path = dir.filePath(QStringLiteral("shown.") + GetParam().suffix);
    ExportPicture(path);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const Canvas& canvas = window->Form().Image1->GetCanvas();
    auto* panel = qobject_cast<QDockWidget*>(studies->ColourBar());
    ASSERT_NE(panel, nullptr);
    const int barWidth = panel->widget()->width();
    ExpectPictureSize(path, QSize(canvas.Width() + barWidth, canvas.Height()));
    if (!path.endsWith(QStringLiteral(".png")))
        return;
    const QImage picture(path);
    int differing = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            differing += TColor::FromRgb32(picture.pixel(x, y)) != canvas.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Beside it the colour bar's panel as it is drawn in the window, from the
    // top; white below where the panel is shorter.
    const QImage bar = panel->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bar.width(), barWidth);
    differing = 0;
    for (int y = 0; y < std::min(bar.height(), canvas.Height()); ++y)
        for (int x = 0; x < barWidth; ++x)
            differing += picture.pixel(canvas.Width() + x, y) != bar.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, StudyPictureTest,
    testing::Values(
        PictureCase { "Png", "png" }, PictureCase { "Svg", "svg" }, PictureCase { "Pdf", "pdf" }),
    [](const auto& test) { return std::string(test.param.name); });

// The picture dialog's fields: a size typed in is the file's pixels, a
// resolution alone draws the own size with more of them, and both are
// written into the file (a PNG's dots per metre, a PDF's page in points).
struct PictureSizeCase {
    const char* name;
    const char* suffix;
    std::optional<QSize> size;
    std::optional<int> dpi;
    QSize pixels;
};

class PictureSizeTest : public FingerScanWindowTest,
                        public testing::WithParamInterface<PictureSizeCase> { };

TEST_P(PictureSizeTest, SavePictureWritesTheSizeAndResolutionChosen)
{
    const PictureSizeCase& c = GetParam();
    studies->Run({ "", { ScanShape::Line, { 36, 30, 44, 30 }, 4 }, 4, {} }, true);
    auto* plot = static_cast<LinearityPlotWindow*>(studies->PlotWindow());
    ASSERT_NE(plot, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.") + c.suffix);
    AnswerPictureDialog(path, c.size, c.dpi);
    plot->findChild<QPushButton*>(QStringLiteral("savePicture"))->click();
    const int dpi = c.dpi.value_or(ScreenDpi);
    ExpectPictureSize(path, c.pixels, dpi);
    if (c.name == std::string("PngAtASize")) {
        const QImage picture(path);
        EXPECT_EQ(picture.dotsPerMeterX(), static_cast<int>(std::lround(dpi / 0.0254)));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Choices, PictureSizeTest,
    testing::Values(PictureSizeCase { "PngAtASize", "png", QSize(800, 500), 150, QSize(800, 500) },
        PictureSizeCase { "PngAtAResolution", "png", {}, 192, QSize(2080, 1440) },
        PictureSizeCase { "PdfAtASize", "pdf", QSize(1600, 1000), 200, QSize(1600, 1000) },
        PictureSizeCase { "SvgSmall", "svg", QSize(400, 300), {}, QSize(400, 300) }),
    [](const auto& test) { return std::string(test.param.name); });

// At step 4 the squares used to stop 15 pixels short of the drawing area's
// right and bottom edges: every empty cell along them is coloured now.
TEST_F(FingerScanWindowTest, MapCoversTheWholeScannedGrid)
{
    // Step 4 from 0 last lands on column 76 and row 60, as 80 and 64 lie outside the area. The
    // cells at column 79 and row 63 are therefore coloured only if the last squares reach past
    // their own positions.
    const WindowScanResult result
        = studies->Run({ "", { ScanShape::Rectangle, { 0, 0, 79, 63 }, 4 }, 4, {} }, true);
    ASSERT_TRUE(result.plan);
    int edgePixels = 0;
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row) {
            // Only the last column and the last row are checked, and there only empty cells, since
            // a filled cell isn't white even without a map.
            if ((column != GridColumns - 1 && row != VisibleRows - 1)
                || result.plan->header.layout.At(column, row) != Empty)
                continue;
            EXPECT_NE(Pixel(column, row), clWhite) << column << "," << row;
            ++edgePixels;
        }
    // Guards against a loop that skipped nearly everything. In a grid of 80 by 64 the two edges
    // share a corner and hold 80 + 64 - 1 = 143 cells.
    EXPECT_GT(edgePixels, 100);
}

} // namespace
