/*
 * Turns one painting function into a file, choosing the format by the name's ending. SVG is built
 * in memory and then written in one step; anything else is painted onto an image and handed to the
 * PNG writer.
 */
#include "render/picture_file.h"

#include "output/atomic_file.h"
#include "render/map_painting.h"

#include <QBuffer>
#include <QSvgGenerator>

namespace {

bool IsSvgName(const std::string& path)
{
    // "map.SVG" counts as SVG too; a name with another ending, or none, gives a PNG.
    return QString::fromStdString(path).endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

bool WriteSvg(const QSize& size, const PaintPicture& paint, const QString& title,
    const std::string& path, std::string& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    {
        // The painter must be gone before the buffer is read, since the generator completes the
        // document when painting ends.
        QPainter painter(&generator);
        paint(painter);
    }
    // Replaced in one step, as the PNG is: a failed write keeps the old file.
    const QByteArray& bytes = buffer.data();
    const auto failed
        = WriteFileAtomically(path, { bytes.constData(), static_cast<std::size_t>(bytes.size()) });
    // A value here is the failure's reason; success clears any older text in error.
    error = failed.value_or("");
    return !failed;
}

} // namespace

bool WritePicture(const QSize& size, const PaintPicture& paint, const QString& title,
    const std::string& path, std::string& error)
{
    if (IsSvgName(path))
        return WriteSvg(size, paint, title, path, error);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        paint(painter);
    }
    return WritePngPicture(picture, path, error);
}
