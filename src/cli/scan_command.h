#pragma once
// quorvane-calc's study commands: "scan" computes a finger scan into JSON
// Lines (and its picture), "map" draws the picture from rows files. Thin
// hosts over src/study and src/render; each returns the exit status.

#include <string>
#include <vector>

// args are the words after "scan" / "map".
int RunScanCommand(const std::vector<std::string>& args);
int RunMapCommand(const std::vector<std::string>& args);
