/*
 * Runs a finger scan on a worker thread while the window's thread pumps messages, shows the
 * percentage and watches for a stop, then paints finished rows over the drawing area. The two
 * threads share atomics for progress and stopping; the plan and the rows belong to the worker
 * until join, after which the window's thread reads them.
 */
#include "app/studies/finger_scan_run.h"

#include "app/form/main_form.h"
#include "app/form/run_focus.h"
#include "app/form/run_lock.h"
#include "calc/format_fixed.h"
#include "calc/line_source.h"
#include "render/map_painting.h"
#include "study/scan_runner.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

WindowScanResult RunFingerScanInWindow(
    TForm1& form, const ScanRequest& request, bool useLayoutFinger)
{
    WindowScanResult result;
    const RunFocus focus(form);
    // The loop below takes a form that is not busy as a stop, so the lock has to come before it.
    LockLikeRun(form, true);
    // Without its Finger cells the layout plans a round finger.
    const PatternGridData layout = useLayoutFinger ? form.Pattern() : BaseLayout(form.Pattern());
    std::optional<std::variant<ScanPlan, ScanProblem>> planned;
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<std::size_t> done { 0 }, total { 0 };
    std::mutex rowsMutex;
    std::thread worker([&] {
        planned = PlanScan(layout, request);
        if (const auto* plan = std::get_if<ScanPlan>(&*planned)) {
            const std::vector<int> indices = PendingIndices(*plan, {});
            total = indices.size();
            RunScan(
                *plan, indices, AllCoresLineSourceOptions().threads,
                [&](const ScanRow& row) {
                    // RunScan is given several threads, so rows are appended one at a time; done
                    // is atomic because the window's thread reads it without this lock.
                    const std::lock_guard lock(rowsMutex);
                    result.rows.push_back(row);
                    ++done;
                },
                &stop);
        }
        finished = true;
    });
    const auto showProgress = [&] {
        // Total stays 0 until planning ends, which shows as 0 %; later 37 of 148 positions give 25
        // %.
        const double percent = total > 0 ? 100.0 * done / total : 0.0;
        form.Label25->SetCaption(QString::fromStdString(FormatFixed(percent, 3, 0) + "%"));
    };
    while (!finished) {
        ProcessMessages();
        if (!form.Busy())
            stop = true;
        showProgress();
        QThread::msleep(10);
    }
    worker.join();
    showProgress(); // the last positions finish after the last look
    result.stopped = stop;
    LockLikeRun(form, false);
    if (auto* plan = std::get_if<ScanPlan>(&*planned))
        result.plan = std::move(*plan);
    else
        MessageBox(QString::fromStdString(std::get<ScanProblem>(*planned).message));
    return result;
}

void DrawScanMap(TForm1& form, const ScanHeader& header, const std::vector<ScanRow>& rows)
{
    Canvas& canvas = form.Image1->GetCanvas();
    // Paints straight into the canvas's pixels, then shows them.
    QImage pixels(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
        canvas.BytesPerLine(), QImage::Format_RGB32);
    // The outlines come second so that the squares do not cover them.
    PaintScanSquares(pixels, header, rows, RateScale(rows));
    PaintElectrodeOutlines(pixels, header.layout);
    form.Image1->update();
}
