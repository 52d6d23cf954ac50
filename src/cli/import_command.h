#pragma once
// quorvane-calc's "import": PCB files made into a sensor file.

#include <string>
#include <vector>

// args are the words after "import"; returns the exit status.
int RunImportCommand(const std::vector<std::string>& args);
