#pragma once
// The status bar's own texts: the cell under the pointer (empty outside the
// drawing area) and a one-line summary of the last run, which stays
// readable while the next run replaces the figures in the labels.

#include "pattern/pattern_grid.h"

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class TForm1;

// "Cell 40, 12 · Cin · x +0.25, y +13.75": column and row, the kind, and the
// cell's centre in the units of the drawing's scales (-20 ... +20).
QString DescribeCell(int column, int row, CellKind kind);
// "56.08% · 143.18 · 255.33 in 0.05 s": the three figures as the labels
// show them, or the run's messages when it refused the layout.
QString DescribeRun(const TForm1& form, double seconds);

class WindowStatus : public QObject {
public:
    WindowStatus(TForm1& form, QStatusBar& bar);
    ~WindowStatus() override;

    void ShowRun(double seconds);
    QString CellText() const;
    QString RunText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPointer(QPointF globalPosition);

    TForm1& form_;
    QLabel* cell_;
    QLabel* run_;
};
