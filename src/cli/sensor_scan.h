#pragma once
// The finger scan of a sensor file (FILE.toml): the file's [finger] moved to
// every point of the area in mm, each point a field solve of the sensor
// with the finger standing there, the solve a single --capacitance run of
// the file with `at` at that point makes. The rows file is written, locked
// and resumed as a .pat scan's (scan_rows_file.h); only its lines differ:
//
//   {"format": 1, "solver": "...", "sensor_scan": {"file", "setting" (the
//    single run's, its finger at the file's `at`), "area": {"shape",
//    "corners_mm", "step_mm"}, "positions", "sense" [{"name",
//    "centroid_mm"}]}, "shard": [K, N]}
//   {"index": K, "at_mm": [x, y], "capacitance": {...}, "line": {...}}
//   {"linearity": {"max_error_mm", "rms_error_mm"}}
//
// A row's "capacitance" is the single run's, without the solves' times: a
// row is the same bytes whoever solved it and when. A line study's "line"
// says where the finger is along the line and where the sense electrodes'
// centroids weighted by |ΔCp| say it is ("along_mm", "reported_mm",
// "error_mm"); its last line sums the errors up.

#include "scan_options.h"
#include "sensor/sensor.h"
#include "study/area_mm.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The version of a sensor scan's rows file this build writes.
inline constexpr int SensorScanRowsFormat = 1;

// Where a line study's finger is and where the sense electrodes say it is,
// in mm along the line from its first end.
struct LineReading {
    double alongMm = 0.0;
    std::optional<double> reportedMm; // none when no sense electrode responds
};

// The reading of the finger at `at` on the line from `from` to `to`, from
// the sense electrodes' centroids and their weights (|ΔCp|, or |ΔCm| of
// the pairs when the figures have no ΔCp).
LineReading ReadAlongLine(const PointMm& from, const PointMm& to, const PointMm& at,
    const std::vector<PointMm>& centroids, const std::vector<double>& weights);

// The sensor with its finger at a point, or the sentence saying why the
// finger cannot stand there: its disc reaches beyond the box (the copper's
// box grown by margin_mm).
std::variant<quorvane::sensor::Sensor, std::string> SensorWithFingerAt(
    const quorvane::sensor::Sensor& sensor, const PointMm& at);

// Runs the scan; the exit status.
int RunSensorScan(const ScanCommand& command);

// Whether a rows file holds a sensor scan's rows: by its header.
bool IsSensorScanRowsFile(const std::string& path);

// map on a sensor scan's rows files: the shards merged into the whole scan
// (--out, the bytes of one run of it), its picture (--png, --pair) and the
// line said on standard output with the linearity's errors in mm; status 3
// when positions are missing.
int MapSensorScanRows(const MapCommand& command);
