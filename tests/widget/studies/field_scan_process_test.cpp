// A field scan of the window is quorvane-calc's: the rows file it leaves is
// the bytes of the command line's scan of the same layout; "Skip Cal" ends
// the program and its workers with the rows done kept; a killed program or
// worker is said with its last words, and Study > Resume Scan goes on to the
// command line's bytes all the same.

#include "app/studies/scan_process.h"
#include "field_scan_fixture.h"
#include "pattern/pattern_file.h"
#include "render/map_painting.h"
#include "study/scan_rows_file.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// The first process forked by pid (its workers are forked first).
pid_t FirstChild(qint64 pid)
{
    std::ifstream children(
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    long child = 0;
    return children >> child ? static_cast<pid_t>(child) : 0;
}

// Nothing of a process group is left, once its processes have had the time
// to end: no worker goes on solving.
bool GroupGone(qint64 group)
{
    const auto gone
        = [group] { return ::kill(static_cast<pid_t>(-group), 0) != 0 && errno == ESRCH; };
    for (int k = 0; k < 1000 && !gone(); ++k)
        QTest::qWait(10);
    return gone();
}

// Seconds each: every scan is solved twice, by the window and by the
// command line.
class FieldScanProcessSlow : public FieldScanWindowTest {
protected:
    void SetUp() override
    {
        FieldScanWindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        // The window's layout is a file of its own, as a user opens it.
        const QString path = folder_.filePath(QStringLiteral("two_pads.pat"));
        std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary)
            << FormatPatternFile(TwoPads());
        ASSERT_TRUE(window->OpenFile(path));
    }

    // The rows file of `quorvane-calc scan --capacitance` of the same layout,
    // typed as a user types it (the saved stack-up differs from the defaults
    // in its margin only).
    QByteArray CommandLineRows(const QStringList& area)
    {
        QProcess calc;
        calc.setWorkingDirectory(folder_.path());
        QStringList arguments { QStringLiteral("scan"), QStringLiteral("--capacitance"),
            QStringLiteral("--margin"), QStringLiteral("2"), QStringLiteral("--finger-size"),
            QStringLiteral("2"), QStringLiteral("--out"), QStringLiteral("command_line.jsonl") };
        arguments << area << QStringLiteral("two_pads.pat");
        calc.start(ScanProcess::Program(), arguments);
        EXPECT_TRUE(calc.waitForFinished(120000));
        EXPECT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
        return Bytes(folder_.filePath(QStringLiteral("command_line.jsonl")));
    }

    // Starts the scan and does act once when(); its end.
    WindowScanResult RunAndWhen(
        const ScanRequest& request, std::function<bool()> when, std::function<void()> act)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!when())
                return;
            act();
            watch.stop();
        });
        watch.start(1);
        return studies->Run(request, false);
    }
    // ... once its first rows are drawn.
    WindowScanResult RunAndOnFirstRows(const ScanRequest& request, std::function<void()> act)
    {
        return RunAndWhen(
            request, [this] { return window->Form().Label25->Caption() != QStringLiteral("0%"); },
            act);
    }
    // ... once its header is read: the base layout solved, its workers on the
    // first positions, and the rows they solve not all come yet.
    WindowScanResult RunAndOnSolvingPositions(const ScanRequest& request, std::function<void()> act)
    {
        return RunAndWhen(
            request,
            [this] {
                return window->statusBar()->currentMessage().startsWith(
                    QStringLiteral("Field scan: 0 of "));
            },
            act);
    }

    WindowScanResult ResumeToTheEnd()
    {
        std::optional<WindowScanResult> result;
        const auto connection = QObject::connect(studies, &FingerScanStudies::scanFinished,
            [&](const WindowScanResult& scan) { result = scan; });
        EXPECT_TRUE(studies->ResumeScanAction()->isEnabled());
        studies->ResumeScanAction()->trigger();
        while (!result)
            QTest::qWait(20);
        QObject::disconnect(connection);
        return *result;
    }

    QTemporaryDir folder_;
};

