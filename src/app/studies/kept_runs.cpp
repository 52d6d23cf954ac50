/*
 * Collects finished solves and scans as numbered records that can be shown again or written as
 * CSV. Signals from the form and the studies each reach a slot for their kind of run. The slot has
 * Begin number the record and fill its leading cells, adds its own figures, summary and setting,
 * then passes it to Keep, which stores and announces it. Nothing here removes a record; a new
 * layout only moves the index OfThisLayout starts from. Numbers come from the count of stored
 * records, so each Begin needs its Keep before the next Begin.
 */
#include "app/studies/kept_runs.h"

#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_run.h"
#include "app/studies/sensor_files.h"
#include "app/studies/sensor_window.h"
#include "base/shown_number.h"
#include "output/csv_table.h"
#include "output/file_checksum.h"
#include "physics/capacitance_summary.h"
#include "physics/case_table.h"
#include "quorvane_version.h"
#include "sensor_solve/pair_figures.h"
#include "study/run_setting.h"
#include "study/scan_json.h"
#include "study/scan_rows.h"
#include "study/setting_cells.h"

#include <QComboBox>
#include <QTime>

namespace {

std::string Plain(double value)
{
    return quorvane::ShownNumber(value);
}

} // namespace

// The studies are used only to connect their signals and are not stored; the window is held by
// reference, so it must outlive this object.
KeptRuns::KeptRuns(MainWindow& window, const CapacitanceStudy& capacitance,
    const FingerScanStudies& scans, const SensorFiles& sensors, QObject* parent)
    : QObject(parent)
    , window_(window)
{
    TForm1& form = window.Form();
    // The window's status has taken the run's figures by then (its
    // connection is the older one).
    connect(&form, &TForm1::runFinished, this, &KeptRuns::KeepPointCharges);
    connect(&capacitance, &CapacitanceStudy::solveFinished, this, &KeptRuns::KeepFieldSolve);
    connect(&scans, &FingerScanStudies::scanFinished, this, &KeptRuns::KeepScan);
    connect(&sensors, &SensorFiles::sensorSolved, this, &KeptRuns::KeepSensorSolve);
    // Earlier runs stay in the list but no longer count as this layout's. With three runs kept,
    // the index becomes 3 and OfThisLayout is empty until the fourth run, stored at index 3.
    connect(&form, &TForm1::patternReplaced, this, [this] { firstOfLayout_ = runs_.size(); });
}

// The pointers lead into the stored list, which keeps ownership; they come in the order the runs
// ended.
std::vector<const KeptRun*> KeptRuns::OfThisLayout() const
{
    std::vector<const KeptRun*> runs;
    for (std::size_t k = firstOfLayout_; k < runs_.size(); ++k)
        runs.push_back(&runs_[k]);
    return runs;
}

std::string KeptRuns::File() const
{
    const QString file = window_.CurrentFile();
    return file.isEmpty() ? std::string("untitled") : file.toStdString();
}

// Also empty when the file's sum cannot be had; callers that write it straight into a cell turn
// that into an empty string.
std::optional<std::string> KeptRuns::Checksum() const
{
    // The file's bytes are the layout's only while nothing was changed
    // since it was loaded or saved.
    if (window_.CurrentFile().isEmpty() || !window_.UndoStack().isClean())
        return std::nullopt;
    return FileSha256(window_.CurrentFile().toStdString());
}

KeptRun KeptRuns::Begin(const QString& kind, const CaseFigures& figures) const
{
    KeptRun run;
    // Counts from 1 and goes on across layouts: with three runs stored the next is 4, even just
    // after a load.
    run.number = static_cast<int>(runs_.size()) + 1;
    run.kind = kind;
    run.file = QString::fromStdString(File());
    run.ended = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // Must stay the first cell: KeepSensorSolve replaces the file through cells.front().
    run.cells.emplace_back("file", File());
    const std::vector<std::string> columns = CaseColumns();
    const std::vector<std::string> cells = CaseCells(figures, std::nullopt);
    // Names and values are paired by position, so CaseColumns and CaseCells must agree in length
    // and order.
    for (std::size_t k = 0; k < columns.size(); ++k)
        run.cells.emplace_back(columns[k], cells[k]);
    run.cells.emplace_back("run", std::to_string(run.number));
    run.cells.emplace_back("kind", kind.toStdString());
    run.cells.emplace_back("ended", run.ended.toStdString());
    return run;
}

