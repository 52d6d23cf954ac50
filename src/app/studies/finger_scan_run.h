#pragma once
// A finger scan run from the window as "Start Cal" runs: the same locking
// (file and start buttons disabled, Calculating set, "Clear EF" reading
// "Skip Cal"), progress in Label25, and "Skip Cal" stopping it with the
// positions done kept. The point charges' positions are computed by the
// study's worker, off the window's thread; a scan with field solves is
// planned there and solved by quorvane-calc (scan_process.h).

#include "app/studies/study_worker.h"
#include "study/scan_plan.h"

#include <optional>
#include <string>
#include <vector>

class TForm1;

struct WindowScanResult {
    std::optional<ScanPlan> plan; // nullopt when the scan could not be planned
    std::vector<ScanRow> rows; // in the order they finished
    bool stopped = false; // "Skip Cal" was pressed
    std::string problem; // why the scan could not be planned
    // Why quorvane-calc ended before the scan's end (it can be resumed).
    std::string failure;
};

// The worker's job for the point charges: plans the scan of layout and runs
// its positions on every core, reporting the positions done; once the task
// is stopped no position starts, and the result keeps those done.
WindowScanResult ScanLayout(
    const PatternGridData& layout, const ScanRequest& request, StudyWorker::Task& task);

// The worker's job for a scan with field solves: plans it as quorvane-calc
// will (the point charges' pass 0, each position's meshes) without solving,
// so that what is wrong with the request is said as for any scan before a
// process starts.
WindowScanResult PlanFieldScan(
    const PatternGridData& layout, const ScanRequest& request, StudyWorker::Task& task);

// Label25's caption for the positions done: "37%".
QString ScanProgressCaption(const StudyProgress& progress);

// The status bar's words on a field scan under way: "Field scan: 3 of 12
// positions, 25 s elapsed, about 1 min 10 s to go", or what it solves before
// the first position.
QString FieldScanProgressText(const StudyProgress& progress);

// One cell's size in mm for a study's figures and scales: its field solve's
// pitch, else the saved stack-up's.
double PitchMmOf(const ScanHeader& header);

// Lays the scan's squares over the drawing area (the next repaint of the
// pattern, "Clear EF", removes them).
void DrawScanMap(TForm1& form, const ScanHeader& header, const std::vector<ScanRow>& rows);
