/*
 * Plans and runs finger scans inside a study's worker task, and turns their progress and rows into
 * captions and a map on the form. ScanLayout plans and scans in one call, while PlanFieldScan ends
 * with the plan and leaves the rows empty. Both report a refused layout through the result's
 * problem, with no plan set, and use the task to send progress out and to learn of a stop.
 */
#include "app/studies/finger_scan_run.h"

#include "app/form/main_form.h"
#include "app/studies/stack_up_settings.h"
#include "calc/format_fixed.h"
#include "calc/line_source.h"
#include "render/map_painting.h"
#include "study/scan_runner.h"

WindowScanResult ScanLayout(
    const PatternGridData& layout, const ScanRequest& request, StudyWorker::Task& task)
{
    WindowScanResult result;
    std::variant<ScanPlan, ScanProblem> planned = PlanScan(layout, request);
    if (const auto* problem = std::get_if<ScanProblem>(&planned)) {
        result.problem = problem->message;
        return result;
    }
    ScanPlan& plan = std::get<ScanPlan>(planned);
    const std::vector<int> indices = PendingIndices(plan, {});
    // Gives the total before the first row is ready, so the caption starts from a known count.
    task.Report({ 0, indices.size(), {}, 0.0 });
    // The rows come one call at a time.
    RunScan(
        plan, indices, AllCoresLineSourceOptions().threads,
        [&](const ScanRow& row) {
            result.rows.push_back(row);
            task.Report({ result.rows.size(), indices.size(), {}, 0.0 });
        },
        task.StopFlag());
    // A stopped scan still returns its plan and the rows finished so far; this flag is what tells
    // it from a complete one.
    result.stopped = task.Stopped();
    // The plan is moved out only now because RunScan works on it through the reference.
    result.plan = std::move(plan);
    return result;
}

WindowScanResult PlanFieldScan(
    const PatternGridData& layout, const ScanRequest& request, StudyWorker::Task& task)
{
    WindowScanResult result;
    // A total of 0 marks a phase without a count: FieldScanProgressText then shows this text in
    // place of the positions.
    task.Report({ 0, 0, QStringLiteral("the layout without the finger"), 0.0 });
    std::variant<ScanPlan, ScanProblem> planned = PlanScanBeforeSolves(layout, request);
    if (const auto* problem = std::get_if<ScanProblem>(&planned))
        result.problem = problem->message;
    else
        result.plan = std::move(std::get<ScanPlan>(planned));
    result.stopped = task.Stopped();
    return result;
}

QString ScanProgressCaption(const StudyProgress& progress)
{
    // 50 of 200 gives 25; a total of 0 gives 0 instead of a division by zero.
    const double percent = progress.total > 0
        ? 100.0 * static_cast<double>(progress.done) / static_cast<double>(progress.total)
        : 0.0;
    return QString::fromStdString(FormatFixed(percent, 3, 0) + "%");
}

// For the time to go, take 30 of 100 positions done, 10 of them before this start, after 60 s: 60
// / 20 is 3 s each, times the 70 left is 210 s. Until a position has been finished since the start
// there is no pace, and the condition also keeps the divisor above zero.
QString FieldScanProgressText(const StudyProgress& progress)
{
    QString text = progress.total == 0
        ? QStringLiteral("Field scan: %1").arg(progress.detail)
        : QStringLiteral("Field scan: %1 of %2 positions").arg(progress.done).arg(progress.total);
    text += QStringLiteral(", %1 elapsed").arg(ElapsedText(progress.seconds));
    // At the pace so far, the finger-free solves counted in (and the steps
    // done before a resumed study's start left out).
    if (progress.done > progress.startedWith && progress.done < progress.total)
        text += QStringLiteral(", about %1 to go")
                    .arg(ElapsedText(progress.seconds
                        / static_cast<double>(progress.done - progress.startedWith)
                        * static_cast<double>(progress.total - progress.done)));
    return text;
}

double PitchMmOf(const ScanHeader& header)
{
    // The argument of value_or is evaluated in either case, so the saved stack-up is loaded at
    // each call, even when the header has its own pitch.
    return header.PitchMm().value_or(LoadStackUp().stackUp.pitchMm);
}

void DrawScanMap(TForm1& form, const ScanHeader& header, const std::vector<ScanRow>& rows)
{
    // The QImage below borrows the canvas's memory and copies nothing, so its size, line length
    // and format have to match the canvas, and it must not outlive it.
    Canvas& canvas = form.Image1->GetCanvas();
    // Paints straight into the canvas's pixels, then shows them.
    QImage pixels(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
        canvas.BytesPerLine(), QImage::Format_RGB32);
    PaintScanSquares(pixels, header, rows, RateScale(rows));
    // Drawn after the squares, which would otherwise cover the outlines.
    PaintElectrodeOutlines(pixels, header.layout);
    form.Image1->update();
}
