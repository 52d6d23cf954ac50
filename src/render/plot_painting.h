#pragma once
// Drawing a line study's plot with Qt, shared by the PNG and the window:
// reported against true position with the ideal line, each channel's rate
// of change along the line, and the error figures.

#include "study/scan_rows.h"

#include <QPainter>
#include <vector>

// The size the plot is drawn at for a file unless another is asked for.
inline constexpr QSize LinearityPlotSize { 1040, 720 };
// The smallest it lays out at with all its text inside; a smaller rect gets
// the plot at this size shrunk to fit.
inline constexpr QSize LeastLinearityPlotSize { 760, 520 };

// Paints the whole plot into rect, on white: the charts, a legend naming
// each channel's cells, the line's settings and the error figures in mm at
// pitchMm a cell, the long lines wrapped to the width.
void PaintLinearityPlot(QPainter& painter, const QRect& rect, const ScanHeader& header,
    const std::vector<ScanRow>& rows, double pitchMm);

// "Max error ... mm [... cells], RMS error ...", or a note
// that no position was reported.
QString LinearityFiguresText(const std::vector<ScanRow>& rows, double pitchMm);

// "channel k: N cells, (column, row)", the centroid in cells.
QString ChannelLegendText(const Channel& channel, std::size_t k);
