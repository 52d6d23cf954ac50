// The study pictures as files, for the command line and the module.

#include "render/study_pictures.h"

#include "physics/stack_up.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "render/picture_file.h"
#include "render/plot_painting.h"

namespace {

// The command line draws without a stack-up: the default pitch.
const double CommandLinePitchMm = StackUp {}.pitchMm;

} // namespace

// The Qt application must exist before any text is drawn. The size comes from the same layout
// function that the painting calls again, so canvas and drawing match. Capturing by reference
// works because WritePicture runs the painting before it returns.
bool WriteSensitivityMap(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    EnsureGuiApplication();
    return WritePicture(
        LayOutMapPicture(header).size,
        [&](QPainter& painter) { PaintMapPicture(painter, header, rows, CommandLinePitchMm); },
        QString::fromStdString(header.file), path, error);
}

// The plot has a fixed size rather than one derived from the scan, and the same size serves as
// canvas and painting rect.
bool WriteLinearityPlot(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    EnsureGuiApplication();
    const QSize size = LinearityPlotSize;
    return WritePicture(
        size,
        [&](QPainter& painter) {
            PaintLinearityPlot(
                painter, QRect(QPoint(0, 0), size), header, rows, CommandLinePitchMm);
        },
        QString::fromStdString(header.file), path, error);
}

// Only a line scan gives a plot; every other shape is drawn as a map.
bool WriteStudyPicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    return header.area.shape == ScanShape::Line ? WriteLinearityPlot(header, rows, path, error)
                                                : WriteSensitivityMap(header, rows, path, error);
}
