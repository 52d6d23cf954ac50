#pragma once
// What a sweep's plot shows, as plain values (the picture is drawn by the
// render module): each figure against the first varied setting, one curve
// per value of the others, each point with its error bar; or, when two
// settings vary, a heat table of one figure.

#include <optional>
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

// One cell of a heat table: a case's figure and its ±, in the table's unit,
// and how the requirements judged the case.
struct SweepHeatCell {
    enum class Mark { Unjudged, Pass, Marginal, Fail };
    double value = 0.0;
    double error = 0.0;
    Mark mark = Mark::Unjudged;
    bool operator==(const SweepHeatCell&) const = default;
};

// A figure over a grid of two settings: a column per value of the first, a
// row per value of the second, in the order drawn (left to right, top to
// bottom: a sweep's ascending); a cell no case gave is empty.
struct SweepHeatTable {
    std::string columnKey, rowKey;
    std::vector<double> columns, rows;
    std::string figure; // "ΔCm"
    std::string unit; // "fF", "%" or empty
    std::vector<std::optional<SweepHeatCell>> cells; // row by row
    std::string requirements; // what marks the cells, as given; empty: none
    const std::optional<SweepHeatCell>& At(std::size_t column, std::size_t row) const
    {
        return cells[row * columns.size() + column];
    }
};

struct SweepPlot {
    std::string title; // the pattern file
    std::string xKey; // the first varied setting
    std::vector<SweepPlotFigure> figures;
    std::optional<SweepHeatTable> table; // drawn instead of the curves
};
