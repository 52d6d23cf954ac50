#pragma once
// quorvane-calc's "export": a sensor file or a .pat layout written as the
// files a PCB tool reads.

#include <string>
#include <vector>

// args are the words after "export"; returns the exit status.
int RunExportCommand(const std::vector<std::string>& args);
