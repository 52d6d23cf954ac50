// "Start Cal" in the real window: the run's messages, labels, buttons and
// drawing, "Skip Cal" at every stage, and agreement with the reference run.
#include "calc/calculation_run.h"
#include "calc/charge_model.h"
#include "calc/format_fixed.h"
#include "calc/point_charge_field.h"
#include "fake_host.h"
#include "form_fixture.h"
#include "pattern/drawing.h"
#include "pattern/pattern_file.h"

#include <QTimer>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

void FillCells(int column0, int row0, int column1, int row1, CellKind kind)
{
    for (int c = column0; c <= column1; ++c)
        for (int r = row0; r <= row1; ++r)
            PatternGrid.At(c, r) = kind;
}

// One Cin cell, a Cdrv cell beside it and a finger cell above the gap.
void SmallButton()
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    PatternGrid.At(42, 27) = Finger;
}

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::string Percent(double done, double candidates, double base)
{
    return FormatFixed(done / candidates * 50.0 + base, 3, 0) + "%";
}

class CalculationWindowTest : public FormTest {
protected:
    void StartCal() { form->Button4->click(); }

    // Pixels the run drew in this colour over the pattern: the canvas against
    // a fresh repaint of the same pattern.
    int LinePixels(TColor colour) const
    {
        Canvas plain(SurfaceWidth, SurfaceHeight);
        SetGridPen(plain, clBlack, TPenStyle::psDot, 1);
        RepaintPattern(plain, PatternGrid, nullptr);
        const Canvas& drawn = form->Image1->GetCanvas();
        int count = 0;
        for (int y = 0; y < SurfaceHeight; ++y)
            for (int x = 0; x < SurfaceWidth; ++x)
                count += drawn.Pixel(x, y) == colour && plain.Pixel(x, y) != colour ? 1 : 0;
        return count;
    }

    // Runs action once, from inside one of the run's message pumps, as soon
    // as condition holds there.
    void DuringRun(std::function<bool()> condition, std::function<void()> action)
    {
        auto* timer = new QTimer(form.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [=] {
            if (condition()) {
                timer->stop();
                action();
            }
        });
        timer->start();
    }

    void ExpectIdle()
    {
        EXPECT_TRUE(form->Button2->isEnabled());
        EXPECT_TRUE(form->Button3->isEnabled());
        EXPECT_TRUE(form->Button4->isEnabled());
        EXPECT_EQ(form->Button5->text(), "Clear EF");
        EXPECT_EQ(Calculating, 0);
    }

    QStringList Labels() const
    {
        return { form->Label17->Caption(), form->Label28->Caption(), form->Label29->Caption() };
    }
};

