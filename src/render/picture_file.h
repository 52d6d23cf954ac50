#pragma once
// Writing a study picture to a file, as PNG or, when the name ends in .svg,
// as SVG, from the one painting function that also serves the window.

#include <QPainter>
#include <QSize>
#include <functional>
#include <string>

using PaintPicture = std::function<void(QPainter&)>;

// Draws paint onto a size large picture and writes it to path, replacing an
// existing file only when the whole picture was written; false with the
// reason otherwise. title names the SVG document.
bool WritePicture(const QSize& size, const PaintPicture& paint, const QString& title,
    const std::string& path, std::string& error);
