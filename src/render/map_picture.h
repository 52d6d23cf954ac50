#pragma once
// The sensitivity map as a picture for a report, one drawing for the command
// line's PNG and the window's Export Picture: the scanned rectangle of the
// drawing area with a small margin (enlarged when it is small), scale labels
// in mm along its edges, a colour bar with its unit beside it, and a title
// with the scan's settings above, wrapped to the picture's width. Laid out at
// its own size or at a size asked for, the map enlarged or reduced to fill it.

#include "study/scan_rows.h"

#include <QPainter>
#include <QRect>
#include <QStringList>
#include <vector>

struct MapPictureLayout {
    QRect shown; // the drawing area's pixels in the picture
    double zoom = 1; // picture pixels per drawing-area pixel
    QPoint mapAt; // where shown's top left lands
    QRect bar; // the colour bar
    QSize size; // the whole picture
    QStringList title; // the title's lines, in the title font
    QStringList settings; // the settings' lines below it, in the text font
    int headingTop = 0; // the first line's top

    QRect MapRect() const { return QRect(mapAt, shown.size() * zoom); }
    // The picture's pixel at the centre of a grid cell.
    QPoint CellCentre(int column, int row) const;
};

// The smallest size the map picture lays out at with all its text inside.
inline constexpr QSize LeastMapPictureSize { 480, 400 };

// At the picture's own size (whole-pixel zoom, a small area enlarged) when
// size is empty, else filling size (at least LeastMapPictureSize).
MapPictureLayout LayOutMapPicture(
    const ScanHeader& header, const std::vector<ScanRow>& rows, const QSize& size = {});

// Paints the whole picture laid out at size (its own when empty), white
// behind it, with its top left at the painter's origin; pitchMm is one
// cell's size for the scale labels when the scan does not give it.
void PaintMapPicture(QPainter& painter, const ScanHeader& header, const std::vector<ScanRow>& rows,
    double pitchMm, const QSize& size = {});
