#pragma once
// What the calculation run needs of its surroundings. The window implements
// it with its controls; quorvane-calc implements it headless. The run's logic
// lives entirely in calc; a host only shows, pumps and answers.

#include "canvas/canvas.h"
#include "pattern/pattern_grid.h"

#include <string_view>

// The controls whose caption or enabled state the run changes.
enum class RunControl {
    Label17, // rate of change
    Label25, // progress in percent
    Label28, // sensitivity
    Label29, // drive coupling
    Button2, // Save Pat
    Button3, // Load Pat
    Button4, // Start Cal
    Button5, // Clear EF / Skip Cal
};

class CalculationHost {
public:
    virtual ~CalculationHost() = default;

    virtual Canvas& DrawingCanvas() = 0;
    virtual PatternGridData& Grid() = 0;
    // Every change the run makes to the grid goes through here, so a host
    // can record it (the window makes it one undoable step).
    virtual void SetCell(int column, int row, CellKind kind) { Grid().At(column, row) = kind; }
    // Lets the surroundings handle what is pending (a click on "Skip Cal").
    virtual void Pump() = 0;
    // A modal message with an OK button.
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void SetCaption(RunControl control, std::string_view text) = 0;
    virtual void SetEnabled(RunControl control, bool enabled) = 0;
    virtual bool Calculating() = 0;
    virtual void SetCalculating(bool calculating) = 0;
    // The line-density choice (0-3), read afresh for every pass.
    virtual int DensityIndex() = 0;
    // What the surroundings show of a run. A host where nobody will look at
    // the drawing (quorvane-calc without a picture) or at the progress lets
    // the run skip that work; everything else the run does stays the same.
    virtual bool ShowsDrawing() { return true; }
    virtual bool ShowsProgress() { return true; }
    // Ends the process with this status, without returning.
    [[noreturn]] virtual void Exit(int status) = 0;
};
