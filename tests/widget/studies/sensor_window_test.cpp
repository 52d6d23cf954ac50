// File > Open Sensor…: a sensor file in a window of its own, the finger
// dragged over its copper, its field solve beside SolveSensor's own, kept
// in Results; files the reader refuses said with their line.

#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "app/studies/kept_runs.h"
#include "app/studies/results_window.h"
#include "app/studies/sensor_files.h"
#include "app/studies/sensor_window.h"
#include "app/studies/studies.h"
#include "interop/copper_source.h"
#include "render/sensor_picture.h"
#include "sensor/sensor_file.h"
#include "toolkit/message_box.h"
#include "user_pointer.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

using quorvane::sensor::Point;

// A small button in a drive ring, close walls, so that a solve at level 1
// takes a few seconds.
constexpr const char* SmallSensor = R"(margin_mm = 2
substrate = { thickness_mm = 0.8, er = 4.4 }
cover = [ { thickness_mm = 0.5, er = 3.0 } ]

[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 4 } } ]

[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 5, outer_diameter = 6 } } ]

[finger]
diameter_mm = 3
at = [0, 0]
model = "grounded"
)";

class SensorWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calculating = 0;
        oldHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<MainWindow>(AddStudies);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        sensors = window->findChild<SensorFiles*>();
        ASSERT_NE(sensors, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxHandler(oldHandler_);
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(text), text.size());
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    SensorFiles* sensors = nullptr;
    QStringList messages;

private:
    BoxHandler oldHandler_;
};

TEST_F(SensorWindowTest, FileMenuOffersOpenSensorAfterOpen)
{
    auto* menu = qobject_cast<QMenu*>(window->Actions().open->parent());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> file = menu->actions();
    const qsizetype open = file.indexOf(window->Actions().open);
    ASSERT_GE(open, 0);
    EXPECT_EQ(file.value(open + 1), sensors->OpenAction());
    EXPECT_EQ(sensors->OpenAction()->text(), QStringLiteral("Open Sen&sor…"));
}

// Each file the reader refuses opens no window; the box names the file and
// gives the reader's reason with its line where it has one.
TEST_F(SensorWindowTest, RefusesABadFileWithItsLineAndReason)
{
    struct Case {
        const char* name;
        QByteArray text;
        QString said; // in the box after the file's name
    };
    const Case cases[] = {
        { "syntax.toml", "margin_mm = 2\nsubstrate = { thickness_mm = \n", "Line 2: " },
        { "no_diameter.toml",
            "margin_mm = 2\n[[electrode]]\nname = \"BTN\"\nrole = \"sense\"\n"
            "shapes = [ { disc = { centre = [0, 0] } } ]\n",
            "Line 5: " },
        { "unknown_key.toml", "margin_mm = 2\ncolour = 3\n", "Line 2: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString path = Write(QString::fromLatin1(c.name), c.text);
        EXPECT_EQ(sensors->Open(path), nullptr);
        EXPECT_EQ(window->findChild<SensorWindow*>(), nullptr);
        ASSERT_EQ(messages.size(), 1);
        const QString first = QStringLiteral("%1 cannot be opened as a sensor.\n").arg(c.name);
        EXPECT_TRUE(messages[0].startsWith(first)) << messages[0].toStdString();
        EXPECT_GT(messages[0].size(), first.size()) << "a reason follows";
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(messages[0].mid(first.size()).startsWith(c.said))
                << messages[0].toStdString();
        }
    }
    messages.clear();
    EXPECT_EQ(sensors->Open(dir.filePath(QStringLiteral("missing.toml"))), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("missing.toml cannot be opened")));
}

