#include "app/studies/finger_scan_studies.h"

#include "app/form/run_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/picture_saving.h"
#include "app/studies/area_picker.h"
#include "app/studies/linearity_plot_window.h"
#include "app/studies/map_colour_bar.h"
#include "app/studies/study_dialog.h"
#include "app/studies/study_menu.h"
#include "physics/capacitance_summary.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "render/picture_file.h"
#include "render/study_drawings.h"
#include "study/scan_runner.h"
#include "toolkit/message_box.h"

#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

namespace {

// The drawing area's pixels, painted in place.
QImage CanvasPixels(TForm1& form)
{
    Canvas& canvas = form.Image1->GetCanvas();
    return QImage(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
        canvas.BytesPerLine(), QImage::Format_RGB32);
}

// Numbers the layout's channels over the drawing area, as the linearity
// plot's legend and the scan's rows number them.
void LabelChannels(TForm1& form, const ScanHeader& header)
{
    QImage pixels = CanvasPixels(form);
    QPainter painter(&pixels);
    PaintChannelLabels(painter, header.layout,
        [](double x, double y) { return QPointF(CellPixels * x, CellPixels * y); });
    painter.end();
    form.Image1->update();
}

} // namespace

FingerScanStudies::FingerScanStudies(MainWindow& window)
    : QObject(&window)
    , window_(window)
    , colourBar_(new MapColourBar(window))
{
    setObjectName(QStringLiteral("fingerScanStudies"));
    QMenu* menu = StudyMenu(window);
    menu->addSeparator();
    window.LockDuringRun(menu->addAction(
        QStringLiteral("&Finger Scan…"), this, [this] { Ask(ScanShape::Rectangle); }));
    window.LockDuringRun(menu->addAction(
        QStringLiteral("Slider &Linearity…"), this, [this] { Ask(ScanShape::Line); }));
    resumeScan_ = menu->addAction(QStringLiteral("&Resume Scan"), this, [this] { Resume(); });
    resumeScan_->setObjectName(QStringLiteral("resumeScan"));
    resumeScan_->setStatusTip(
        QStringLiteral("Go on with the field scan that ended early, its positions done kept"));
    resumeScan_->setEnabled(false);
    saveMapPicture_ = menu->addAction(
        QStringLiteral("Save &Map Picture…"), this, [this] { AskAndSaveMapPicture(); });
    saveMapPicture_->setObjectName(QStringLiteral("saveMapPicture"));
    saveMapPicture_->setStatusTip(QStringLiteral(
        "The shown map as a picture for a report: PNG, SVG or PDF at a size you choose"));
    saveMapPicture_->setEnabled(false);

    // The map lasts until the pattern is repainted: "Clear EF", a run or a
    // load.
    TForm1& form = window.Form();
    const auto mapGone = [this] {
        if (!Running()) {
            colourBar_->Hide();
            MapShown(false);
            drawnOver_ = {};
        }
    };
    connect(&form, &TForm1::fieldLinesCleared, this, mapGone);
    connect(&form, &TForm1::runStarted, this, mapGone);
    connect(&form, &TForm1::patternReplaced, this, mapGone);
    connect(&form, &TForm1::runStarted, this, [this] {
        startCalStart_ = std::clock();
        startCalSkipped_ = false;
    });
    connect(&form, &TForm1::runFinished, this, [this] {
        // A skipped run's time says nothing of a whole one.
        if (startCalStart_ && !startCalSkipped_)
            startCalProcessorSeconds_
                = static_cast<double>(std::clock() - *startCalStart_) / CLOCKS_PER_SEC;
        startCalStart_.reset();
    });
    connect(&form, &TForm1::patternReplaced, this, [this] {
        startCalProcessorSeconds_.reset();
        // A scan of the other layout is not resumed over this one.
        if (!Running()) {
            process_.Forget();
            fieldPlan_.reset();
            resumeScan_->setEnabled(false);
        }
        lastMap_.reset();
        lastLine_.reset();
        // "file: k of n positions" spoke of the study on the other layout
        // (a message of the window's own about the load stays).
        ClearStatusMessage();
        if (plot_)
            static_cast<LinearityPlotWindow*>(plot_.data())->MarkAsPreviousLayout();
    });

    // "Skip Cal" has already cleared the flag: the positions under way end,
    // no other starts.
    connect(&form, &TForm1::skipRequested, this, [this] {
        if (startCalStart_)
            startCalSkipped_ = true;
        if (window_.Form().Busy())
            return;
        if (worker_.Running())
            worker_.Stop();
        process_.Stop();
    });
    connect(&worker_, &StudyWorker::progressed, this, &FingerScanStudies::ShowProgress);
    connect(&worker_, &StudyWorker::finished, this, &FingerScanStudies::Finished);
    connect(&process_, &ScanProcess::rowsArrived, this, &FingerScanStudies::RowsArrived);
    connect(&process_, &ScanProcess::ended, this, &FingerScanStudies::SolvingEnded);
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &FingerScanStudies::ShowSolvingProgress);
}

