#pragma once
// The window as a host of the calculation run: the run's captions, enabled
// states and messages go to TForm1's controls, its drawing to Image1, and its
// pumps to the message loop. All logic of the run lives in calc.

#include "calc/calculation_host.h"
#include "pattern/pattern_edits.h"

class TForm1;
class QWidget;

class WindowCalculationHost final : public CalculationHost {
public:
    explicit WindowCalculationHost(TForm1& form)
        : form_(form)
    { }

    Canvas& DrawingCanvas() override;
    PatternGridData& Grid() override;
    void SetCell(int column, int row, CellKind kind) override;
    void Pump() override;
    void ShowMessage(std::string_view text) override;
    void SetCaption(RunControl control, std::string_view text) override;
    void SetEnabled(RunControl control, bool enabled) override;
    bool Calculating() override;
    void SetCalculating(bool calculating) override;
    int DensityIndex() override;
    [[noreturn]] void Exit(int status) override;

    // What the run changed in the grid, collected through the form's edits.
    OpenStep& GridChanges() { return gridChanges_; }

private:
    QWidget* Control(RunControl control) const;

    TForm1& form_;
    OpenStep gridChanges_ { "Remove Hidden Conductors" };
};
