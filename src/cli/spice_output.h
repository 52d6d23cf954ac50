#pragma once
// quorvane-calc's --spice: a run's Maxwell matrix as a SPICE subcircuit
// (sensor/spice_netlist.h), named after the input file, with comments that
// say what was solved, written atomically.

#include "physics/capacitance_matrix.h"

#include <optional>
#include <string>
#include <vector>

// The subcircuit's name for an input file: its name without folder and
// ending, in capitals, every character SPICE does not take in a name
// replaced by '_' ("button-ring.pat" gives BUTTON_RING).
std::string SubcircuitName(const std::string& input);

// Writes the netlist to path, replacing the file in one step; the message
// ("FILE: reason") when it could not be written.
std::optional<std::string> WriteSpiceFile(const std::string& path, const std::string& input,
    const MaxwellMatrix& maxwell, const std::vector<std::string>& comments);
