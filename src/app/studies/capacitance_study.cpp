/*
 * Follows a finished point-charge run with a 3D field solve and reports on it in a status label.
 * AfterRun decides whether to solve, locks the form and starts the job; the job fills figures_,
 * sections_ and solveTime_ on the worker's thread; Finished unlocks the form and shows what came
 * out. Those three members have no lock of their own: the window's side checks worker_.Running()
 * or waits for the finished signal before touching them, and new code here must do the same.
 */
#include "app/studies/capacitance_study.h"

#include "app/form/run_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/field_section_window.h"
#include "app/studies/stack_up_dialog.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/study_menu.h"
#include "app/studies/view_menu.h"
#include "physics/capacitance_summary.h"
#include "study/finger_stamp.h"
#include "study/scan_workers.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

CapacitanceStudy::CapacitanceStudy(MainWindow& window)
    : QObject(&window)
    , window_(window)
    , status_(new QLabel)
{
    QMenu* menu = StudyMenu(window);
    capacitance_ = menu->addAction(QStringLiteral("Capacitance"));
    capacitance_->setCheckable(true);
    capacitance_->setChecked(false);
    capacitance_->setStatusTip(
        QStringLiteral("Start Cal also solves the field in 3D for Cm, ΔCm and Cp"));
    stackUp_ = menu->addAction(QStringLiteral("Stack-up…"));
    window.LockDuringRun(stackUp_);
    connect(stackUp_, &QAction::triggered, this, [this] { EditSavedStackUp(&window_); });
    window.Status().AddFigureLine(status_);
    fieldSection_ = ViewMenu(window)->addAction(QStringLiteral("Field Cross-Section"));
    fieldSection_->setEnabled(false);
    fieldSection_->setStatusTip(QStringLiteral(
        "The last capacitance run's field in a vertical section through the finger"));
    connect(fieldSection_, &QAction::triggered, this, &CapacitanceStudy::ShowFieldSection);

    TForm1& form = window.Form();
    // Clearing the skip here keeps one skipped run from suppressing the solve after the next.
    connect(&form, &TForm1::runStarted, this, [this] {
        tracing_ = true;
        runSkipped_ = false;
    });
    connect(&form, &TForm1::runFinished, this, &CapacitanceStudy::AfterRun);
    // Another layout's figures would read as this one's.
    connect(&form, &TForm1::patternReplaced, this, [this] {
        // During a solve the results belong to the job, so they are not reset here. The open
        // section window has its own copy of the sections and can be marked in either case.
        if (!worker_.Running()) {
            status_->clear();
            figures_.reset();
            sections_.reset();
            solveTime_.reset();
            fieldSection_->setEnabled(false);
        }
        if (auto* shown = SectionWindow())
            shown->MarkAsPreviousLayout();
    });
    connect(&form, &TForm1::skipRequested, this, &CapacitanceStudy::SkipClicked);
    connect(&worker_, &StudyWorker::progressed, this, &CapacitanceStudy::ShowProgress);
    connect(&worker_, &StudyWorker::finished, this, &CapacitanceStudy::Finished);
}

QString CapacitanceStudy::StatusText() const
{
    return status_->text();
}