struct RefusedCase {
    const char* name;
    std::function<void()> layout;
    QStringList messages;
    bool passZeroTraced;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedRunTest : public CalculationWindowTest,
                       public testing::WithParamInterface<RefusedCase> { };

TEST_P(RefusedRunTest, ShowsItsMessagesAndDrawsOnlyWhatWasTraced)
{
    GetParam().layout();
    StartCal();

    EXPECT_EQ(messages, GetParam().messages);
    EXPECT_EQ(LinePixels(clBlue), 0);
    EXPECT_EQ(LinePixels(clRed) > 0, GetParam().passZeroTraced);
    const RunReport& run = form->LastRun;
    EXPECT_EQ(Bits(run.passResult[1]), Bits(1.0)) << "a refused pass keeps its slot";
    EXPECT_FALSE(run.passes[1].has_value());
    if (!GetParam().passZeroTraced) {
        EXPECT_EQ(Labels(), QStringList({ "0.00%", "0.00", "0.00" }));
    } else {
        // Figures from pass 0's result and the untouched 1.0 of pass 1.
        const Figures expected = ComputeFigures(run.passResult[0], 1.0, run.driveCoupling);
        EXPECT_EQ(form->Label17->Caption().toStdString(), expected.label17);
        EXPECT_NE(expected.label17, "0.00%");
    }
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Layouts, RefusedRunTest,
    testing::Values(RefusedCase { "EmptyGrid", [] {}, { "Cin or Cdrv Not Found." }, false },
        RefusedCase { "CinWithoutCdrv", [] { FillCells(10, 10, 12, 12, Cin); },
            { "Cin or Cdrv Not Found." }, false },
        // 100 Cin and 1,000 Cdrv cells: 5 x 1,100 + 100 x 1,000 > 100,000 in both passes.
        RefusedCase { "TooManyPointsInBothPasses",
            [] {
                FillCells(0, 0, 9, 9, Cin);
                FillCells(20, 0, 39, 49, Cdrv);
            },
            { "Too Much Points" }, false },
        // 20 Cin, 1 Cdrv and 4,320 finger cells: within the limit only without the finger.
        RefusedCase { "TooManyPointsOnlyWithTheFinger",
            [] {
                FillCells(30, 2, 49, 2, Cin);
                PatternGrid.At(40, 5) = Cdrv;
                FillCells(0, 10, 79, 63, Finger);
            },
            { "Too Much Points" }, true }),
    [](const testing::TestParamInfo<RefusedCase>& test) { return std::string(test.param.name); });

TEST_F(CalculationWindowTest, LocksTheWindowWhileRunningAndRestoresItAfter)
{
    SmallButton();
    PatternGrid.At(5, 64) = GND; // below the surface: removed by the run
    bool checked = false;
    DuringRun([&] { return form->Button5->text() == "Skip Cal"; },
        [&] {
            checked = true;
            EXPECT_FALSE(form->Button2->isEnabled());
            EXPECT_FALSE(form->Button3->isEnabled());
            EXPECT_FALSE(form->Button4->isEnabled());
            EXPECT_TRUE(form->Button5->isEnabled());
            EXPECT_EQ(Calculating, 1);
            EXPECT_EQ(form->Label17->Caption(), "--------%");
            EXPECT_EQ(form->Label28->Caption(), "--------");
            EXPECT_EQ(form->Label29->Caption(), ".");
        });
    StartCal();

    EXPECT_TRUE(checked);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(PatternGrid.At(5, 64), Empty);
    EXPECT_GT(LinePixels(clRed), 0);
    EXPECT_GT(LinePixels(clBlue), 0);
    // A single Cin cell: 256 candidates a pass, the last one at 50 + 50 x 255/256.
    EXPECT_EQ(form->Label25->Caption(), "100%");
    ExpectIdle();
}

TEST_F(CalculationWindowTest, LabelsAgreeWithTheReferenceRun)
{
    SmallButton();
    FillCells(38, 33, 46, 33, GND);
    FakeHost reference;
    reference.grid = PatternGrid;
    reference.canvas = form->Image1->GetCanvas(); // same start: pixels and pen
    reference.canvas.SetDamageListener(nullptr);
    const RunReport expected = RunCalculation(reference, { FieldKernel::Reference, 1 });

    StartCal();

    EXPECT_EQ(Bits(form->LastRun.passResult[0]), Bits(expected.passResult[0]));
    EXPECT_EQ(Bits(form->LastRun.passResult[1]), Bits(expected.passResult[1]));
    EXPECT_EQ(form->LastRun.passes, expected.passes);
    EXPECT_EQ(form->Label17->Caption().toStdString(), reference.Caption(RunControl::Label17));
    EXPECT_EQ(form->Label28->Caption().toStdString(), reference.Caption(RunControl::Label28));
    EXPECT_EQ(form->Label29->Caption().toStdString(), reference.Caption(RunControl::Label29));
    // The same lines on the same pixels.
    const Canvas& drawn = form->Image1->GetCanvas();
    EXPECT_TRUE(std::equal(
        drawn.Bits(), drawn.Bits() + SurfaceWidth * SurfaceHeight, reference.canvas.Bits()));
}

struct ExampleCase {
    const char* file;
    QStringList labels;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ExampleCase& c, std::ostream* os)
{
    *os << c.file;
}

class ExampleRunTest : public CalculationWindowTest,
                       public testing::WithParamInterface<ExampleCase> { };

// The figures quorvane-calc prints for the same files.
TEST_P(ExampleRunTest, ShowsTheFiguresOfTheHeadlessCalculation)
{
    ASSERT_TRUE(
        LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + GetParam().file, PatternGrid));
    StartCal();
    EXPECT_EQ(Labels(), GetParam().labels);
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRunTest,
    testing::Values(ExampleCase { "button_ring.pat", { "56.08%", "143.18", "255.33" } },
        ExampleCase { "button_no_finger.pat", { "0.00%", "0.00", "255.33" } },
        ExampleCase { "slider.pat", { "19.60%", "78.74", "401.76" } },
        ExampleCase { "comb.pat", { "8.82%", "76.27", "864.39" } }),
    [](const testing::TestParamInfo<ExampleCase>& test) {
        std::string name = test.param.file;
        return name.substr(0, name.find('.'));
    });

