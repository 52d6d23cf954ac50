#pragma once
// The "Study" menu's finger scans: "Finger Scan…" draws a sensitivity map
// over the drawing area with its colour bar beside it; "Slider Linearity…"
// opens the plot of reported against true position; "Save Map Picture…"
// keeps the shown map as a picture for a report. Both studies number the
// layout's channels over the drawing area, as the plot's legend does. Either
// computes the point charges' figures or, chosen in its dialog, a field
// solve at each position (fF), never while another study holds the run's
// locks. A field scan is solved by quorvane-calc in processes of its own
// (scan_process.h) and drawn as its rows come; one that ended early (a
// killed worker, "Skip Cal") goes on with "Resume Scan". Their dialogs say
// how long a scan will take from the last field solve and the last Start
// Cal of the layout.

#include "app/form/run_focus.h"
#include "app/studies/finger_scan_run.h"
#include "app/studies/scan_process.h"
#include "app/studies/study_worker.h"
#include "render/picture_options.h"
#include "study/scan_time.h"
#include "toolkit/file_dialog.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

class MainWindow;
class MapColourBar;
class QAction;

class FingerScanStudies : public QObject {
    Q_OBJECT
public:
    explicit FingerScanStudies(MainWindow& window);

    // Starts a study with these settings, as the menu's dialogs do when
    // confirmed; once it is over its map or plot is shown and scanFinished
    // tells. False while a study or a run holds the locks.
    bool Start(const ScanRequest& request, bool useLayoutFinger);
    // Start, then waits for its end in a local event loop, for callers that
    // need the result where they are.
    WindowScanResult Run(const ScanRequest& request, bool useLayoutFinger);

    // Where the dialogs find the last field solve with figures on this
    // layout (the capacitance study's), for their estimate of a field scan.
    void TakeSolveTimeFrom(std::function<std::optional<MeasuredSolve>()> lastSolve)
    {
        lastSolve_ = std::move(lastSolve);
    }

    // Study > Resume Scan: the last field scan, ended before its end, goes
    // on with its complete rows kept; once over its map or plot is shown
    // and scanFinished tells. False when there is none to resume or the
    // locks are held.
    bool Resume();
    QAction* ResumeScanAction() const { return resumeScan_; }
    // The field scan's quorvane-calc while it runs (0 otherwise), and its
    // rows file while it is kept.
    qint64 FieldScanProcessId() const { return process_.ProcessId(); }
    QString FieldScanRowsPath() const { return process_.RowsPath(); }

    // The colour bar's panel beside the form while a map is shown, and the
    // plot window of the last linearity study.
    QWidget* ColourBar() const;
    QWidget* PlotWindow() const { return plot_; }

    // Whether a map lies over the drawing area now.
    bool ShowsMap() const { return mapShown_; }
    // The shown map as the picture quorvane-calc draws, with the stack-up's
    // pitch on its scales, at its own size or at options'; PNG, or SVG or
    // PDF by the name's ending; false with the reason.
    bool WriteMapPicture(
        const QString& path, std::string& error, const PictureOptions& options = {}) const;
    // Studies > Save Map Picture…: that picture where the user says, at the
    // size and resolution chosen; enabled while a map is shown.
    QAction* SaveMapPictureAction() const { return saveMapPicture_; }

    // The last finger scan and the last linearity study on this layout (none
    // after a load).
    struct ScanStudy {
        ScanHeader header;
        std::vector<ScanRow> rows;
    };
    const std::optional<ScanStudy>& LastMap() const { return lastMap_; }
    const std::optional<ScanStudy>& LastLinearity() const { return lastLine_; }

signals:
    void scanFinished(const WindowScanResult& result);

private:
    // The status bar's message, and its removal when it is still this
    // object's (not one the window showed since).
    void SayInStatusBar(const QString& text);
    void ClearStatusMessage();
    void Ask(ScanShape shape);
    bool Running() const { return worker_.Running() || process_.Running(); }
    void Lock(bool locked);
    // The layout the study scans: the form's, or without its Finger cells.
    PatternGridData ScannedLayout() const;
    void ShowProgress(const StudyProgress& progress);
    void Finished();
    void StartSolving();
    void ShowSolvingProgress();
    void RowsArrived();
    void SolvingEnded();
    void End(WindowScanResult result, const QString& failure);
    void Show(const WindowScanResult& result);
    void Draw(const ScanHeader& header, const std::vector<ScanRow>& rows);
    void ShowPlot(const ScanHeader& header, const std::vector<ScanRow>& rows);
    void MapShown(bool shown);
    void AskAndSaveMapPicture();

    MainWindow& window_;
    MapColourBar* colourBar_;
    QPointer<QWidget> plot_;
    bool mapShown_ = false; // lastMap_ lies over the drawing area
    QAction* saveMapPicture_ = nullptr;
    QAction* resumeScan_ = nullptr;
    TFileDialog mapPictureDialog_ { TFileDialog::Mode::Save };
    std::optional<ScanStudy> lastMap_;
    std::optional<ScanStudy> lastLine_;
    ScanRequest request_; // of the study under way, or the last one
    std::optional<RunFocus> focus_; // while a study runs
    WindowScanResult scan_; // written by the worker's job
    // A field scan's plan, made in this process, for the rows quorvane-calc
    // solves (kept while the scan can be resumed).
    std::optional<ScanPlan> fieldPlan_;
    PatternGridData fieldLayout_; // the layout it scans
    bool useLayoutFinger_ = false;
    bool plotOfThisScan_ = false; // plot_ draws the scan under way
    QImage drawnOver_; // the drawing area before the shown scan's first drawing
    QElapsedTimer clock_; // since the study started
    std::size_t rowsBeforeRun_ = 0; // a resumed scan's rows kept
    QTimer ticker_; // the time goes on in the status bar between rows
    std::function<std::optional<MeasuredSolve>()> lastSolve_;
    // The processor time of the last Start Cal run to its end on this
    // layout, for the estimate of a point-charge scan (its wall time is
    // mostly drawing, and its passes may have run on one core or all).
    std::optional<std::clock_t> startCalStart_;
    bool startCalSkipped_ = false;
    std::optional<double> startCalProcessorSeconds_;
    ScanProcess process_;
    QString statusMessage_; // the last one SayInStatusBar showed
    // Last: it stops and waits for its job before the result goes.
    StudyWorker worker_;
};
