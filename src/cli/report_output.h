#pragma once
// What quorvane-calc prints for one file: three lines of figures as the
// labels show them, or one JSON object on one line.

#include "calc/calculation_run.h"

#include <nlohmann/json.hpp>
#include <string>

std::string TextReport(const std::string& file, const RunReport& report);

// Doubles are written in their shortest form that reads back to the same
// bits.
std::string JsonReport(const std::string& file, const RunReport& report, double seconds);

// The object JsonReport writes, for a caller that adds members to it.
nlohmann::ordered_json JsonReportObject(
    const std::string& file, const RunReport& report, double seconds);
