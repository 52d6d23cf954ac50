#pragma once
// One JSON value written on one line, as quorvane-calc prints it: ", " and
// ": " between items, members in the order they were added, every double in
// its shortest text that reads back to the same bits (integral ones without
// ".0"), and any byte of a string that is not valid UTF-8 replaced by U+FFFD.

#include <nlohmann/json.hpp>
#include <string>

std::string JsonLine(const nlohmann::ordered_json& value);
