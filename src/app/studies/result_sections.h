#pragma once
// The Results window's sections: the figures of one run each, with their
// units and estimated errors, as the window lists them and as it keeps
// them for every run (kept_runs.h). A section's setting lines (pitch,
// layers, finger…) are left out where the run's whole setting is shown
// beside it.

#include "app/shell/window_status.h"
#include "app/studies/finger_scan_studies.h"
#include "physics/capacitance_solve.h"
#include "sensor_solve/sensor_solve.h"

#include <QString>
#include <optional>
#include <vector>

// One line of the results: a figure, or a section's note when unit and
// error are empty and value holds the note.
struct ResultLine {
    QString name;
    QString value;
    QString unit;
    QString error;
    // The figure as a number for a script or for comparing two runs: plain
    // ASCII at full precision (quorvane::ShownNumber) in copiedUnit, the
    // error relative. Empty: the line is text.
    QString copiedValue {};
    QString copiedUnit {};
    QString copiedError {};
};

struct ResultSection {
    QString title;
    std::vector<ResultLine> lines;
};

// "Start Cal"'s figures (point charges), or that it has not run.
ResultSection PointChargeSection(const std::optional<LastRunOfLayout>& run);
// The field solve's figures (Study > Capacitance), or that none was solved.
ResultSection FieldSolveSection(
    const std::optional<CapacitanceFigures>& figures, bool withSetting = true);
// A finger scan's positions and its strongest and weakest response.
ResultSection MapSection(
    const std::optional<FingerScanStudies::ScanStudy>& study, bool withSetting = true);
// A slider linearity study's errors in mm, cells and scale units.
ResultSection LinearitySection(
    const std::optional<FingerScanStudies::ScanStudy>& study, bool withSetting = true);
// A sensor file's field solve (File > Open Sensor…): each sense
// electrode's Cp without and with the finger and ΔCp, each drive-sense
// pair's Cm without and with the finger, ΔCm and ΔCm/Cm0, in fF with their
// estimated errors; title names the file.
ResultSection SensorSection(const quorvane::sensor::SensorFigures& figures, const QString& title);
