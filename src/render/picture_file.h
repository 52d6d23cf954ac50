#pragma once
// Writing a study picture to a file, from the one painting function that also
// serves the window: PNG, or by the name's ending SVG or PDF, at the
// picture's own size or at a size and resolution asked for.

#include "render/picture_options.h"

#include <QPainter>
#include <QSize>
#include <functional>
#include <string>

// A picture as its painting. The painting lays itself out at the logical
// size it is given (pixels at ScreenDpi) and keeps all its text inside it at
// any logical size from least up.
struct PictureDrawing {
    QSize natural; // its own size
    QSize least; // the smallest it lays out at; smaller pictures are shrunk
    std::function<void(QPainter&, const QSize& logical)> paint;
    QString title; // names an SVG or PDF document
};

// The pixels a picture is written at, and the logical size it is laid out
// at with the scale between the two: its own size at the resolution asked
// for, or the size asked for, laid out larger and shrunk where that is below
// the least size its text fits in.
struct PictureFit {
    QSize pixels;
    QSize logical;
    double scale = 1.0; // pixels per logical pixel, the same across and down
    int dpi = ScreenDpi;
};
PictureFit FitPicture(const PictureDrawing& drawing, const PictureOptions& options);

// Paints drawing as fit lays it out, with its top left at the painter's
// origin.
void PaintFitted(QPainter& painter, const PictureDrawing& drawing, const PictureFit& fit);

// Writes drawing to path, replacing an existing file only when the whole
// picture was written; false with the reason otherwise.
bool WritePicture(const PictureDrawing& drawing, const PictureOptions& options,
    const std::string& path, std::string& error);