struct AreaCase {
    const char* name;
    ScanShape shape;
    CellRect cells;
    int step;
    QStringList commandLine;
};

TEST_F(FieldScanProcessSlow, TheRowsAreTheCommandLinesBytes)
{
    for (const AreaCase& c : {
             AreaCase { "finger scan", ScanShape::Rectangle, { 36, 21, 43, 22 }, 3,
                 { QStringLiteral("--rect"), QStringLiteral("36,21,43,22"),
                     QStringLiteral("--step"), QStringLiteral("3") } },
             AreaCase { "slider linearity", ScanShape::Line, FingerRow, 2,
                 { QStringLiteral("--line"), QStringLiteral("36,22,43,22"),
                     QStringLiteral("--step"), QStringLiteral("2") } },
         }) {
        SCOPED_TRACE(c.name);
        const WindowScanResult result = studies->Run(FieldRequest(c.shape, c.cells, c.step), false);
        ASSERT_TRUE(result.plan) << result.problem;
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.rows.size(), static_cast<std::size_t>(result.plan->header.positions));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        const QByteArray windowRows = Bytes(studies->FieldScanRowsPath());
        EXPECT_EQ(windowRows.toStdString(), CommandLineRows(c.commandLine).toStdString());
        // What the window shows is what the file holds.
        const auto read
            = ReadScanRowsFile(QFile::encodeName(studies->FieldScanRowsPath()).toStdString());
        ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read));
        EXPECT_EQ(std::get<ScanRowsText>(read).rows, result.rows);
        EXPECT_EQ(std::get<ScanRowsText>(read).header, result.plan->header);
        EXPECT_FALSE(studies->ResumeScanAction()->isEnabled()) << "nothing left to resume";
    }
}

// The scan of 40 positions: more than the workers solve before the first
// rows are drawn.
const CellRect TwoRows { 30, 21, 49, 22 };
const QStringList TwoRowsWords { QStringLiteral("--rect"), QStringLiteral("30,21,49,22"),
    QStringLiteral("--step"), QStringLiteral("1") };

