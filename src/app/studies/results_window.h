#pragma once
// View > Results…: every run since the window opened, kept with its whole
// setting (kept_runs.h), in a list to pick from. With nothing picked it
// shows every figure of the last runs on the layout being edited, each
// with its unit and, for the field solve, its estimated error: the
// point-charge figures of "Start Cal", the field solve's capacitances and
// the last slider linearity study's errors in mm (at the stack-up's pitch),
// cells and scale units, each field solve beside the setting it was solved
// with; after a load it says that nothing has run on the new layout. One
// run picked: its figures and its setting. Two picked: side by side, the
// figures and settings that differ marked (run_comparison.h). Copy gives
// the picked runs (with none, this layout's) as CSV, Export CSV… writes
// every kept run to a file, both with quorvane-calc --csv's columns first.
// The window stays open beside the form and follows each run.

#include "app/studies/kept_runs.h"
#include "app/studies/result_sections.h"
#include "toolkit/file_dialog.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class CapacitanceStudy;
class FingerScanStudies;
class MainWindow;
class SensorFiles;
class QLabel;
class QPushButton;
class QTreeWidget;

class ResultsWindow : public QDialog {
public:
    ResultsWindow(MainWindow& window, const CapacitanceStudy& capacitance,
        const FingerScanStudies& scans, const SensorFiles& sensors);

    // The last runs on the layout being edited.
    std::vector<ResultSection> Sections() const;
    const KeptRuns& Kept() const { return *kept_; }
    // The kept runs picked in the list, at most two, in their order.
    std::vector<const KeptRun*> Picked() const;
    // What Copy gives: the picked runs, or with none the runs on this
    // layout, as CSV (plain ASCII numbers at full precision).
    QString Text() const;
    // Every kept run as CSV to path, replaced atomically; the reason it
    // could not be written.
    std::optional<QString> ExportCsv(const QString& path) const;

    // Adds View > Results… to the window.
    static void AddTo(MainWindow& window, const CapacitanceStudy& capacitance,
        const FingerScanStudies& scans, const SensorFiles& sensors);

private:
    void Refresh();
    void AddKeptRun(const KeptRun& run);
    void PickChanged();
    void ShowSections(const std::vector<ResultSection>& sections);
    void ShowComparison(const KeptRun& first, const KeptRun& second);
    void FitColumns();
    void AskAndExportCsv();

    MainWindow& window_;
    const CapacitanceStudy& capacitance_;
    const FingerScanStudies& scans_;
    KeptRuns* kept_;
    QTreeWidget* runs_;
    QLabel* shown_; // what the figures below are of
    QTreeWidget* tree_;
    QPushButton* export_;
    TFileDialog csvDialog_ { TFileDialog::Mode::Save };
    std::vector<int> pickOrder_; // the picked runs' numbers, the latest last
};