void FingerScanStudies::SayInStatusBar(const QString& text)
{
    statusMessage_ = text;
    window_.statusBar()->showMessage(text);
}

void FingerScanStudies::ClearStatusMessage()
{
    if (window_.statusBar()->currentMessage() == statusMessage_)
        window_.statusBar()->clearMessage();
}

void FingerScanStudies::Ask(ScanShape shape)
{
    MeasuredTimes times;
    if (lastSolve_)
        times.fieldSolve = lastSolve_();
    times.startCalProcessorSeconds = startCalProcessorSeconds_;
    StudyDialog dialog(&window_, shape, window_.Form().Pattern(), times);
    int answer = dialog.exec();
    while (answer == StudyDialog::PickOnLayout) {
        SayInStatusBar(QStringLiteral(
            "Drag the study's area on the drawing area (Esc or a press elsewhere keeps it)"));
        AreaPicker picker(*window_.Form().Image1, shape, dialog.Cells());
        if (const auto picked = picker.Pick())
            dialog.SetCells(*picked);
        ClearStatusMessage();
        answer = dialog.exec();
    }
    if (answer != QDialog::Accepted)
        return;
    if (const QString problem = dialog.RememberChoices(); !problem.isEmpty())
        MessageBox(problem + QStringLiteral(" The choice is kept until Quorvane closes."));
    bool useLayoutFinger = false;
    const ScanRequest request = dialog.Request(useLayoutFinger);
    Start(request, useLayoutFinger);
}

bool FingerScanStudies::Start(const ScanRequest& settings, bool useLayoutFinger)
{
    // A run, the capacitance study's solve or another study holds the locks:
    // the window solves one field at a time.
    if (Running() || window_.RunLocked())
        return false;
    request_ = settings;
    request_.file = window_.CurrentFile().isEmpty()
        ? std::string("untitled")
        : QFileInfo(window_.CurrentFile()).fileName().toStdString();
    process_.Forget();
    fieldPlan_.reset();
    // The last study's drawing goes ("Clear EF"): this one's is drawn as its
    // rows come, each time over the drawing area as it is now.
    if (!drawnOver_.isNull())
        window_.Form().Button5Click();
    colourBar_->Hide();
    MapShown(false);
    drawnOver_ = {};
    rowsBeforeRun_ = 0;
    Lock(true);
    // The job scans its own copy.
    useLayoutFinger_ = useLayoutFinger;
    const PatternGridData layout = ScannedLayout();
    if (request_.field) {
        // Planned here, solved by quorvane-calc on a copy of the same layout.
        fieldLayout_ = layout;
        worker_.Start([this, layout, request = request_](StudyWorker::Task& task) {
            scan_ = PlanFieldScan(layout, request, task);
        });
    } else
        worker_.Start([this, layout, request = request_](
                          StudyWorker::Task& task) { scan_ = ScanLayout(layout, request, task); });
    return true;
}

