#pragma once
// The window's physical capacitance: "Capacitance" (on/off, off at start)
// and "Stack-up…" in the Study menu. When on, "Start Cal" goes on, after the
// point-charge passes, with the field solve in a worker thread under the
// run's own locking ("Start Cal", "Save Pat", "Load Pat" disabled, the
// Calculating flag set, "Skip Cal" offered); the status bar then shows
// "Cm 0.412 → 0.298 pF (ΔC −0.114 pF, −27.7 %) · Cp 0.950 pF", until another
// layout is loaded, and during the solve which solve of how many runs, the
// iterations of the last one and the time. After a solve, View > Field
// Cross-Section shows its field (field_section_window.h) until another
// layout is loaded.

#include "app/studies/study_worker.h"
#include "field_section/field_sections.h"
#include "physics/capacitance_solve.h"
#include "study/scan_time.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class MainWindow;
class QAction;
class QLabel;
class QMenu;
class FieldSectionWindow;

class CapacitanceStudy : public QObject {
    Q_OBJECT
public:
    explicit CapacitanceStudy(MainWindow& window);

    QAction* CapacitanceAction() const { return capacitance_; }
    QAction* StackUpAction() const { return stackUp_; }
    QAction* FieldSectionAction() const { return fieldSection_; }
    // The window View > Field Cross-Section opened, while it is open.
    FieldSectionWindow* SectionWindow() const;
    bool Solving() const { return worker_.Running(); }
    QString StatusText() const;
    // The last solve's figures on this layout; none while a solve runs.
    const std::optional<CapacitanceFigures>& Figures() const
    {
        static const std::optional<CapacitanceFigures> none;
        return worker_.Running() ? none : figures_;
    }

    // How long the last solve with figures on this layout took, for the
    // study dialogs' estimates; none while a solve runs.
    std::optional<MeasuredSolve> LastSolveTime() const
    {
        return worker_.Running() ? std::nullopt : solveTime_;
    }

signals:
    // A solve ended with figures (not one skipped, refused or failed).
    void solveFinished(const CapacitanceFigures& figures);

private:
    void AfterRun();
    void ShowProgress(const StudyProgress& progress);
    void Finished();
    void SkipClicked();
    void ShowFieldSection();

    MainWindow& window_;
    QAction* capacitance_;
    QAction* stackUp_;
    QAction* fieldSection_;
    QPointer<QWidget> sectionWindow_;
    QLabel* status_;
    // A point-charge run is under way, and "Skip Cal" stopped it: a skipped
    // run solves nothing afterwards either.
    bool tracing_ = false;
    bool runSkipped_ = false;
    std::optional<CapacitanceFigures> figures_; // written by the worker's job
    std::optional<FieldSections> sections_; // likewise, of the figures' field
    std::optional<MeasuredSolve> solveTime_; // likewise, of the solve that gave figures_
    // Last: it stops and waits for its job before the figures go.
    StudyWorker worker_;
};
