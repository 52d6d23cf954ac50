#pragma once
// The setting a field solve's figures were computed with, one line of the
// Results window a value (the keys of a result's "setting", as a designer
// reads them): beside the figures, so that two runs can be told apart.

#include "app/studies/result_sections.h"
#include "physics/field_solve_setting.h"

#include <string>
#include <vector>

// pitch, margin, substrate, cover, finger, mesh level and the solver's
// revision. roundAt says where a round finger stands ("centred on the
// layout's Finger cells", "at each position").
std::vector<ResultLine> SettingLines(const FieldSolveSetting& setting, const QString& roundAt);
