#pragma once
// The pictures of a finger scan, as PNG files: the sensitivity map of a
// rectangle scan and the linearity plot of a line study. Plain values in, a
// file out; the drawing itself (Qt) stays behind this header, so a program
// can load it only when it draws.

#include "study/scan_rows.h"

#include <string>
#include <vector>

// Where the drawing area's top left pixel sits in the map picture.
inline constexpr int MapAreaLeft = 16;
inline constexpr int MapAreaTop = 34;

// The layout as the window draws it, each position's rate of change as a
// square of step x step cells around its anchor in viridis, a colour bar
// with its scale, and the file name. False with a reason when the file
// cannot be written.
bool WriteSensitivityMap(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error);

// Reported against true position with the ideal line, each channel's rate of
// change along the line, and the error figures.
bool WriteLinearityPlot(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error);

// The map or the plot, whichever suits the scan's shape.
bool WriteStudyPicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error);
