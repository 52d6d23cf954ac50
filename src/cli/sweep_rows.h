#pragma once
// A sweep's rows file: JSON Lines, a header, then one row per case in the
// order of the cases. Written, locked and resumed as a scan's
// (scan_rows_file.h); only the lines differ.
//
//   {"format": 2, "solver": "...", "sweep": {"file", "setting" (the base
//    setting), "keys", "cases" (each case's values)}, "shard": [K, N]}
//   {"case": K, "setting": {...}, "capacitance": {...}}
//
// A sensor file's sweep writes the sensor run's records: the header's
// setting the file's own (SensorSettingJson), each row's setting and
// capacitance those of a single --capacitance --json run of the case's
// sensor, per electrode and pair (sensor_report.h), without the times.
//
// A row's setting and capacitance are the "setting" and "capacitance"
// members of a single --capacitance run with its setting: the setting the
// same bytes (one record, study/setting_json.h), the figures to the bit
// (capacitance_report.h), without the solves' times: a row is the same bytes
// whoever solved it and when. Format 1 wrote the settings in the --vary keys'
// shape ("mesh": {"level"}); its files are refused by a resume as another
// build's.

#include "physics/capacitance_solve.h"
#include "physics/requirements.h"
#include "study/scan_rows.h"
#include "study/scan_rows_file.h"
#include "study/setting_json.h"
#include "study/sweep_plan.h"
#include "study/sweep_plot_data.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// The version of a sweep's rows file this build writes.
inline constexpr int SweepRowsFormat = 2;

struct SweepHeader {
    ResultSetting base; // the file as given and, for a pattern file, the base setting
    SweepCases cases;
    Shard shard;
    // A sensor file's setting as read (SensorSettingJson), which the header
    // records in place of base's; null for a pattern file.
    nlohmann::ordered_json sensorSetting {};
};

std::string SweepHeaderLine(const SweepHeader& header);
// The row of case k, '\n' included; record is the case's whole setting.
std::string SweepRowLine(
    std::size_t k, const ResultSetting& record, const std::optional<CapacitanceFigures>& figures);

// The row of case k from its records: the setting, and the capacitance
// without the solves' times.
std::string SweepRowLine(
    std::size_t k, const nlohmann::ordered_json& setting, nlohmann::ordered_json capacitance);

// What makes two headers the same sweep: all but the file's name as spelt
// and the program's version (a resume by a build of the same format and
// solver goes on with the rows of an earlier one).
nlohmann::ordered_json SweepIdentity(nlohmann::ordered_json header);

// The figures of a sweep's row lines with their cases, in the lines' order,
// as the rows hold them (fF, relative errors). Lines that are not solved
// rows of the header's cases are left out.
std::vector<std::pair<std::size_t, CaseParts>> CasePartsOfRows(
    const SweepHeader& header, const std::vector<std::string>& lines);

// One drive-sense pair's figures in a sensor file's row: its Cm, ΔCm and
// its sense electrode's Cp, as PairBands gives them to a single run.
struct SweepPairFigures {
    std::size_t k; // the case
    std::string drive;
    std::string sense;
    CaseParts parts;
};

// Every pair of a sensor file's row lines, in the lines' order and each
// row's order of pairs; lines that are not solved rows of the header's
// cases are left out.
std::vector<SweepPairFigures> PairFiguresOfRows(
    const SweepHeader& header, const std::vector<std::string>& lines);

// The plot of a sweep's cases' figures (one per case), as SweepPlotOfRows.
SweepPlot SweepPlotOf(
    const SweepHeader& header, const std::vector<std::pair<std::size_t, CaseParts>>& parts);

// The plot of a sweep's row lines: ΔCm, Cm without and with the finger and
// Cp against the first key's values, a curve per value of the other keys,
// error bars of the estimated relative error times the figure, from
// CasePartsOfRows.
SweepPlot SweepPlotOfRows(const SweepHeader& header, const std::vector<std::string>& lines);

// The rows file's content for ScanRowsFile: an earlier file resumes when it
// holds this sweep (whatever the file's name was spelt) and shard, written
// by a build of the same format and solver.
class SweepRowsContent : public RowsFileContent {
public:
    explicit SweepRowsContent(const SweepHeader& header);
    std::string Study() const override { return "sweep"; }
    std::string HeaderLine() const override { return line_; }
    Earlier ReadEarlier(std::istream& in, const std::string& path) override;
    std::vector<std::string_view> LineStarts() const override { return { "{\"case\": " }; }

    // The cases of the earlier file's complete rows.
    std::set<int> kept;

private:
    const SweepHeader& header_;
    std::string line_;
};