// Joins the setting to the row and stores it. The record's own setting keeps its "file" cell; only
// the row leaves it out, since Begin has already put one there and the column would come twice.
void KeptRuns::Keep(KeptRun run, const CsvCells& setting)
{
    run.setting = setting;
    // The row's "file" is the setting's.
    for (const auto& cell : setting)
        if (cell.first != "file")
            run.cells.push_back(cell);
    runs_.push_back(std::move(run));
    // Emitted after storing, so a receiver that calls OfThisLayout finds the new run in it.
    emit kept(runs_.back());
}

void KeptRuns::KeepPointCharges()
{
    const std::optional<LastRunOfLayout>& last = window_.Status().LastRun();
    if (!last)
        return;
    // Empty case figures still pass through Begin, so this row has the same leading columns as a
    // field solve's. A skipped run is kept too, told apart by its "skipped" cell.
    KeptRun run = Begin(QStringLiteral("point charges"), {});
    run.summary = DescribeRun(*last);
    run.figures = PointChargeSection(last);
    const RunReport& report = last->report;
    run.cells.insert(run.cells.end(),
        { { "rate_of_change_pct", Plain(report.figures.rateOfChange) },
            { "sensitivity", Plain(report.figures.sensitivity) },
            { "drive_coupling", Plain(report.figures.driveCoupling) },
            { "pass_result.1", Plain(report.passResult[0]) },
            { "pass_result.2", Plain(report.passResult[1]) },
            { "skipped", last->skipped ? "true" : "false" }, { "seconds", Plain(last->seconds) } });
    const std::optional<std::string> sha256 = Checksum();
    Keep(std::move(run),
        { { "file", File() }, { "sha256", sha256.value_or("") },
            { "density", std::to_string(window_.Form().ComboBox1->currentIndex()) },
            { "version", QUORVANE_VERSION } });
}

void KeptRuns::KeepFieldSolve(const CapacitanceFigures& figures)
{
    KeptRun run = Begin(QStringLiteral("field solve"), FiguresOfCase(PartsOfRun(figures), {}));
    run.summary = QString::fromStdString(CapacitanceSummary(figures));
    run.figures = FieldSolveSection(figures, false);
    run.cells.insert(run.cells.end(),
        { { "mesh_nodes", std::to_string(figures.nodes) }, { "seconds", Plain(figures.seconds) } });
    ResultSetting setting = RunSetting(File(), window_.Form().Pattern(), figures.setting);
    setting.sha256 = Checksum();
    Keep(std::move(run), SettingCells(setting));
}

