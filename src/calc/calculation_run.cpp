/*
 * Runs one whole calculation against a host. It resets the labels, locks the controls and empties
 * the hidden rows, then goes over the same grid twice, without and with the finger, each time
 * taking a census, building a charge model and tracing its field lines. Both results go into the
 * figures at the end, and the controls are unlocked. The report collects the messages, counts and
 * results along the way.
 */
#include "calc/calculation_run.h"

#include "calc/charge_model.h"
#include "calc/conductor_census.h"
#include "calc/run_locking.h"
#include "pattern/drawing.h"

#include <new>
#include <string>

namespace {

struct PassSettings {
    CellKind fingerKind;
    TColor penColour;
    TPenStyle penStyle;
};

// Indexed by the pass number, as the report's arrays are: 0 leaves the finger out and draws dotted
// red, 1 includes it and draws solid blue.
constexpr PassSettings passSettings[2] = {
    { NoFingerKind, clRed, TPenStyle::psDot },
    { Finger, clBlue, TPenStyle::psSolid },
};

void Show(CalculationHost& host, RunReport& report, const char* text)
{
    report.messages.emplace_back(text);
    host.ShowMessage(text);
}

} // namespace

RunReport RunCalculation(CalculationHost& host, const LineSourceOptions& options)
{
    RunReport report;
    host.SetCaption(RunControl::Label17, "--------%");
    host.SetCaption(RunControl::Label28, "--------");
    host.SetCaption(RunControl::Label29, ".");
    LockRunControls(host);

    bool validationFailed = false;

    // Rows 64-79 lie below the drawing surface: conductors there are removed
    // for good, and the repaint wipes the lines of an earlier run.
    PatternGridData& grid = host.Grid();
    const auto pump = [&] { host.Pump(); };
    const auto clearHidden = [&](int column, int row) {
        if (row >= VisibleRows)
            host.SetCell(column, row, Empty);
    };
    if (host.ShowsDrawing()) {
        RepaintRows(host.DrawingCanvas(), grid, pump, clearHidden);
    } else {
        // Without a drawing the hidden rows still have to be emptied, as the passes read the same
        // grid. The host is pumped after each row.
        for (int row = 0; row < GridRows; ++row) {
            for (int column = 0; column < GridColumns; ++column)
                clearHidden(column, row);
            pump();
        }
    }

    for (int pass = 0; pass < 2; ++pass) {
        const PassSettings& settings = passSettings[pass];
        if (host.ShowsDrawing())
            SetGridPen(host.DrawingCanvas(), settings.penColour, settings.penStyle, 1);
        const ConductorCensus census = TakeCensus(grid, settings.fingerKind);
        if (census.cdrv == 0 || census.cin == 0) {
            if (!validationFailed)
                Show(host, report, "Cin or Cdrv Not Found.");
            validationFailed = true;
        }
        const std::int32_t pointCount = PointCount(census);
        report.pointCount[static_cast<std::size_t>(pass)] = pointCount;
        // One refusal, one message: a layout too large without the finger is
        // too large with it. The rate label keeps its "%" format; the count
        // stays in the report for whoever explains the refusal.
        if (pointCount > MaxPointCount) {
            if (!validationFailed)
                Show(host, report, "Too Much Points");
            validationFailed = true;
        }
        // Not a break: after a refusal in the first pass the second still takes its census and
        // records its point count.
        if (validationFailed)
            continue;

        ChargeModel model;
        try {
            model = BuildChargeModel(grid, settings.fingerKind, census, report.driveCoupling);
        } catch (const std::bad_alloc&) {
            Show(host, report, "Memory Error");
            // Exit() does not return, so the tracing below runs only with a model that was built.
            host.Exit(-1);
        }
        PassLineCounts counts;
        report.passResult[static_cast<std::size_t>(pass)]
            = TraceFieldLines(host, model, pass, options, counts);
        report.passes[static_cast<std::size_t>(pass)] = counts;
        ReleaseChargeModel(model);
    }

    // Reached after a refusal too: a skipped pass then contributes the value its passResult had in
    // the new report.
    report.figures
        = ShowFigures(host, report.passResult[0], report.passResult[1], report.driveCoupling);
    UnlockRunControls(host);
    return report;
}
