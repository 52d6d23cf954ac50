// The study pictures as files, for the command line and the module.

#include "render/study_pictures.h"

#include "physics/stack_up.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "render/picture_file.h"
#include "render/plot_painting.h"
#include "render/study_drawings.h"

namespace {

// The command line draws without a stack-up: the default pitch.
const double CommandLinePitchMm = StackUp {}.pitchMm;

} // namespace

// Builds a scan's picture as a value holding a size, a least size, a paint callback and the scan's
// file name, and writes it to a file on request. The callbacks keep references to header and rows
// but copy pitchMm, so the pitch may go out of scope before painting while the scan may not.
PictureDrawing SensitivityMapDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm)
{
    return { LayOutMapPicture(header, rows).size, LeastMapPictureSize,
        [&header, &rows, pitchMm](QPainter& painter, const QSize& logical) {
            PaintMapPicture(painter, header, rows, pitchMm, logical);
        },
        QString::fromStdString(header.file) };
}

PictureDrawing LinearityPlotDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm)
{
    return { LinearityPlotSize, LeastLinearityPlotSize,
        [&header, &rows, pitchMm](QPainter& painter, const QSize& logical) {
            PaintLinearityPlot(painter, QRect(QPoint(0, 0), logical), header, rows, pitchMm);
        },
        QString::fromStdString(header.file) };
}

PictureDrawing StudyPictureDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm)
{
    // Only the shape decides: a line scan gives the plot, and every other shape falls to the map.
    return header.area.shape == ScanShape::Line ? LinearityPlotDrawing(header, rows, pitchMm)
                                                : SensitivityMapDrawing(header, rows, pitchMm);
}

bool WriteStudyPicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path, std::string& error)
{
    // Qt needs its application object before fonts can be measured or drawn, so this comes before
    // the drawing is built.
    EnsureGuiApplication();
    return WritePicture(
        StudyPictureDrawing(header, rows, CommandLinePitchMm), options, path, error);
}
