#pragma once
// View > Results…: every figure of the last runs on the layout being edited,
// each with its unit and, for the field solve, its estimated error: the
// point-charge figures of "Start Cal", the field solve's capacitances and
// the last slider linearity study's errors in mm (at the stack-up's pitch),
// cells and scale units, each field solve beside the setting it was solved
// with. The window stays open beside the form and follows
// each run; after a load it says that nothing has run on the new layout.

#include <QDialog>
#include <QString>
#include <vector>

class CapacitanceStudy;
class FingerScanStudies;
class MainWindow;
class QTreeWidget;

// One line of the results: a figure, or a section's note when unit and
// error are empty and value holds the note.
struct ResultLine {
    QString name;
    QString value;
    QString unit;
    QString error;
    // As Copy gives them, for a spreadsheet or a script: the value plain
    // ASCII at full precision (quorvane::ShownNumber) in copiedUnit, the
    // error relative. Empty: as shown.
    QString copiedValue {};
    QString copiedUnit {};
    QString copiedError {};
};

struct ResultSection {
    QString title;
    std::vector<ResultLine> lines;
};

class ResultsWindow : public QDialog {
public:
    ResultsWindow(
        MainWindow& window, const CapacitanceStudy& capacitance, const FingerScanStudies& scans);

    std::vector<ResultSection> Sections() const;
    // The sections as tab-separated text, for a report or a spreadsheet:
    // a line of column names, then the figures as copied (ResultLine).
    QString Text() const;

    // Adds View > Results… to the window.
    static void AddTo(
        MainWindow& window, const CapacitanceStudy& capacitance, const FingerScanStudies& scans);

private:
    void Refresh();

    MainWindow& window_;
    const CapacitanceStudy& capacitance_;
    const FingerScanStudies& scans_;
    QTreeWidget* tree_;
};
