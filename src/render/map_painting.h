#pragma once
// Drawing a scan's map with Qt, shared by the PNG and the window: the
// squares over the drawing area and the colour bar beside it.

#include "render/colour_scale.h"
#include "study/scan_rows.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>
#include <vector>

inline constexpr double MapOpacity = 0.7;

// What a map shows of a row: its ΔCm in fF in a scan with field solves, its
// rate of change in % otherwise.
double MapValue(const ScanRow& row);

// The caption and unit of that value, for the colour bar.
struct MapQuantity {
    QString caption;
    QString unit;
};
MapQuantity MapQuantityOf(const ScanHeader& header);

// The field solve's setting: "cover 1 mm εr 3, substrate 1.6 mm εr 4.4,
// grounded finger, mesh level 2" (a round finger named with its diameter).
QString FieldSettingsText(const FieldSolveSetting& setting);

// The largest estimated error (relative) of the rows' ΔCm, what a map
// shows; 0 without field solves.
double LargestDeltaError(const std::vector<ScanRow>& rows);

// The largest estimated error (relative) of the channels' ΔCm (ΔCp with
// self-capacitance), what a linearity plot shows; 0 without field solves.
double LargestChannelError(const std::vector<ScanRow>& rows);

// The field solve's setting and the largest estimated error of the figures
// a picture shows (quantity, "ΔCm" or "ΔCp", with one of the two above), for
// its settings line; the figure is joined by no-break spaces, so that it
// wraps as one word.
QString FieldSolveText(const ScanFieldHeader& field, const QString& quantity, double largestError);

// Lowest to highest MapValue of the rows.
ColourScale RateScale(const std::vector<ScanRow>& rows);

// The drawing area's pixels of the square of the position anchored at
// (column, row): centred on the anchor cell, the squares of a rectangle scan
// meet half way between anchors and reach the rectangle's edges, covering
// it completely.
QRect ScanSquare(const ScanArea& area, int column, int row);

// Lays each row's square over the drawing area's pixels (origin at the
// drawing area's top left), blended with MapOpacity.
void PaintScanSquares(QImage& drawingArea, const ScanHeader& header,
    const std::vector<ScanRow>& rows, const ColourScale& scale);

// Brings the layout's electrodes back over the squares as outlines in their
// kinds' colours, so the squares' colours stay readable inside them.
void PaintElectrodeOutlines(QImage& drawingArea, const PatternGridData& layout);

// A vertical bar from the lowest value (bottom) to the highest (top) in rect,
// with ticks at round values on its right, "caption (unit)" above (the
// caption alone for an empty unit) and the measured highest and lowest
// values below.
void PaintColourBar(QPainter& painter, const QRect& rect, const ColourScale& scale,
    const QString& caption, const QString& unit);

// Numbers each channel of the layout ("ch 0", "ch 1", …, as the scan's rows
// and the linearity plot's legend number them) in a small white box just
// above its cells, so the map under them stays visible; at gives the
// painter's point of a place on the grid in cells from its top left corner
// (a cell (c, r) spans c to c + 1 and r to r + 1).
void PaintChannelLabels(QPainter& painter, const PatternGridData& layout,
    const std::function<QPointF(double x, double y)>& at);

// A picture's title: the pattern file's name without its folder, then what
// the picture shows.
QString StudyTitle(const ScanHeader& header, const QString& shows);

// The base layout drawn as the window draws it.
QImage LayoutImage(const PatternGridData& layout);

// Makes sure a Qt application exists for fonts (offscreen when none was
// asked for), since the command line draws without one.
void EnsureGuiApplication();

// Writes a finished picture as PNG; false with the writer's reason.
bool WritePngPicture(const QImage& picture, const std::string& path, std::string& error);