bool FingerScanStudies::Resume()
{
    if (Running() || window_.RunLocked() || !fieldPlan_ || !process_.Resumable())
        return false;
    // Its rows would be drawn over a layout they were not computed on.
    if (!(ScannedLayout() == fieldLayout_)) {
        MessageBox(QStringLiteral("The layout has been edited since the scan: start it anew for "
                                  "the figures of this one."));
        return false;
    }
    rowsBeforeRun_ = process_.Rows().size();
    Lock(true);
    ticker_.start();
    if (!process_.Resume()) {
        End({}, process_.Failure());
        return false;
    }
    return true;
}

PatternGridData FingerScanStudies::ScannedLayout() const
{
    // Without its Finger cells the layout plans a round finger.
    const PatternGridData& pattern = window_.Form().Pattern();
    return useLayoutFinger_ ? pattern : BaseLayout(pattern);
}

void FingerScanStudies::Lock(bool locked)
{
    TForm1& form = window_.Form();
    if (locked) {
        resumeScan_->setEnabled(false);
        plotOfThisScan_ = false;
        clock_.start();
        focus_.emplace(form);
        form.Label25->SetCaption(ScanProgressCaption({}));
    }
    LockLikeRun(form, locked);
}

WindowScanResult FingerScanStudies::Run(const ScanRequest& request, bool useLayoutFinger)
{
    std::optional<WindowScanResult> result;
    QEventLoop loop;
    connect(this, &FingerScanStudies::scanFinished, &loop, [&](const WindowScanResult& scan) {
        result = scan;
        loop.quit();
    });
    if (!Start(request, useLayoutFinger))
        return {};
    // Again if the application's exit left the loop before the end.
    while (!result)
        loop.exec();
    return *result;
}

void FingerScanStudies::ShowProgress(const StudyProgress& progress)
{
    window_.Form().Label25->SetCaption(ScanProgressCaption(progress));
    // A field scan takes seconds a position: the status bar says how far it
    // is and how long it has taken.
    if (request_.field)
        SayInStatusBar(FieldScanProgressText(progress));
}

void FingerScanStudies::Finished()
{
    WindowScanResult result = std::move(scan_);
    scan_ = {};
    if (request_.field && result.plan && !result.stopped && worker_.Failure().isEmpty()) {
        fieldPlan_ = std::move(result.plan);
        StartSolving();
        return;
    }
    End(std::move(result), worker_.Failure());
}

void FingerScanStudies::StartSolving()
{
    // Before the start: a program that cannot be started ends the study
    // there and then.
    ticker_.start();
    if (!process_.Start(fieldLayout_, request_))
        End({}, process_.Failure());
}

void FingerScanStudies::ShowSolvingProgress()
{
    const std::size_t total = process_.Header() && fieldPlan_
        ? PendingIndices(*fieldPlan_, {}).size()
        : 0; // the base layout is being solved
    ShowProgress({ process_.Rows().size(), total, QStringLiteral("the layout without the finger"),
        static_cast<double>(clock_.elapsed()) / 1000.0, rowsBeforeRun_ });
}

void FingerScanStudies::RowsArrived()
{
    ShowSolvingProgress();
    if (process_.Header() && !process_.Rows().empty())
        Draw(*process_.Header(), process_.Rows());
}

void FingerScanStudies::SolvingEnded()
{
    ticker_.stop();
    WindowScanResult result;
    result.plan = fieldPlan_;
    // The header as quorvane-calc wrote it: with the base layout's figures.
    if (result.plan && process_.Header())
        result.plan->header = *process_.Header();
    result.rows = process_.Rows();
    result.stopped = process_.LastEnding() == ScanProcess::Ending::Stopped;
    QString failure;
    if (process_.LastEnding() == ScanProcess::Ending::Failed) {
        result.failure = process_.Failure().toStdString();
        failure = QStringLiteral("The field scan ended early: %1. Study > Resume Scan goes on "
                                 "with the %2 positions done kept.")
                      .arg(process_.Failure())
                      .arg(result.rows.size());
    }
    End(std::move(result), failure);
    resumeScan_->setEnabled(process_.Resumable());
}

