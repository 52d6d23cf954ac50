#include "app/studies/studies.h"

#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_studies.h"

void AddStudies(MainWindow& window)
{
    // Owned by the window; the menu entries appear in this order.
    new CapacitanceStudy(window);
    new FingerScanStudies(window);
}
