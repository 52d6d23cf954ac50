#pragma once
// The status bar's own texts: the cell under the pointer (empty outside the
// drawing area) and a one-line summary of the last run with each figure
// named, which stays readable while the next run replaces the figures in
// the labels. A load of another layout says that the labels' figures are
// the previous layout's (the labels themselves keep them).

#include "calc/calculation_run.h"
#include "pattern/pattern_grid.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QStatusBar;
class TForm1;

// "x 20.25 mm, y 6.25 mm [column 40, row 12] · Cin": the cell's centre in mm
// from the grid's left and top edges at the pitch, as pictures, dialogs and
// Results give positions, the cell in brackets, and its kind.
QString DescribeCell(int column, int row, CellKind kind, double pitchMm);
// The last "Start Cal" on the layout being edited.
struct LastRunOfLayout {
    RunReport report;
    bool skipped = false; // "Skip Cal" stopped it: its figures are no result
    double seconds = 0.0;
};

// "Rate of change 56.08% · sensitivity 143.18 · drive coupling 255.33 in
// 0.05 s": the three figures named, as the labels show them; the run's
// message when it refused the layout; "Run skipped" when it was stopped.
QString DescribeRun(const LastRunOfLayout& run);
// What the run's text says after a load, until the next run.
QString NotRunOnThisLayoutText();

class WindowStatus : public QObject {
public:
    // pitchMm: the pitch positions are read at, asked at each pointer move.
    WindowStatus(TForm1& form, QStatusBar& bar, std::function<double()> pitchMm);
    ~WindowStatus() override;

    void ShowRun(double seconds);
    QString CellText() const;
    QString RunText() const;
    // Adds a line of figures below the run's (a study's summary), right
    // aligned as the run's; the bar is as wide as the longest line.
    void AddFigureLine(QLabel* line);
    // Empty before the first run and after a load.
    const std::optional<LastRunOfLayout>& LastRun() const { return lastRun_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPointer(QPointF globalPosition);
    void ShowPatternReplaced();
    void ShowRunText(const QString& text);

    TForm1& form_;
    std::function<double()> pitchMm_;
    QLabel* cell_;
    QLabel* run_;
    QWidget* figures_;
    std::optional<LastRunOfLayout> lastRun_;
    bool running_ = false; // between "Start Cal"'s start and its end
    bool skipped_ = false; // "Skip Cal" pressed during the run
};