TEST(SensorFileProblemText, TakesTheLineFromTheReadersMessage)
{
    const std::pair<QString, QString> cases[] = {
        { "button.toml:12: an electrode without shapes", "Line 12: an electrode without shapes" },
        { "/a/b:c/button.toml:3: expected a value", "Line 3: expected a value" },
        { "/a/b/button.toml: cannot be read", "/a/b/button.toml: cannot be read" },
        { "the sensor has no sense electrode", "the sensor has no sense electrode" },
        { "button.toml:0: no line 0", "button.toml:0: no line 0" },
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(SensorFileProblemText(message), shown) << message.toStdString();
}

// A dragged finger must stay under the pointer: the plan's pixels and mm
// are the same wherever the finger is (its place's digits rewrap the
// heading, and the shown extent would take the finger in).
TEST(SensorPlanOf, StaysPutWhereverADraggedFingerIs)
{
    const auto read = quorvane::sensor::ParseSensor(SmallSensor, "small.toml");
    ASSERT_TRUE(read) << read.Error().message;
    quorvane::sensor::Sensor sensor = *read;
    const QString title = QStringLiteral("small.toml — sensor");
    const QSize size = SensorPictureDrawing(sensor, title, FingerPlace::Dragged).natural;
    const SensorPlan first = SensorPlanOf(sensor, title, size, FingerPlace::Dragged);
    const Point places[]
        = { { 1.5, -1.0 }, { -4.86, 4.86 }, { 4.86, -4.86 }, { 0.01, -0.01 }, { -3.33, -2.22 } };
    for (const Point& place : places) {
        SCOPED_TRACE(testing::Message() << place.x << ", " << place.y);
        sensor.finger->at = place;
        EXPECT_EQ(SensorPictureDrawing(sensor, title, FingerPlace::Dragged).natural, size);
        const SensorPlan plan = SensorPlanOf(sensor, title, size, FingerPlace::Dragged);
        EXPECT_EQ(plan.pixels, first.pixels);
        EXPECT_EQ(plan.pxPerMm, first.pxPerMm);
        EXPECT_EQ(plan.extent.lo, first.extent.lo);
        EXPECT_EQ(plan.extent.hi, first.extent.hi);
        const Point back = plan.MmAt(plan.At(place));
        EXPECT_NEAR(back.x, place.x, 1e-12);
        EXPECT_NEAR(back.y, place.y, 1e-12);
    }
    // The copper and a finger's radius around it: every place the finger can
    // be dragged to shows the whole finger.
    EXPECT_LE(first.extent.lo.x, -3.0 - 1.5);
    EXPECT_GE(first.extent.hi.y, 3.0 + 1.5);
}

// Stop ends the solve with no figures and nothing kept.
TEST_F(SensorWindowTest, StopEndsTheSolveWithoutFigures)
{
    SensorWindow* shown = sensors->Open(Write(QStringLiteral("small.toml"), SmallSensor));
    ASSERT_NE(shown, nullptr);
    auto* results
        = static_cast<ResultsWindow*>(window->findChild<QDialog*>(QStringLiteral("resultsWindow")));
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(shown->CapacitanceButton(), Qt::LeftButton);
    ASSERT_TRUE(shown->Solving());
    EXPECT_EQ(shown->CapacitanceButton()->text(), QStringLiteral("&Stop"));
    QTest::mouseClick(shown->CapacitanceButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->Solving(); }, 100000));
    EXPECT_FALSE(shown->Figures().has_value());
    EXPECT_EQ(shown->StatusLabel()->text(), QStringLiteral("Capacitance: stopped"));
    EXPECT_EQ(shown->CapacitanceButton()->text(), QStringLiteral("&Capacitance"));
    EXPECT_EQ(shown->FiguresTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(results->Kept().Runs().empty());
}

// The slow path: open, drag the finger, solve; the figures are SolveSensor's
// own for the sensor with the finger where it was dropped, listed in the
// window and kept in Results.
// A field solve of seconds: the slow label's.
class SensorWindowSlow : public SensorWindowTest { };

