#pragma once
// The calculation host without a window: the drawing goes to an off-screen
// canvas of the drawing area's size, messages go to stderr, the progress to
// a bar on stderr when it is a terminal. Nothing can press "Skip Cal", so
// pumping has nothing to do. Unless a picture is asked for, nothing is drawn.

#include "calc/calculation_host.h"

#include <cstdio>
#include <optional>
#include <string>

class HeadlessHost final : public CalculationHost {
public:
    // name labels the messages and the progress bar; drawing says whether
    // the picture will be written.
    HeadlessHost(const PatternGridData& grid, int densityIndex, std::string name, bool progressBar,
        bool drawing);
    ~HeadlessHost() override;

    // Made at the first call: a run that draws nothing never fills it.
    Canvas& DrawingCanvas() override;
    PatternGridData& Grid() override { return grid_; }
    void Pump() override { }
    void ShowMessage(std::string_view text) override;
    void SetCaption(RunControl control, std::string_view text) override;
    void SetEnabled(RunControl, bool) override { }
    bool Calculating() override { return calculating_; }
    void SetCalculating(bool calculating) override { calculating_ = calculating; }
    int DensityIndex() override { return densityIndex_; }
    bool ShowsDrawing() override { return drawing_; }
    bool ShowsProgress() override { return progressBar_; }
    [[noreturn]] void Exit(int status) override;

    // Takes the progress bar off the terminal line, before the figures are
    // printed.
    void ClearBar();

private:
    void DrawBar(int percent);

    std::optional<Canvas> canvas_;
    PatternGridData grid_;
    int densityIndex_;
    std::string name_;
    bool progressBar_;
    bool drawing_;
    bool calculating_ = false;
    int shownPercent_ = -1;
};

// Whether stderr is a terminal (the progress bar is drawn only there).
bool StderrIsTerminal();
