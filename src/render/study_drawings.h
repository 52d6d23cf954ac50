#pragma once
// The study pictures as drawings, for the files and for the window's Save
// Picture: each lays itself out at the size it is written at. A drawing
// refers to header and rows, which must outlive it.

#include "render/picture_file.h"
#include "study/scan_rows.h"

#include <vector>

// pitchMm is one cell's size where the scan does not give it.
PictureDrawing SensitivityMapDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm);
PictureDrawing LinearityPlotDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm);
// The plot of a line study, the map of any other.
PictureDrawing StudyPictureDrawing(
    const ScanHeader& header, const std::vector<ScanRow>& rows, double pitchMm);
