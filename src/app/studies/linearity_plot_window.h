#pragma once
// The linearity plot of a study in a window of its own, with the error
// figures, and "Save Picture…" to keep it for a report as PNG, SVG or PDF at
// a size and resolution of one's choosing.

#include "render/picture_options.h"
#include "study/scan_rows.h"

#include <QWidget>
#include <string>

class LinearityPlotWindow : public QWidget {
public:
    LinearityPlotWindow(QWidget* parent, ScanHeader header, std::vector<ScanRow> rows);

    // Writes the plot at its picture size or at options', as SVG or PDF for
    // a name ending in .svg or .pdf and PNG otherwise; false with the reason.
    bool SavePicture(
        const QString& path, std::string& error, const PictureOptions& options = {}) const;

    // The rows of a study under way, as far as they have come.
    void SetRows(ScanHeader header, std::vector<ScanRow> rows);

    // Another layout was loaded: the window says so, in its title and over
    // the plot, so its figures are not read as the new layout's. Saved
    // pictures stay as they were.
    void MarkAsPreviousLayout();
    bool MarkedAsPreviousLayout() const { return previousLayout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AskAndSavePicture();
    QString Title() const;
    ScanHeader header_;
    std::vector<ScanRow> rows_;
    double pitchMm_; // the field solve's or the stack-up's, for the errors in mm
    bool previousLayout_ = false;
};
