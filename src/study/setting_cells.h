#pragma once
// A result's setting (setting_json.h) as the cells of a table row, for a
// CSV or for two results set side by side: one cell a value of the JSON
// object, named by its path of keys as a sweep names the values it varies
// (nested keys joined by ".", list entries counted from 1:
// "cover.1.thickness_mm"). Numbers are plain ASCII in their shortest form
// that reads back to the same double (ShownNumber), texts as they are, an
// absent value (a stream's checksum) an empty cell.

#include "output/csv_table.h"
#include "study/setting_json.h"

// In the order SettingJson writes them.
CsvCells SettingCells(const ResultSetting& setting);