void FingerScanStudies::End(WindowScanResult result, const QString& failure)
{
    ticker_.stop();
    LockLikeRun(window_.Form(), false);
    // Without rows to show, nothing takes the progress's place in the status
    // bar: it goes before a box says why, so that it does not claim a scan
    // that has ended.
    const bool shown = result.plan && !result.rows.empty();
    if (!shown)
        ClearStatusMessage();
    if (!result.problem.empty())
        MessageBox(QString::fromStdString(result.problem));
    else if (!failure.isEmpty())
        MessageBox(failure);
    focus_.reset();
    if (shown)
        Show(result);
    emit scanFinished(result);
}

void FingerScanStudies::Show(const WindowScanResult& result)
{
    const ScanHeader& header = result.plan->header;
    SayInStatusBar(QStringLiteral("%1: %2 of %3 positions%4%5")
                       .arg(QString::fromStdString(request_.file))
                       .arg(result.rows.size())
                       .arg(header.positions)
                       .arg(result.stopped ? QStringLiteral(" (stopped)") : QString())
                       .arg(header.pointChargesNotComputed ? QStringLiteral("; ")
                                   + QString::fromStdString(*header.pointChargesNotComputed)
                                                           : QString()));
    Draw(result.plan->header, result.rows);
}

void FingerScanStudies::Draw(const ScanHeader& header, const std::vector<ScanRow>& rows)
{
    // Each drawing of rows as far as they have come starts again from the
    // drawing area as it was before the first, so that the last is the
    // drawing of all the rows at once.
    QImage pixels = CanvasPixels(window_.Form());
    if (drawnOver_.isNull())
        drawnOver_ = pixels.copy();
    else {
        QPainter painter(&pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, drawnOver_);
    }
    if (request_.area.shape == ScanShape::Line) {
        lastLine_ = ScanStudy { header, rows };
        LabelChannels(window_.Form(), header);
        if (plotOfThisScan_ && plot_)
            static_cast<LinearityPlotWindow*>(plot_.data())->SetRows(header, rows);
        else
            ShowPlot(header, rows);
        plotOfThisScan_ = true;
    } else {
        DrawScanMap(window_.Form(), header, rows);
        LabelChannels(window_.Form(), header);
        colourBar_->Show(RateScale(rows), MapQuantityOf(header),
            header.capacitance
                ? QStringLiteral("max error %1")
                      .arg(QString::fromStdString(ErrorText(LargestDeltaError(rows))))
                : QString());
        lastMap_ = ScanStudy { header, rows };
        MapShown(true);
    }
}

void FingerScanStudies::MapShown(bool shown)
{
    mapShown_ = shown;
    saveMapPicture_->setEnabled(shown);
    // Export Picture shows the colour bar beside the drawing area with it.
    window_.OfferPicturePanel(shown ? colourBar_ : nullptr);
}

void FingerScanStudies::AskAndSaveMapPicture()
{
    if (!mapShown_)
        return;
    mapPictureDialog_.Title = QStringLiteral("Save Map Picture");
    const ScanStudy& map = *lastMap_;
    AskAndSavePicture(&window_, mapPictureDialog_,
        SensitivityMapDrawing(map.header, map.rows, PitchMmOf(map.header)));
}

bool FingerScanStudies::WriteMapPicture(
    const QString& path, std::string& error, const PictureOptions& options) const
{
    if (!mapShown_) {
        error = "no map is shown";
        return false;
    }
    const ScanStudy& map = *lastMap_;
    const double pitchMm = PitchMmOf(map.header);
    return WritePicture(SensitivityMapDrawing(map.header, map.rows, pitchMm), options,
        QFile::encodeName(path).toStdString(), error);
}

void FingerScanStudies::ShowPlot(const ScanHeader& header, const std::vector<ScanRow>& rows)
{
    // One plot at a time. The window deletes itself on closing, and the QPointer then becomes
    // null, so a plot closed by the user is not touched here.
    if (plot_)
        plot_->close();
    plot_ = new LinearityPlotWindow(&window_, header, rows);
    plot_->show();
}

QWidget* FingerScanStudies::ColourBar() const
{
    return colourBar_->Panel();
}
