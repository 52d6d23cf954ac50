// A field scan in the window (offscreen) against `quorvane-calc scan
// --capacitance` of the same positions, typed as a user types it with its
// default --jobs: the wall time of each side by side, and the longest stall
// of the window's event loop while its scan runs and draws (the window must
// stay within 1.25x the command line's time and never stall 100 ms). The two
// take turns, RUNS times each (each first every other time), and their
// medians are compared: the machine's load changes from one minute to the
// next.
//
//   window_field_scan_bench [EXAMPLE [STEP [RUNS]]]   (default button_ring 4 3:
//   the electrodes' cells every 4 cells, the default stack-up)

#include "app/shell/main_window.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/scan_process.h"
#include "app/studies/studies.h"
#include "event_loop_gap.h"
#include "offscreen_form.h"
#include "pattern/pattern_file.h"
#include "physics/mpi_environment.h"
#include "study/scan_command_line.h"
#include "study/scan_rows_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before the application starts Qt's threads (mpi_environment.h).
    PrepareMpiEnvironment();
    OffscreenUnlessAsked platform;
    TApplication app(argc, argv);
    const QTemporaryDir folder;
    // The window's settings go to a scratch folder, never to the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    SetMessageBoxHandler(
        [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    const std::string example = argc > 1 ? argv[1] : "button_ring";
    const int step = argc > 2 ? std::atoi(argv[2]) : 4;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);

    const std::string name = example + ".pat";
    const QString path = folder.filePath(QString::fromStdString(name));
    QFile::copy(QStringLiteral(QUORVANE_EXAMPLES_DIR "/") + QString::fromStdString(name), path);
    MainWindow window(AddStudies);
    window.show();
    if (!window.OpenFile(path)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    auto* studies = static_cast<FingerScanStudies*>(
        window.findChild<QObject*>(QStringLiteral("fingerScanStudies")));
    const ScanRequest request { name,
        { ScanShape::Rectangle, ElectrodeArea(window.Form().Pattern(), 0), step }, 4, {},
        FieldScanSettings {} };

    QStringList words;
    for (const std::string& word :
        ScanCommandLine(request, { .patternFile = name, .rowsFile = "command_line.jsonl" }))
        words << QString::fromStdString(word);

    std::vector<double> windowSeconds, commandLineSeconds;
    std::vector<ScanRow> windowRows, commandLineRows;
    double stallMs = 0.0;
    std::vector<double> stalls;
    int positions = 0;
    // The window's scan, its time and its loop's longest stall.
    const auto inTheWindow = [&]() -> bool {
        EventLoopGap gap;
        QElapsedTimer clock;
        gap.Start();
        clock.start();
        // With the layout's own Finger cells, as the command line scans the
        // file.
        const WindowScanResult scan = studies->Run(request, true);
        windowSeconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        const double stall = gap.StopMs();
        stalls.push_back(stall);
        stallMs = std::max(stallMs, stall);
        if (!scan.plan
            || scan.rows.size() != static_cast<std::size_t>(scan.plan->header.positions)) {
            std::fprintf(stderr, "the window's scan did not end: %s%s\n", scan.problem.c_str(),
                scan.failure.c_str());
            return false;
        }
        positions = scan.plan->header.positions;
        windowRows = scan.rows;
        return true;
    };
    const auto atTheCommandLine = [&]() -> bool {
        QProcess calc;
        calc.setWorkingDirectory(folder.path());
        calc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        calc.start(ScanProcess::Program(), words);
        if (!calc.waitForFinished(-1) || calc.exitCode() != 0) {
            std::fprintf(stderr, "quorvane-calc %s failed\n", qPrintable(words.join(u' ')));
            return false;
        }
        commandLineSeconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        const auto read = ReadScanRowsFile(
            QFile::encodeName(folder.filePath(QStringLiteral("command_line.jsonl"))).toStdString());
        if (const auto* text = std::get_if<ScanRowsText>(&read))
            commandLineRows = text->rows;
        return true;
    };
    // Each goes first every other run: neither gains from what the other
    // left in the caches.
    for (int run = 0; run < runs; ++run) {
        const bool ran = run % 2 == 0 ? inTheWindow() && atTheCommandLine()
                                      : atTheCommandLine() && inTheWindow();
        if (!ran)
            return 1;
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double windowMedian = median(windowSeconds);
    const double commandLineMedian = median(commandLineSeconds);

    std::printf("Field scan of %s, %d positions (electrodes' cells, step %d), default stack-up, "
                "median of %d runs each:\n",
        name.c_str(), positions, step, runs);
    std::printf("  window: %.1f s; quorvane-calc scan --capacitance: %.1f s (%.2fx, target <= "
                "1.25x)\n",
        windowMedian, commandLineMedian, windowMedian / commandLineMedian);
    std::printf("  the rows are %s\n",
        windowRows == commandLineRows ? "the same" : "NOT the same (another scan?)");
    std::printf("  each run, window / quorvane-calc, the window's longest stall:");
    for (std::size_t k = 0; k < windowSeconds.size(); ++k)
        std::printf(" %.1f / %.1f s %.0f ms;", windowSeconds[k], commandLineSeconds[k], stalls[k]);
    std::printf("\n");
    std::printf("  longest stall of the window's event loop during its scans: %.1f ms (target < "
                "100 ms)\n",
        stallMs);
    return 0;
}
