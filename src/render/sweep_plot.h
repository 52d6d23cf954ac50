#pragma once
// A sweep's plot as a file (PNG, or SVG or PDF by the name's ending): one
// panel per figure, its value against the first varied setting, a curve per
// value of the others with error bars from the ±, and a legend; or the
// plot's heat table where it has one.

#include "render/picture_file.h"
#include "study/sweep_plot_data.h"

#include <string>

inline constexpr int SweepPlotWidth = 1200;
inline constexpr int SweepPlotHeight = 900;

// The drawing of the plot or its heat table; it refers to plot, which must
// outlive it.
PictureDrawing SweepPlotDrawing(const SweepPlot& plot);

bool WriteSweepPlot(const SweepPlot& plot, const std::string& path, std::string& error);
