#pragma once
// What a single --capacitance run of one pattern file is computed with, as
// its JSON line records it in "setting" (study/setting_json.h).

#include "pattern/pattern_grid.h"
#include "physics/field_solve_setting.h"
#include "study/setting_json.h"

#include <string>

// The file's checksum when it is a regular file; without a round finger the
// finger is the layout's visible Finger cells.
ResultSetting RunSetting(
    const std::string& path, const PatternGridData& layout, const FieldSolveSetting& solve);
