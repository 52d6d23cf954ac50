#pragma once
// quorvane-calc's study commands: "scan" computes a finger scan into JSON
// Lines (and its picture), "map" draws the picture from rows files. Thin
// hosts over src/study and src/render; each returns the exit status.

#include <string>
#include <vector>

struct CommandLineExit;

// The status of a command that CLI11 stopped: 0 after printing the help
// asked for, the usage failure otherwise.
int CommandLineFailure(const CommandLineExit& exit, const char* command);

// args are the words after "scan" / "map".
int RunScanCommand(const std::vector<std::string>& args);
int RunMapCommand(const std::vector<std::string>& args);