TEST_F(CalculationWindowTest, SkipDuringPassZeroStopsBothPasses)
{
    SmallButton();
    DuringRun([&] { return form->Label25->Caption() == "10%"; }, [&] { form->Button5->click(); });
    StartCal();

    const RunReport& run = form->LastRun;
    ASSERT_TRUE(run.passes[0] && run.passes[1]);
    const auto traced = run.passes[0]->live; // a lone Cin cell has no shared edge
    EXPECT_LT(traced, 256);
    // The label shows the first candidate that was not traced.
    EXPECT_EQ(
        form->Label25->Caption().toStdString(), Percent(static_cast<double>(traced), 256.0, 0.0));
    EXPECT_EQ(run.passes[1]->live, 0);
    EXPECT_EQ(Bits(run.passResult[1]), Bits(0.0));
    EXPECT_EQ(LinePixels(clBlue), 0);
    EXPECT_EQ(Labels(),
        QStringList(
            { "0.00%", "0.00", QString::fromStdString(FormatFixed(run.driveCoupling, 7, 2)) }));
    ExpectIdle();
}

TEST_F(CalculationWindowTest, SkipDuringPassOneKeepsItsPartialResult)
{
    SmallButton();
    DuringRun([&] { return form->Label25->Caption() == "75%"; }, [&] { form->Button5->click(); });
    StartCal();

    const RunReport& run = form->LastRun;
    ASSERT_TRUE(run.passes[0] && run.passes[1]);
    EXPECT_EQ(run.passes[0]->live, 256);
    const auto traced = run.passes[1]->live;
    EXPECT_LT(traced, 256);
    EXPECT_EQ(
        form->Label25->Caption().toStdString(), Percent(static_cast<double>(traced), 256.0, 50.0));
    const Figures expected
        = ComputeFigures(run.passResult[0], run.passResult[1], run.driveCoupling);
    EXPECT_EQ(form->Label17->Caption().toStdString(), expected.label17);
    ExpectIdle();
}

TEST_F(CalculationWindowTest, ClearEfDuringTheInitialRepaintStopsTheTracing)
{
    SmallButton();
    bool pressed = false;
    DuringRun([&] { return Calculating == 1; },
        [&] {
            pressed = true;
            EXPECT_EQ(form->Button5->text(), "Clear EF");
            form->Button5->click();
        });
    StartCal();

    ASSERT_TRUE(pressed);
    const RunReport& run = form->LastRun;
    ASSERT_TRUE(run.passes[0] && run.passes[1]) << "both passes still build their models";
    EXPECT_EQ(run.passes[0]->live, 0);
    EXPECT_EQ(run.passes[1]->live, 0);
    EXPECT_EQ(Bits(run.passResult[0]), Bits(0.0));
    EXPECT_EQ(Bits(run.passResult[1]), Bits(0.0));
    EXPECT_EQ(LinePixels(clRed) + LinePixels(clBlue), 0);
    EXPECT_EQ(form->Label17->Caption(), "0.00%");
    ExpectIdle();
}

// Where candidate 0 of the Cin cell at (40, 30) goes with a Cdrv cell at
// (42, 30), stepped here by the written arithmetic: the drawn pixels must be
// exactly those of its points, the first and the captured last excepted.
TEST_F(CalculationWindowTest, DrawsTheTracedPointsOfALine)
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(42, 30) = Cdrv;
    form->ComboBox1->setCurrentIndex(3); // only candidates 0, 64, 128, 192
    StartCal();

    const double cinX = 5.0, cinY = -95.0, cdrvX = 25.0, cdrvY = -95.0;
    const double weight = 1.0 / std::sqrt((cinX - cdrvX) * (cinX - cdrvX) + 0.0);
    double px = cinX - 5.0, py = cinY - 5.0; // candidate 0: the top-left corner
    std::vector<TPoint> points;
    for (int t = 0; t < 10000; ++t) {
        points.push_back({ static_cast<std::int32_t>(std::trunc(px + 400.0)),
            static_cast<std::int32_t>(std::trunc(py + 400.0)) });
        const FieldVector a = PointChargeField(px, py, cinX, cinY, weight);
        const FieldVector b = PointChargeField(px, py, cdrvX, cdrvY, -weight);
        const double ex = (0.0 + a.x) + b.x, ey = (0.0 + a.y) + b.y;
        const double s = std::fabs(ex) + std::fabs(ey);
        px = px + ex / s * 1.0;
        py = py + ey / s * 1.0;
        if (std::fabs(cdrvX - px) < 5.0 && std::fabs(cdrvY - py) < 5.0)
            break;
    }
    ASSERT_GT(points.size(), 5u) << "the line goes round, not straight in";
    const Canvas& drawn = form->Image1->GetCanvas();
    for (std::size_t t = 1; t < points.size(); ++t) {
        const TPoint p = points[t];
        if (p.x == points[0].x && p.y == points[0].y)
            continue; // the start pixel is the end of the first segment, never drawn
        EXPECT_EQ(drawn.Pixel(p.x, p.y), clBlue) << "point " << t << " at " << p.x << "," << p.y;
    }
}

} // namespace