void CapacitanceStudy::AfterRun()
{
    // This has to happen before any return: SkipClicked looks at tracing_ first, so if it stayed
    // true, "Skip Cal" during the solve would only set runSkipped_ and never stop the worker.
    tracing_ = false;
    if (!capacitance_->isChecked() || worker_.Running())
        return;
    if (runSkipped_) {
        status_->setText(QStringLiteral("Capacitance: skipped"));
        return;
    }
    // The worker solves its own copy of the layout.
    const PatternGridData pattern = window_.Form().Pattern();
    if (!HasSenseAndDrive(pattern)) {
        status_->setText(QStringLiteral("Capacitance: needs Cin and Cdrv"));
        return;
    }
    // A saved stack-up that cannot be solved (the settings file edited by
    // hand) is not replaced behind the user's back: nothing is solved.
    const SavedStackUp saved = LoadStackUp();
    if (!saved.problem.isEmpty()) {
        status_->setText(QStringLiteral("Capacitance: not solved: ") + saved.problem
            + QStringLiteral(" (Study > Stack-up…)"));
        return;
    }
    // The returns above change only the status text and leave the last solve's results in place.
    // From here on they are cleared, and this must be done before Start, because the job then
    // writes them from its own thread.
    figures_.reset();
    sections_.reset();
    solveTime_.reset();
    fieldSection_->setEnabled(false);
    status_->setText(QStringLiteral("Capacitance: solving…"));
    // Finished makes the matching call with false, so nothing may return between this line and
    // Start, or the form would stay locked.
    LockLikeRun(window_.Form(), true);
    // Read here because widgets belong to the GUI thread; the job gets copies of the name, the
    // pattern and the stack-up.
    const std::string file = window_.CurrentFile().toStdString();
    worker_.Start([this, pattern, saved, file](StudyWorker::Task& task) {
        CapacitanceRequest request = FieldSolveRequest(saved, [&task] { return task.Stopped(); });
        // Keeps the solved field in the figures, from which the job cuts the sections below before
        // dropping it.
        request.keepField = true;
        request.progress = [&task](const SolveProgress& solved) {
            // Before the first solve is done there is no iteration count to show, so the detail
            // stays empty.
            task.Report(
                { static_cast<std::size_t>(solved.done), static_cast<std::size_t>(solved.total),
                    solved.done == 0
                        ? QString()
                        : QStringLiteral("the last took %1 iterations").arg(solved.iterations),
                    0.0 });
        };
        QElapsedTimer clock;
        clock.start();
        // No figures means a solve that was stopped, which Finished shows as skipped. The time is
        // then not recorded either, since a partial solve would spoil the estimates made from it.
        // The clock is read before the sections are cut, so they do not count: 2500 ms is kept as
        // 2.5 s.
        figures_ = SolveCapacitance(pattern, request);
        if (figures_)
            solveTime_ = MeasuredSolve { static_cast<double>(clock.elapsed()) / 1000.0,
                ScanSolveBytes(request.setting.stackUp, BaseLayout(pattern)) };
        // The section's picture is all the window keeps of the field.
        if (figures_ && figures_->field) {
            sections_ = MakeFieldSections(*figures_->field,
                DefaultSectionLine(pattern, request.setting), request.setting, file);
            figures_->field.reset();
        }
    });
}

// The minimum caps the number at the end: with 4 of 4 done, done + 1 would be 5, and the text
// stays at "solve 4 of 4". A total of 0 means that the count is not known yet.
void CapacitanceStudy::ShowProgress(const StudyProgress& progress)
{
    // The solve under way, not the ones done: the first shows as "1 of 4".
    QString text = progress.total == 0 ? QStringLiteral("Capacitance: solving…")
                                       : QStringLiteral("Capacitance: solve %1 of %2")
                                             .arg(std::min(progress.done + 1, progress.total))
                                             .arg(progress.total);
    if (!progress.detail.isEmpty())
        text += QStringLiteral(", ") + progress.detail;
    status_->setText(text + QStringLiteral(", %1 elapsed").arg(ElapsedText(progress.seconds)));
}

void CapacitanceStudy::SkipClicked()
{
    // "Skip Cal" has already cleared the flag and restored the caption.
    if (tracing_)
        runSkipped_ = true;
    else if (worker_.Running() && !window_.Form().Busy())
        worker_.Stop();
}

void CapacitanceStudy::Finished()
{
    // Unlocks before looking at the outcome, so that a failed or skipped solve frees the form too.
    // The failure is asked for before the figures because a job can have set figures_ and then
    // failed while making the sections; solveFinished is not emitted then.
    LockLikeRun(window_.Form(), false);
    if (!worker_.Failure().isEmpty())
        status_->setText(QStringLiteral("Capacitance: ") + worker_.Failure());
    else if (figures_) {
        status_->setText(QString::fromStdString(CapacitanceStatusLine(*figures_)));
        emit solveFinished(*figures_);
    } else
        status_->setText(QStringLiteral("Capacitance: skipped"));
    // Follows the sections and not the figures: figures that came without a field leave nothing to
    // open.
    fieldSection_->setEnabled(sections_.has_value());
    // An open picture follows the run.
    if (auto* shown = SectionWindow(); shown && sections_)
        shown->Show(*sections_);
}

FieldSectionWindow* CapacitanceStudy::SectionWindow() const
{
    // The window deletes itself when closed, which turns the QPointer null, and the cast passes
    // null on. The cast holds because ShowFieldSection stores nothing but a FieldSectionWindow in
    // sectionWindow_.
    return static_cast<FieldSectionWindow*>(sectionWindow_.data());
}

void CapacitanceStudy::ShowFieldSection()
{
    if (!sections_ || worker_.Running())
        return;
    if (auto* shown = SectionWindow()) {
        shown->Show(*sections_);
    } else {
        sectionWindow_ = new FieldSectionWindow(&window_, *sections_);
    }
    sectionWindow_->show();
    sectionWindow_->raise();
    sectionWindow_->activateWindow();
}
