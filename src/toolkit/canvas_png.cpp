/*
 * Writes a canvas as a PNG file; error is set only on failure.
 */
#include "toolkit/canvas_png.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

bool WritePng(const Canvas& canvas, const std::string& path, std::string& error)
{
    // The image borrows the canvas's pixels without a copy, so the canvas must outlive it.
    const QImage image(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(),
        canvas.Height(), canvas.BytesPerLine(), QImage::Format_RGB32);
    QImageWriter writer(QString::fromStdString(path), "png");
    if (writer.write(image))
        return true;
    error = writer.errorString().toStdString();
    return false;
}
