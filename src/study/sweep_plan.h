#pragma once
// A sweep: the settings of a pattern file's field solve varied over lists or
// ranges, each case a full field solve. A key names the member of the
// result's setting record it changes (setting_json.h, in the sensor file's
// key names): pitch_mm, substrate.thickness_mm, substrate.er,
// cover.thickness_mm and cover.er (also cover.1.thickness_mm, cover.1.er:
// list entries counted from 1), margin_mm, finger.diameter_mm and
// mesh_level; finger.body_pf sets finger.model to body:PF. mesh.level, an
// earlier spelling, is mesh_level. A sensor file's named parameters are
// parameters.NAME (sensor/sensor_file.h); its further cover layers
// (cover.2.er, ...) and finger.hover_mm are keys of a sensor file alone,
// which a pattern file's setting refuses (a sensor's keys are set by
// sensor_sweep_keys.h).

#include "pattern/pattern_grid.h"
#include "physics/field_solve_setting.h"
#include "physics/finger_disc.h"
#include "physics/finger_model.h"
#include "physics/stack_up.h"

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One case's setting: what a single --capacitance run of the file takes (a
// round finger, when there is one, stands in for the layout's Finger
// cells), and for a sensor file the values of its named parameters that the
// case gives (parameters.NAME keys) in place of the file's.
struct SweepSetting : FieldSolveSetting {
    std::map<std::string, double, std::less<>> parameters {};
    bool operator==(const SweepSetting&) const = default;
};

// The prefix of a key that names a sensor file's parameter:
// "parameters.gap".
inline constexpr std::string_view ParameterKeyPrefix = "parameters.";

// The keys a sweep varies, as they are written in the help.
extern const char* const SweepKeysText;

// The key as the rows name it: "cover.thickness_mm" is the cover's first
// entry, "cover.1.thickness_mm"; "mesh.level" is "mesh_level". Empty for a
// key that is none of them.
std::string SweepKeyName(std::string_view key);

// Sets the key (a name SweepKeyName gives) to value; the sentence saying why
// the value cannot be that setting's (a refinement that is not 1-4, a body
// capacitance below 0). Lengths and permittivities are judged with the
// whole stack-up (SweepSettingProblem).
std::string SetSweepValue(SweepSetting& setting, const std::string& key, double value);

// Empty when the setting can be solved for the layout; otherwise the
// sentence of the stack-up's, finger model's or finger's check.
std::string SweepSettingProblem(const SweepSetting& setting, const PatternGridData& layout);

// One --vary: a key and its values, "KEY=FROM:TO:STEP" (FROM, FROM + STEP,
// ... up to TO, STEP above 0, each value as it would be typed: 1:1.3:0.1
// gives 1.3 itself, not 1.3000000000000003) or "KEY=V1,V2,...".
struct SweepAxis {
    std::string key; // as SweepKeyName names it
    std::vector<double> values;
};
std::variant<SweepAxis, std::string> ParseSweepAxis(std::string_view text);

// No sweep has more cases than this: beyond it a typing slip (a step of
// 0.0001) would start a run of years.
inline constexpr std::size_t MaxSweepCases = 100000;

// The cases of a sweep: the values of keys, one list per case.
struct SweepCases {
    std::vector<std::string> keys;
    std::vector<std::vector<double>> values;
};

// Every combination of the axes' values, the last axis changing fastest (as
// nested loops in the order the axes were given); a message when two axes
// name the same setting or the grid has more than MaxSweepCases cases.
std::variant<SweepCases, std::string> SweepGrid(const std::vector<SweepAxis>& axes);

// A table of cases: a header of keys, then one case per line, values
// separated by commas (blank lines skipped). The message names the source
// and the line.
std::variant<SweepCases, std::string> ReadSweepCases(std::istream& in, const std::string& source);

// The setting of case k: base with the case's values set; a message naming
// the case when a value cannot be that setting's.
std::variant<SweepSetting, std::string> CaseSetting(
    const SweepSetting& base, const SweepCases& cases, std::size_t k);