TEST_F(FieldScanProcessSlow, SkipCalEndsTheWorkersAndKeepsTheRowsDone)
{
    qint64 group = 0;
    const WindowScanResult stopped
        = RunAndOnFirstRows(FieldRequest(ScanShape::Rectangle, TwoRows, 1), [&] {
              group = studies->FieldScanProcessId();
              window->Form().Button5->click(); // "Skip Cal"
          });
    ASSERT_TRUE(stopped.plan);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_GE(stopped.rows.size(), 1u);
    EXPECT_LT(stopped.rows.size(), 40u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_GT(group, 0);
    EXPECT_TRUE(GroupGone(group)) << "quorvane-calc and its workers have ended";
    const auto kept
        = ReadScanRowsFile(QFile::encodeName(studies->FieldScanRowsPath()).toStdString());
    ASSERT_TRUE(std::holds_alternative<ScanRowsText>(kept));
    EXPECT_EQ(std::get<ScanRowsText>(kept).rows, stopped.rows);
    EXPECT_TRUE(studies->ShowsMap());

    // Not over a layout edited since: its rows are the other one's.
    const int cell = PatternGrid.At(0, 0);
    PatternGrid.At(0, 0) = Cin;
    EXPECT_FALSE(studies->Resume());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The layout has been edited")));
    messages.clear();
    PatternGrid.At(0, 0) = cell;

    const WindowScanResult resumed = ResumeToTheEnd();
    EXPECT_FALSE(resumed.stopped);
    ASSERT_EQ(resumed.rows.size(), 40u);
    EXPECT_TRUE(std::equal(stopped.rows.begin(), stopped.rows.end(), resumed.rows.begin()));
    EXPECT_EQ(Bytes(studies->FieldScanRowsPath()).toStdString(),
        CommandLineRows(TwoRowsWords).toStdString());
    EXPECT_EQ(
        window->statusBar()->currentMessage(), QStringLiteral("two_pads.pat: 40 of 40 positions"));
}

// The map is drawn as the rows come, and the drawing at the end is that of
// all the rows at once over the layout: no square or label of an earlier
// drawing shows through, nor the map of the scan before.
TEST_F(FieldScanProcessSlow, TheMapIsDrawnAsRowsComeAndEndsAsOneDrawingOfThemAll)
{
    const auto canvas = [this] {
        Canvas& pixels = window->Form().Image1->GetCanvas();
        return QImage(reinterpret_cast<const uchar*>(pixels.Bits()), pixels.Width(),
            pixels.Height(), pixels.BytesPerLine(), QImage::Format_RGB32)
            .copy();
    };
    const QImage before = canvas();
    ASSERT_EQ(
        studies->Run(FieldRequest(ScanShape::Rectangle, { 30, 20, 49, 24 }, 6), false).rows.size(),
        4u);
    ASSERT_FALSE(canvas() == before) << "the first scan's map";
    std::size_t drawnEarly = 0;
    const WindowScanResult result
        = RunAndOnFirstRows(FieldRequest(ScanShape::Rectangle, TwoRows, 1), [&] {
              EXPECT_TRUE(studies->ShowsMap());
              ASSERT_TRUE(studies->LastMap());
              drawnEarly = studies->LastMap()->rows.size();
          });
    ASSERT_TRUE(result.plan);
    ASSERT_EQ(result.rows.size(), 40u);
    EXPECT_GT(drawnEarly, 0u);
    EXPECT_LT(drawnEarly, 40u) << "drawn before the scan's end";

    QImage expected = before;
    const ScanHeader& header = result.plan->header;
    PaintScanSquares(expected, header, result.rows, RateScale(result.rows));
    PaintElectrodeOutlines(expected, header.layout);
    QPainter painter(&expected);
    PaintChannelLabels(painter, header.layout,
        [](double x, double y) { return QPointF(CellPixels * x, CellPixels * y); });
    painter.end();
    EXPECT_TRUE(canvas() == expected);
}

struct KillCase {
    const char* name;
    bool worker; // one of its workers rather than quorvane-calc itself
    const char* said; // what the box says of it
};

TEST_F(FieldScanProcessSlow, AKilledWorkerIsSaidAndTheScanResumes)
{
    for (const KillCase& c : {
             KillCase { "quorvane-calc", false, "quorvane-calc was killed (Killed)" },
             KillCase { "a worker", true, "the worker process" },
         }) {
        SCOPED_TRACE(c.name);
        messages.clear();
        qint64 group = 0;
        const WindowScanResult killed
            = RunAndOnSolvingPositions(FieldRequest(ScanShape::Rectangle, TwoRows, 1), [&] {
                  group = studies->FieldScanProcessId();
                  const pid_t pid = c.worker ? FirstChild(group) : static_cast<pid_t>(group);
                  ASSERT_GT(pid, 0);
                  ::kill(pid, SIGKILL);
              });
        ASSERT_TRUE(killed.plan);
        EXPECT_FALSE(killed.stopped);
        EXPECT_LT(killed.rows.size(), 40u);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The field scan ended early: ")))
            << messages.front().toStdString();
        EXPECT_TRUE(messages.front().contains(QLatin1String(c.said)))
            << messages.front().toStdString();
        EXPECT_TRUE(messages.front().endsWith(
            QStringLiteral("Study > Resume Scan goes on with the %1 positions done kept.")
                .arg(killed.rows.size())))
            << messages.front().toStdString();
        EXPECT_EQ(killed.failure.empty(), false);
        EXPECT_TRUE(window->Form().Button4->isEnabled()) << "the locks are released";
        EXPECT_TRUE(GroupGone(group)) << "the others die with it";

        const WindowScanResult resumed = ResumeToTheEnd();
        EXPECT_FALSE(resumed.stopped);
        EXPECT_EQ(resumed.rows.size(), 40u);
        EXPECT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_EQ(Bytes(studies->FieldScanRowsPath()).toStdString(),
            CommandLineRows(TwoRowsWords).toStdString());
    }
}

} // namespace
