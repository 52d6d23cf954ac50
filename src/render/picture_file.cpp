/*
 * Turns a PictureDrawing into a file. FitPicture first settles pixels, scale and logical size; the
 * path's ending then picks an SVG, PDF or PNG device, and the same PaintFitted draws on each of
 * them. SVG and PDF are built up in memory and reach the disk only after painting has succeeded,
 * while PNG is painted into an image that WritePngPicture saves.
 */
#include "render/picture_file.h"

#include "output/atomic_file.h"
#include "render/map_painting.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

// Upper and lower case count as the same, so "MAP.SVG" is written as SVG too.
bool EndsWith(const std::string& path, const char* ending)
{
    return QString::fromStdString(path).endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

bool WriteBytes(const QByteArray& bytes, const std::string& path, std::string& error)
{
    // Replaced in one step: a failed write keeps the old file.
    const auto failed
        = WriteFileAtomically(path, { bytes.constData(), static_cast<std::size_t>(bytes.size()) });
    // WriteFileAtomically gives back a reason only on failure, so a success leaves error empty.
    error = failed.value_or("");
    return !failed;
}

bool PaintOn(
    QPaintDevice& device, const PictureDrawing& drawing, const PictureFit& fit, std::string& error)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        error = "the picture could not be drawn";
        return false;
    }
    PaintFitted(painter, drawing, fit);
    // Ending the painter completes the document on an SVG or PDF device, so it has to come before
    // the callers read their buffers.
    return painter.end();
}

bool WriteSvg(const PictureDrawing& drawing, const PictureFit& fit, const std::string& path,
    std::string& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(fit.pixels);
    // With the view box equal to the size, one SVG unit is one picture pixel.
    generator.setViewBox(QRect(QPoint(0, 0), fit.pixels));
    generator.setResolution(fit.dpi);
    generator.setTitle(drawing.title);
    // The && keeps a failed painting from touching the file at path.
    return PaintOn(generator, drawing, fit, error) && WriteBytes(buffer.data(), path, error);
}

bool WritePdf(const PictureDrawing& drawing, const PictureFit& fit, const std::string& path,
    std::string& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // One page of the picture's size at its resolution, without margins,
        // so that the page's dots are the picture's pixels.
        QPdfWriter writer(&buffer);
        writer.setResolution(fit.dpi);
        // 1200 by 900 pixels at 300 dpi make a page of 4 by 3 inches. ExactMatch stops Qt from
        // swapping in a standard paper size that is merely close.
        writer.setPageSize(QPageSize(
            QSizeF(fit.pixels) / fit.dpi, QPageSize::Inch, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(drawing.title);
        writer.setCreator(QStringLiteral("Quorvane"));
        if (!PaintOn(writer, drawing, fit, error))
            return false;
    }
    return WriteBytes(buffer.data(), path, error);
}

bool WritePng(const PictureDrawing& drawing, const PictureFit& fit, const std::string& path,
    std::string& error)
{
    // A new QImage holds undefined pixels until it is filled.
    QImage picture(fit.pixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // PNG stores its resolution per metre, and an inch is 0.0254 m: 300 dpi becomes 11811.
    const int dotsPerMetre = static_cast<int>(std::lround(fit.dpi / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    return PaintOn(picture, drawing, fit, error) && WritePngPicture(picture, path, error);
}

} // namespace

PictureFit FitPicture(const PictureDrawing& drawing, const PictureOptions& options)
{
    PictureFit fit;
    fit.dpi = options.Dpi();
    const double resolution = static_cast<double>(fit.dpi) / ScreenDpi;
    if (!options.HasSize()) {
        // Its own layout, drawn finer (or coarser) for the resolution.
        fit.logical = drawing.natural;
        fit.scale = resolution;
        // Rounded up so that a fraction of a pixel at the right or bottom is not cut off: 481 at a
        // resolution of 1.5 is 721.5, so 722.
        fit.pixels = QSize(static_cast<int>(std::ceil(drawing.natural.width() * resolution)),
            static_cast<int>(std::ceil(drawing.natural.height() * resolution)));
        return fit;
    }
    fit.pixels = QSize(options.width, options.height);
    // Text keeps its size in inches at the resolution, and shrinks only
    // where the picture is too small for the least layout.
    fit.scale
        = std::min({ resolution, static_cast<double>(fit.pixels.width()) / drawing.least.width(),
            static_cast<double>(fit.pixels.height()) / drawing.least.height() });
    // Rounded down so that the scaled layout stays within the pixels. For 600 by 600 pixels, a
    // resolution of 2 and a least size of 480 by 400, the scale is min(2, 1.25, 1.5) = 1.25 and
    // the logical size 480 by 480.
    fit.logical = QSize(static_cast<int>(std::floor(fit.pixels.width() / fit.scale)),
        static_cast<int>(std::floor(fit.pixels.height() / fit.scale)));
    return fit;
}

void PaintFitted(QPainter& painter, const PictureDrawing& drawing, const PictureFit& fit)
{
    painter.save();
    // Filled before scaling, because fit.pixels is in device pixels and not logical ones.
    painter.fillRect(QRect(QPoint(0, 0), fit.pixels), Qt::white);
    painter.scale(fit.scale, fit.scale);
    drawing.paint(painter, fit.logical);
    painter.restore();
}

bool WritePicture(const PictureDrawing& drawing, const PictureOptions& options,
    const std::string& path, std::string& error)
{
    const PictureFit fit = FitPicture(drawing, options);
    if (EndsWith(path, ".svg"))
        return WriteSvg(drawing, fit, path, error);
    if (EndsWith(path, ".pdf"))
        return WritePdf(drawing, fit, path, error);
    // Any other ending, or none, is written as PNG under the name given.
    return WritePng(drawing, fit, path, error);
}
