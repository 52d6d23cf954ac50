#pragma once
// The pictures of a finger scan, as PNG files: the sensitivity map of a
// rectangle scan and the linearity plot of a line study. Plain values in, a
// file out; the drawing itself (Qt) stays behind this header, so a program
// can load it only when it draws.

#include "study/scan_rows.h"

#include <string>
#include <vector>

// The layout as the window draws it over the scanned rectangle, each
// position's rate of change as a square of about step x step cells around
// its anchor in viridis, scale labels in mm at the default pitch, a colour
// bar with its scale and unit, and the file name with the scan's settings.
// PNG, or SVG for a name ending in .svg. False with a reason when the file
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
