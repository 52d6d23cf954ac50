#pragma once
// The window's physical capacitance: "Capacitance" (on/off, off at start)
// and "Stack-up…" in the Study menu. When on, "Start Cal" goes on, after the
// point-charge passes, with the field solve in a worker thread under the
// run's own locking ("Start Cal", "Save Pat", "Load Pat" disabled, the
// Calculating flag set, "Skip Cal" offered); the status bar then shows
// "Cm 0.412 → 0.298 pF (ΔC −0.114 pF, −27.7 %) · Cp 0.950 pF", until another
// layout is loaded.

#include "physics/capacitance_solve.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <optional>

class MainWindow;
class QAction;
class QLabel;
class QMenu;
class QThread;

class CapacitanceStudy : public QObject {
public:
    explicit CapacitanceStudy(MainWindow& window);
    ~CapacitanceStudy() override;

    QAction* CapacitanceAction() const { return capacitance_; }
    QAction* StackUpAction() const { return stackUp_; }
    bool Solving() const { return worker_ != nullptr; }
    QString StatusText() const;
    // The last solve's figures on this layout; none while a solve runs.
    const std::optional<CapacitanceFigures>& Figures() const
    {
        static const std::optional<CapacitanceFigures> none;
        return worker_ ? none : figures_;
    }

private:
    void AfterRun();
    void Finished();
    void SkipClicked();
    void EditStackUp();

    MainWindow& window_;
    QAction* capacitance_;
    QAction* stackUp_;
    QLabel* status_;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_ { false };
    // A point-charge run is under way, and "Skip Cal" stopped it: a skipped
    // run solves nothing afterwards either.
    bool tracing_ = false;
    bool runSkipped_ = false;
    std::optional<CapacitanceFigures> figures_;
    QString error_;
};
