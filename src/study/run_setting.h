#pragma once
// What a field solve of one pattern file is computed with, as its result
// records it in "setting" (study/setting_json.h): a single --capacitance
// run's JSON line and each row of a sweep write the same record, through
// these functions, and the window's Results keep it beside each run.

#include "pattern/pattern_grid.h"
#include "physics/field_solve_setting.h"
#include "sensor/sensor.h"
#include "study/setting_json.h"

#include <string>

// The file's part of the record, read once for every solve of it: its name
// as given, its checksum when it is a regular file, the program's version
// and the solver's revision. The solve's part is FileSetting's defaults.
ResultSetting FileSetting(const std::string& path);

// The record of one solve of layout: file's part with the solve's setting;
// without a round finger the finger is the layout's visible Finger cells.
ResultSetting SolveRecord(
    ResultSetting file, const PatternGridData& layout, const FieldSolveSetting& solve);

// Both at once, for a single run.
ResultSetting RunSetting(
    const std::string& path, const PatternGridData& layout, const FieldSolveSetting& solve);

// A sensor file's record: the file's part (its name, checksum, version and
// solver revision, read once as FileSetting's) with the sensor as it is
// solved at the level refinement. A single run and each row of a sweep of
// the file write it through this one function.
SensorResultSetting SensorSolveRecord(
    const ResultSetting& file, const quorvane::sensor::Sensor& sensor, int refinement);
