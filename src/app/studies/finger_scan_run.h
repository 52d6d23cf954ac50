#pragma once
// A finger scan run from the window as "Start Cal" runs: the same locking
// (file and start buttons disabled, Calculating set, "Clear EF" reading
// "Skip Cal"), progress in Label25, and "Skip Cal" stopping it with the
// positions done kept. The positions are computed off the window's thread;
// the window pumps its messages meanwhile.

#include "study/scan_plan.h"

#include <optional>
#include <string>
#include <vector>

class TForm1;

struct WindowScanResult {
    std::optional<ScanPlan> plan; // nullopt when the scan could not be planned
    std::vector<ScanRow> rows; // in the order they finished
    bool stopped = false; // "Skip Cal" was pressed
};

// Scans the form's pattern, with its own Finger cells as the stamp when
// useLayoutFinger (and it has some), a round one otherwise; a scan that
// cannot be planned is reported in a message box.
WindowScanResult RunFingerScanInWindow(
    TForm1& form, const ScanRequest& request, bool useLayoutFinger);

// Lays the scan's squares over the drawing area (the next repaint of the
// pattern, "Clear EF", removes them).
void DrawScanMap(TForm1& form, const ScanHeader& header, const std::vector<ScanRow>& rows);
