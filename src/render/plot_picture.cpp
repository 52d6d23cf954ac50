// The linearity plot as a picture for a report.

#include "render/map_painting.h"
#include "render/plot_painting.h"
#include "render/study_pictures.h"

// The image starts with undefined pixels, which PaintLinearityPlot covers in white first. The
// painter is ended before writing, so the image is finished and no longer in use.
bool WriteLinearityPlot(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    EnsureGuiApplication();
    QImage picture(960, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    PaintLinearityPlot(painter, picture.rect(), header, rows);
    painter.end();
    return WritePngPicture(picture, path, error);
}
