#pragma once
// Drawing a line study's plot with Qt, shared by the PNG and the window:
// reported against true position with the ideal line, each channel's rate
// of change along the line, and the error figures.

#include "study/scan_rows.h"

#include <QPainter>
#include <vector>

// Paints the whole plot into rect, on white.
void PaintLinearityPlot(QPainter& painter, const QRect& rect, const ScanHeader& header,
    const std::vector<ScanRow>& rows);

// "max error ... cells (... scale units), RMS error ...", or a note that no
// position was reported.
QString LinearityFiguresText(const std::vector<ScanRow>& rows);
