#pragma once
// What a sweep's plot shows, as plain values (the picture is drawn by the
// render module): each figure against the first varied setting, one curve
// per value of the others, each point with its error bar.

#include <string>
#include <vector>

struct SweepPlotCurve {
    std::string label; // the other settings' values: "finger.diameter_mm=9"
    std::vector<double> x, y, error; // error: the ± of y, in its unit
};

struct SweepPlotFigure {
    std::string name; // "ΔCm (fF)"
    std::vector<SweepPlotCurve> curves;
};

struct SweepPlot {
    std::string title; // the pattern file
    std::string xKey; // the first varied setting
    std::vector<SweepPlotFigure> figures;
};