void KeptRuns::KeepScan(const WindowScanResult& result)
{
    // scanFinished also comes for scans that could not be planned or ended without a row; these
    // leave no record. A field scan that ended early with rows is kept as it stands, and once
    // resumed to its end it is kept again as a second run with its earlier rows included.
    if (!result.plan || result.rows.empty())
        return;
    const ScanHeader& header = result.plan->header;
    const FingerScanStudies::ScanStudy study { header, result.rows };
    const bool line = header.area.shape == ScanShape::Line;
    CaseFigures base;
    // The header gives the layout's figures without a scanned finger, so only cm0 and cp are
    // filled and the two bands between them stay empty.
    if (header.capacitance)
        base = FiguresOfCase(
            { { header.capacitance->cm0, header.capacitance->cm0Error }, std::nullopt, std::nullopt,
                { header.capacitance->cp, header.capacitance->cpError } },
            {});
    KeptRun run
        = Begin(line ? QStringLiteral("slider linearity") : QStringLiteral("finger scan"), base);
    run.figures = line ? LinearitySection(study, false) : MapSection(study, false);
    run.summary = QStringLiteral("%1 of %2 positions%3")
                      .arg(result.rows.size())
                      .arg(header.positions)
                      .arg(result.stopped ? QStringLiteral(" (stopped)") : QString());
    run.cells.insert(run.cells.end(),
        { { "positions", std::to_string(header.positions) },
            { "positions_done", std::to_string(result.rows.size()) } });
    if (line)
        if (const auto summary = LinearityOfRows(result.rows)) {
            // The errors are in cells, and the pitch turns them into mm: 0.25 cells at a pitch of
            // 0.5 mm is 0.125 mm. The row carries both units.
            const double pitchMm = PitchMmOf(header);
            run.summary += QStringLiteral(", max error %1 mm, RMS %2 mm")
                               .arg(summary->maxError * pitchMm, 0, 'f', 3)
                               .arg(summary->rmsError * pitchMm, 0, 'f', 3);
            run.cells.insert(run.cells.end(),
                { { "max_error_mm", Plain(summary->maxError * pitchMm) },
                    { "rms_error_mm", Plain(summary->rmsError * pitchMm) },
                    { "max_error_cells", Plain(summary->maxError) },
                    { "rms_error_cells", Plain(summary->rmsError) } });
        }
    CsvCells setting;
    if (header.capacitance) {
        ResultSetting record = HeaderSetting(header);
        // The study gives its request only the file's bare name; File() makes this row name the
        // file as the other runs of the window do.
        record.file = File();
        record.sha256 = Checksum();
        setting = SettingCells(record);
    } else {
        setting = { { "file", File() }, { "sha256", Checksum().value_or("") },
            { "version", QUORVANE_VERSION } };
    }
    Keep(std::move(run), setting);
}

void KeptRuns::KeepSensorSolve(
    const SensorWindow& shown, const quorvane::sensor::SensorFigures& figures)
{
    // The table's leading columns are the first pair's, as quorvane-calc's
    // --csv gives a sensor file's.
    CaseFigures first;
    // Without pairs the case figures stay empty, and front() must not be called.
    if (!figures.pairs.empty())
        first = FiguresOfCase(
            quorvane::sensor::PairBands(figures, figures.pairs.front()), std::nullopt);
    KeptRun run = Begin(QStringLiteral("sensor field solve"), first);
    const std::string file = shown.File().toStdString();
    run.file = shown.File();
    // Begin filled in the main window's file, but this solve belongs to the sensor window's. The
    // cell has to be replaced here because Keep ignores the setting's "file".
    run.cells.front().second = file;
    run.figures = SensorSection(figures, QStringLiteral("Sensor field solve"));
    run.summary = figures.pairs.empty()
        ? QStringLiteral("%1 electrodes").arg(figures.electrodes.size())
        : QStringLiteral("%1 %2, the first %3: Cm %4 fF")
              .arg(figures.pairs.size())
              .arg(figures.pairs.size() == 1 ? QStringLiteral("pair") : QStringLiteral("pairs"))
              .arg(QString::fromStdString(quorvane::sensor::PairName(figures.pairs.front())))
              .arg(figures.pairs.front().cm0, 0, 'f', 3);
    run.cells.insert(run.cells.end(),
        { { "mesh_nodes", std::to_string(figures.nodes) }, { "seconds", Plain(figures.seconds) } });
    // The sum is taken from the sensor file directly, not through Checksum, which looks at the
    // main window's file and undo stack.
    CsvCells setting { { "file", file }, { "sha256", FileSha256(file).value_or("") },
        { "refinement", std::to_string(figures.setting.refinement) } };
    if (const auto& finger = shown.Shown().finger)
        setting.insert(setting.end(),
            { { "finger.x_mm", Plain(finger->at.x) }, { "finger.y_mm", Plain(finger->at.y) },
                { "finger.diameter_mm", Plain(finger->diameterMm) } });
    setting.emplace_back("version", QUORVANE_VERSION);
    Keep(std::move(run), setting);
}

// Rows follow the order of the given pointers, none of which may be null. Runs of different kinds
// carry differently named cells, so the rows need not have the same columns.
std::string KeptRunsCsv(const std::vector<const KeptRun*>& runs)
{
    std::vector<CsvCells> rows;
    for (const KeptRun* run : runs)
        rows.push_back(run->cells);
    return CsvTable(rows);
}
