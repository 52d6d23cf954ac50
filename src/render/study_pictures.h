#pragma once
// The pictures of a finger scan as files: the sensitivity map of a rectangle
// scan and the linearity plot of a line study. Plain values in, a file out;
// the drawing itself (Qt) stays behind this header, so a program can load it
// only when it draws.

#include "render/picture_options.h"
#include "study/scan_rows.h"

#include <string>
#include <vector>

// The map of a rectangle scan: the layout as the window draws it over the
// scanned rectangle, each position's rate of change (its ΔCm with field
// solves) as a square of about step x step cells around its anchor in
// viridis, scale labels in mm, a colour bar with its scale and unit, and the
// file name with the scan's settings and their error figure. The plot of a
// line study: reported against true position with the ideal line, each
// channel's rate of change along the line, and the error figures. Either at
// its own size or at options' size and resolution; PNG, or SVG or PDF by the
// name's ending. The command line draws at the default pitch where the scan
// gives none. False with a reason when the file cannot be written.
bool WriteStudyPicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path, std::string& error);
