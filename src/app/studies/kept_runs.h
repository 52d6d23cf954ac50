#pragma once
// Every run since the window opened, kept for View > Results…: the
// point-charge figures of each "Start Cal", each field solve's figures and
// each finger scan's or slider linearity study's summary, each with the
// whole setting it was computed with (the record quorvane-calc's JSON
// writes, study/setting_json.h) and the cells of its CSV row. A load does
// not forget them: the runs of other layouts stay to be compared.

#include "app/studies/finger_scan_studies.h"
#include "app/studies/result_sections.h"
#include "output/csv_table.h"
#include "physics/capacitance_solve.h"
#include "physics/requirements.h"
#include "sensor_solve/sensor_solve.h"

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class CapacitanceStudy;
class MainWindow;
class SensorFiles;
class SensorWindow;

struct KeptRun {
    int number = 0; // from 1, in the order the runs ended
    // "point charges", "field solve", "finger scan", "slider linearity",
    // "sensor field solve"
    QString kind;
    QString file; // the layout's file as the window names it, "untitled" without one
    QString ended; // the time of day it ended, "14:02:33"
    QString summary; // one line of its main figures, for the list of runs
    ResultSection figures; // as Results shows them, without the setting
    // The setting's values by their keys ("pitch_mm", "cover.1.er"), the
    // layout's file first.
    CsvCells setting;
    // Its CSV row: the columns of quorvane-calc's --csv first ("file",
    // "cm0_ff"… "verdict", empty where the run has no such figure), then
    // the run's number, kind and time, its own figures and its setting.
    CsvCells cells;
};

class KeptRuns : public QObject {
    Q_OBJECT
public:
    KeptRuns(MainWindow& window, const CapacitanceStudy& capacitance,
        const FingerScanStudies& scans, const SensorFiles& sensors, QObject* parent);

    const std::vector<KeptRun>& Runs() const { return runs_; }
    // The runs since the layout was last replaced, in their order.
    std::vector<const KeptRun*> OfThisLayout() const;

signals:
    void kept(const KeptRun& run);

private:
    void KeepPointCharges();
    void KeepFieldSolve(const CapacitanceFigures& figures);
    void KeepScan(const WindowScanResult& result);
    // A sensor window's solve: its file, not the layout's.
    void KeepSensorSolve(const SensorWindow& shown, const quorvane::sensor::SensorFigures& figures);
    // A run's number, file, time and the CSV's leading cells, figures as
    // quorvane-calc tabulates them.
    KeptRun Begin(const QString& kind, const CaseFigures& figures) const;
    // Its setting after its own figures, then kept.
    void Keep(KeptRun run, const CsvCells& setting);
    // The layout's file and its checksum, when it is saved as shown.
    std::string File() const;
    std::optional<std::string> Checksum() const;

    MainWindow& window_;
    std::vector<KeptRun> runs_;
    std::size_t firstOfLayout_ = 0;
};

// The kept runs as one CSV table (output/csv_table.h), quorvane-calc's
// columns first.
std::string KeptRunsCsv(const std::vector<const KeptRun*>& runs);
