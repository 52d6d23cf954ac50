#pragma once
// What a single field solve of one pattern file is computed with, as
// quorvane-calc's JSON line records it in "setting" (study/setting_json.h)
// and the window's Results keep it beside each run.

#include "pattern/pattern_grid.h"
#include "physics/field_solve_setting.h"
#include "study/setting_json.h"

#include <string>

// The file's checksum when it is a regular file; without a round finger the
// finger is the layout's visible Finger cells.
ResultSetting RunSetting(
    const std::string& path, const PatternGridData& layout, const FieldSolveSetting& solve);
