// The finger scan in the window: it runs like "Start Cal" - buttons locked,
// progress in Label25, "Skip Cal" stops it keeping the positions done - and
// its map lies over the drawing area until "Clear EF".

#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/studies.h"
#include "app/studies/study_menu.h"
#include "pattern/pattern_file.h"
#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "toolkit/message_box.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class FingerScanWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldHandler_ = SetMessageBoxHandler([this](const QString& text) { messages << text; });
        window = std::make_unique<MainWindow>(AddStudies);
        studies = static_cast<FingerScanStudies*>(
            window->findChild<QObject*>(QStringLiteral("fingerScanStudies")));
        ASSERT_NE(studies, nullptr);
        window->show();
        ASSERT_TRUE(window->Form().LoadPatternFrom(
            QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxHandler(oldHandler_);
        PatternGrid = {};
    }

    QAction* Action(const QString& text) const
    {
        for (QAction* action : StudyMenu(*window)->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    TColor Pixel(int column, int row) const
    {
        return window->Form().Image1->GetCanvas().Pixel(10 * column + 5, 10 * row + 5);
    }

    std::unique_ptr<MainWindow> window;
    FingerScanStudies* studies = nullptr;
    QStringList messages;

private:
    BoxHandler oldHandler_;
};

TEST_F(FingerScanWindowTest, StudyMenuHoldsBothStudies)
{
    QStringList titles;
    for (QAction* action : StudyMenu(*window)->actions())
        titles << action->text();
    // The capacitance study's items first, then the scans after a separator.
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("Capacitance"), QStringLiteral("Stack-up…"), QString(),
            QStringLiteral("&Finger Scan…"), QStringLiteral("Slider &Linearity…") }));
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
    QObject::connect(&skipper, &QTimer::timeout, [&] {
        if (!Calculating || form.Label25->Caption() == QStringLiteral("0%"))
            return;
        lockedDuringRun = !form.Button2->isEnabled() && !form.Button3->isEnabled()
            && !form.Button4->isEnabled() && !Action(QStringLiteral("&Finger Scan…"))->isEnabled();
        skipCaption = form.Button5->text();
        form.Button5->click();
        skipper.stop();
    });
    skipper.start(1);
    const WindowScanResult result = studies->Run(request, false);

    EXPECT_TRUE(lockedDuringRun);
    EXPECT_EQ(skipCaption, QStringLiteral("Skip Cal"));
    ASSERT_TRUE(result.plan);
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(result.rows.size(), 0u);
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
    form.Button5->click();
    EXPECT_EQ(Pixel(emptyCell->column, emptyCell->row), clWhite);
    EXPECT_FALSE(studies->ColourBar()->isVisible());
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
                ASSERT_TRUE(
                    form.LoadPatternFrom(QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(window->Form().LoadPatternFrom(
            QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
        ScanRequest request;
        request.area = { ScanShape::Rectangle, { 36, 30, 44, 34 }, 4 };
        ASSERT_TRUE(studies->Run(request, false).plan);
        ASSERT_TRUE(studies->ColourBar()->isVisible());
        c.repaint(window->Form());
        EXPECT_FALSE(studies->ColourBar()->isVisible());
    }
}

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
}

TEST_F(FingerScanWindowTest, AScanThatCannotBePlannedSaysWhy)
{
    PatternGrid = {};
    const WindowScanResult result = studies->Run({}, false);
    EXPECT_FALSE(result.plan);
    EXPECT_EQ(messages, (QStringList { QStringLiteral("the layout has no Cin or no Cdrv cell") }));
    EXPECT_EQ(Calculating, 0);
    EXPECT_TRUE(window->Form().Button4->isEnabled());
}

} // namespace
