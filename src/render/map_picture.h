#pragma once
// The sensitivity map as a picture for a report, one drawing for the command
// line's PNG and the window's Export Picture: the scanned rectangle of the
// drawing area with a small margin (enlarged when it is small), scale labels
// in mm along its edges, a colour bar with its unit beside it, and a title
// with the scan's settings above.

#include "study/scan_rows.h"

#include <QPainter>
#include <QRect>
#include <vector>

struct MapPictureLayout {
    QRect shown; // the drawing area's pixels in the picture
    int zoom = 1; // picture pixels per drawing-area pixel
    QPoint mapAt; // where shown's top left lands
    QRect bar; // the colour bar
    QSize size; // the whole picture

    QRect MapRect() const { return QRect(mapAt, shown.size() * zoom); }
    // The picture's pixel at the centre of a grid cell.
    QPoint CellCentre(int column, int row) const;
};

MapPictureLayout LayOutMapPicture(const ScanHeader& header);

// Paints the whole picture, white behind it, with its top left at the
// painter's origin; pitchMm is one cell's size for the scale labels.
void PaintMapPicture(
    QPainter& painter, const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm);
