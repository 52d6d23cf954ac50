#include "app/studies/studies.h"

#include "app/shell/main_window.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/results_window.h"
#include "app/studies/sensor_files.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/view_menu.h"

void AddStudies(MainWindow& window)
{
    // Owned by the window; the menus and their entries appear in this
    // order, View first, after Edit.
    ViewMenu(window);
    const auto* capacitance = new CapacitanceStudy(window);
    auto* scans = new FingerScanStudies(window);
    scans->TakeSolveTimeFrom([capacitance] { return capacitance->LastSolveTime(); });
    const auto* sensors = new SensorFiles(window);
    ResultsWindow::AddTo(window, *capacitance, *scans, *sensors);
    // File > Export Layout… writes the pattern at the pitch the studies solve it at.
    window.OfferLayoutPitch([] { return LoadStackUp().stackUp.pitchMm; });
}
