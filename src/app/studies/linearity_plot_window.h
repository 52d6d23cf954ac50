#pragma once
// The linearity plot of a study in a window of its own, with the error
// figures.

#include "study/scan_rows.h"

#include <QWidget>

class LinearityPlotWindow : public QWidget {
public:
    LinearityPlotWindow(QWidget* parent, ScanHeader header, std::vector<ScanRow> rows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScanHeader header_;
    std::vector<ScanRow> rows_;
    double pitchMm_; // the stack-up's, for the errors in mm
};