TEST_F(SensorWindowSlow, DraggedFingerSolvesAsSolveSensor)
{
    const QString path = Write(QStringLiteral("small.toml"), SmallSensor);
    SensorWindow* shown = sensors->Open(path);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("small.toml — Sensor"));
    ASSERT_TRUE(shown->Shown().finger.has_value());
    EXPECT_EQ(shown->FingerLabel()->text(),
        QStringLiteral("Finger at x 0.00 mm, y 0.00 mm (drag it over the copper)"));

    // Dragged from the centre to (1.5, -1) mm: the finger follows the
    // pointer to within a pixel, and the label says where it is.
    SensorPictureView* picture = shown->Picture();
    const auto inWindow
        = [&](Point mm) { return picture->mapTo(shown, picture->PixelAt(mm).toPoint()); };
    const double mmPerPx
        = 1.0 / (picture->PixelAt({ 1.0, 0.0 }).x() - picture->PixelAt({ 0.0, 0.0 }).x());
    ASSERT_GT(mmPerPx, 0.0);
    UserPointer pointer(shown);
    pointer.Drag(Qt::LeftButton, inWindow({ 0.0, 0.0 }), inWindow({ 1.5, -1.0 }));
    const Point at = shown->Shown().finger->at;
    // To the hundredth of a mm it shows.
    EXPECT_NEAR(at.x, 1.5, mmPerPx + 0.005);
    EXPECT_NEAR(at.y, -1.0, mmPerPx + 0.005);
    EXPECT_EQ(at.x, std::round(at.x * 100.0) / 100.0);
    EXPECT_EQ(shown->FingerLabel()->text(),
        QStringLiteral("Finger at x %1 mm, y %2 mm (drag it over the copper)")
            .arg(at.x, 0, 'f', 2)
            .arg(at.y, 0, 'f', 2));
    // Far outside the picture the finger stays over the plan's edge.
    pointer.Drag(Qt::LeftButton, inWindow(at), QPoint(-500, -500));
    const Point edge = shown->Shown().finger->at;
    EXPECT_LT(edge.x, -3.0);
    EXPECT_GT(edge.y, 3.0);
    EXPECT_GT(edge.x, -6.0);
    EXPECT_LT(edge.y, 6.0);
    pointer.Drag(Qt::LeftButton, inWindow(edge), inWindow({ 1.5, -1.0 }));
    const Point solvedAt = shown->Shown().finger->at;

    ResultsWindow* results
        = static_cast<ResultsWindow*>(window->findChild<QDialog*>(QStringLiteral("resultsWindow")));
    ASSERT_NE(results, nullptr);
    const std::size_t keptBefore = results->Kept().Runs().size();
    QTest::mouseClick(shown->CapacitanceButton(), Qt::LeftButton);
    EXPECT_TRUE(shown->Solving());
    // No drag while solving: the figures belong to the place solved.
    pointer.Drag(Qt::LeftButton, inWindow(solvedAt), inWindow({ 0.0, 0.0 }));
    EXPECT_EQ(shown->Shown().finger->at, solvedAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->Solving(); }, 100000))
        << shown->StatusLabel()->text().toStdString();
    ASSERT_TRUE(shown->Figures().has_value()) << shown->StatusLabel()->text().toStdString();

    const auto sensor = quorvane::interop::ReadSensorWithCopper(path.toStdString(), {});
    ASSERT_TRUE(sensor);
    quorvane::sensor::Sensor dropped = *sensor;
    dropped.finger->at = solvedAt;
    const auto direct = quorvane::sensor::SolveSensor(dropped, {});
    ASSERT_TRUE(direct) << direct.Error().message;
    const quorvane::sensor::SensorFigures& figures = *shown->Figures();
    ASSERT_EQ(figures.electrodes.size(), direct->electrodes.size());
    for (std::size_t k = 0; k < figures.electrodes.size(); ++k) {
        SCOPED_TRACE(direct->electrodes[k].name);
        EXPECT_EQ(figures.electrodes[k].name, direct->electrodes[k].name);
        EXPECT_EQ(figures.electrodes[k].cp, direct->electrodes[k].cp);
        EXPECT_EQ(figures.electrodes[k].cp1, direct->electrodes[k].cp1);
        EXPECT_EQ(figures.electrodes[k].deltaCp, direct->electrodes[k].deltaCp);
    }
    ASSERT_EQ(figures.pairs.size(), 1u);
    ASSERT_EQ(direct->pairs.size(), 1u);
    EXPECT_EQ(figures.pairs[0].cm0, direct->pairs[0].cm0);
    EXPECT_EQ(figures.pairs[0].cm1, direct->pairs[0].cm1);
    EXPECT_EQ(figures.pairs[0].delta, direct->pairs[0].delta);
    ASSERT_TRUE(figures.pairs[0].delta.has_value());
    EXPECT_LT(*figures.pairs[0].delta, 0.0) << "a grounded finger takes field from the pair";

    // The window lists what Results keeps: every figure with fF and ±.
    const ResultSection section = SensorSection(*direct, QStringLiteral("small.toml"));
    QTreeWidget* tree = shown->FiguresTree();
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(section.lines.size()));
    for (int k = 0; k < tree->topLevelItemCount(); ++k) {
        const ResultLine& line = section.lines[static_cast<std::size_t>(k)];
        EXPECT_EQ(tree->topLevelItem(k)->text(0), line.name);
        EXPECT_EQ(tree->topLevelItem(k)->text(1), line.value);
        EXPECT_EQ(tree->topLevelItem(k)->text(2), line.unit);
        EXPECT_EQ(tree->topLevelItem(k)->text(3), line.error);
        if (!line.unit.isEmpty()) {
            EXPECT_TRUE(line.error.startsWith(QStringLiteral("± "))) << line.name.toStdString();
        }
    }
    const QStringList names = [&] {
        QStringList all;
        for (const ResultLine& line : section.lines)
            all << line.name;
        return all;
    }();
    for (const char* name : { "Cp BTN", "Cp BTN with the finger", "ΔCp BTN", "Cm TX–BTN",
             "Cm TX–BTN with the finger", "ΔCm TX–BTN", "ΔCm/Cm0 TX–BTN" })
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;

    ASSERT_EQ(results->Kept().Runs().size(), keptBefore + 1);
    const KeptRun& kept = results->Kept().Runs().back();
    EXPECT_EQ(kept.kind, QStringLiteral("sensor field solve"));
    EXPECT_EQ(kept.file, path);
    EXPECT_EQ(kept.figures.lines.size(), section.lines.size());
    const auto cell = [&](const std::string& key) {
        for (const auto& [name, value] : kept.cells)
            if (name == key)
                return value;
        return std::string("(none)");
    };
    EXPECT_EQ(cell("file"), path.toStdString());
    EXPECT_NE(cell("cm0_ff"), std::string());
    EXPECT_NE(cell("sha256"), std::string());

    // A moved finger takes the figures away: they were the old place's.
    pointer.Drag(Qt::LeftButton, inWindow(solvedAt), inWindow({ 0.0, 0.0 }));
    EXPECT_FALSE(shown->Figures().has_value());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

} // namespace
