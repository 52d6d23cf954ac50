#pragma once
// The "setting" object of a result: everything a field solve's figures were
// computed with, so that two results can be compared without the commands
// that made them. Keys are the sensor file's where it has them
// (sensor/sensor_file.h):
//   {"file", "sha256", "pitch_mm", "margin_mm",
//    "substrate": {"thickness_mm", "er"}, "cover": [{"thickness_mm", "er"}],
//    "finger": {"model", "diameter_mm"} for a round finger (and "at",
//              its centre [x, y] in mm, where it was placed there),
//              {"model", "cells"} for painted Finger cells,
//    "mesh_level", "version", "solver"}
// A single --capacitance run writes it beside its figures, a scan with field
// solves in its rows header.

#include "physics/field_solve_setting.h"
#include "physics/solver_revision.h"
#include "sensor/sensor.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct ResultSetting {
    std::string file; // the input as it was named
    std::optional<std::string> sha256; // of its bytes; absent for a stream
    FieldSolveSetting solve;
    // Without a round finger: how many Finger cells the finger stands over
    // (a single run's layout's, a scan's stamp's).
    int fingerCells = 0;
    std::string version; // the program's
    std::string solver { SolverRevision };
    bool operator==(const ResultSetting&) const = default;
};

nlohmann::ordered_json SettingJson(const ResultSetting& setting);

// The setting again from SettingJson's object, to the bit. Throws
// std::runtime_error naming the key that is missing or wrong.
ResultSetting ReadSettingJson(const nlohmann::ordered_json& json);

// What a sensor file's run is computed with: the file, and its stack, margin,
// finger and layout as the solve took them, in the sensor file's key names:
//   {"file", "sha256", "margin_mm", "substrate": {"thickness_mm", "er"},
//    "cover": [{"thickness_mm", "er"}, ...] (from the top copper upward),
//    "finger": {"diameter_mm", "at", "model", "hover_mm"} or null,
//    "layout": {"pat", "pitch_mm", "channels"} (a sensor of a .pat only),
//    "mesh_level", "version", "solver"}
struct SensorResultSetting {
    std::string file;
    std::optional<std::string> sha256;
    double marginMm = 0.0;
    DielectricLayer substrate;
    std::vector<DielectricLayer> cover;
    std::optional<quorvane::sensor::Finger> finger;
    std::optional<quorvane::sensor::PatternLayout> layout;
    int refinement = 1;
    std::string version;
    std::string solver { SolverRevision };
};

nlohmann::ordered_json SensorSettingJson(const SensorResultSetting& setting);
